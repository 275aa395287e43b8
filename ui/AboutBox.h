// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class AboutBox;
}

class ScaledPage;

// The About box: names the product and the test. It lives from start-up to exit and is only shown and
// hidden; its OK is one of the two ways from the start panel into the identification of the subject.
class AboutBox : public QDialog {
    Q_OBJECT

public:
    explicit AboutBox(QWidget* parent = nullptr);
    ~AboutBox() override;

public Q_SLOTS:
    // Modeless, in the middle of the screen; the main window stays usable behind it.
    void showModeless();
    void okPressed();
    // The box grows with the main window's page, by the page's factor, so that its texts stay readable.
    void scaleTo(double factor);

Q_SIGNALS:
    // After the box has hidden itself.
    void okClicked();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    std::unique_ptr<Ui::AboutBox> ui_;
    ScaledPage* scaledPage_ = nullptr;
};
