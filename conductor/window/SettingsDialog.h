// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "conductor/window/FileChooser.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace conductor {

// The place of the journal, kept where the stations of this computer read it (the station's own
// settings), so that the window and the stations use the same journal; and whether those stations run observers'
// assessments. A file is kept as an absolute path and
// only where a journal is, or once one was created there; a server's address only when it can be used.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(FileChooser files, QWidget* parent);

    // The location saved; empty when the dialog was cancelled.
    QString savedLocation() const { return saved_; }

private:
    void browse();
    void save();
    // The location to keep for what was typed; nothing, with the reason under the field, when there is none.
    std::optional<QString> journalThere(const QString& typed);

    FileChooser files_;
    QLineEdit* locationField_;
    QCheckBox* observerSessions_;
    QLabel* messageLabel_;
    QString saved_;
};

// Writes the journal location into the station's settings.
void saveStationJournalLocation(const QString& location);

} // namespace conductor
