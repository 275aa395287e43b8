// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A label whose text is drawn twice: first a shadow in the button highlight colour, offset to the right and
// below, then the text itself, so that it looks embossed on the button face.
class ShadowLabel : public QLabel {
    Q_OBJECT

public:
    explicit ShadowLabel(QWidget* parent = nullptr);

    static constexpr int ShadowOffset = 1;

protected:
    void paintEvent(QPaintEvent* event) override;
};
