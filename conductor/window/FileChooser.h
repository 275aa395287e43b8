// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace conductor {

// Where the window asks for file names; the file dialogs by default, tests answer in their place.
struct FileChooser {
    // A file to write: the title, the proposed name and the dialog's filters (";;" between them) in; the
    // chosen name and filter out, or an empty string when the conductor cancels.
    std::function<QString(QWidget* parent, const QString& title, const QString& proposed, const QString& filters,
                          QString* chosenFilter)>
        saveFile;
    // A journal to open or to create there.
    std::function<QString(QWidget* parent, const QString& proposed)> journalFile;
    // A file to read: the title and the filters in; the chosen name out, empty when the conductor cancels.
    std::function<QString(QWidget* parent, const QString& title, const QString& filters)> openFile;

    static FileChooser dialogs();
};

// The file a save dialog proposes in the home folder for a name made of a journal's values ("К-17 Тест Белбина"
// and ".pdf"): the name made safe (belbin::safeFileName), so that no code leads the dialog out of the folder.
QString proposedInHome(const QString& name, const QString& extension);

} // namespace conductor
