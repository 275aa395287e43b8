// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window's file dialogs answered without showing one, as the tests choose files.

#include "conductor/window/FileChooser.h"

namespace windowtest {

// Every file to write or to read is the one chosen names when the dialog would come up (an empty name is a
// cancelled dialog); no journal is ever chosen. chosen must outlive the chooser.
inline conductor::FileChooser choosing(const QString& chosen) {
    conductor::FileChooser files;
    files.saveFile = [&chosen](QWidget*, const QString&, const QString&, const QString&, QString*) { return chosen; };
    files.openFile = [&chosen](QWidget*, const QString&, const QString&) { return chosen; };
    files.journalFile = [](QWidget*, const QString&) { return QString(); };
    return files;
}

} // namespace windowtest
