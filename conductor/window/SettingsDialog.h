#pragma once

#include "FileChooser.h"

#include <QDialog>

class QLineEdit;

namespace conductor {

// The place of the journal, kept where the stations of this computer read it (the station's own
// settings), so that the window and the stations use the same journal.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(FileChooser files, QWidget* parent);

    // The location saved; empty when the dialog was cancelled.
    QString savedLocation() const { return saved_; }

private:
    void browse();
    void save();

    FileChooser files_;
    QLineEdit* locationField_;
    QString saved_;
};

// Writes the journal location into the station's settings.
void saveStationJournalLocation(const QString& location);

} // namespace conductor
