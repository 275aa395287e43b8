// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// Asks where to save a file: the name as typed, never completed with a suffix and never confirmed when it
// exists, or an empty string when the dialog is cancelled. The dialog's file list judges files by their names
// alone and never reads them, so that no folder can hang it.
QString askSaveFileName(QWidget* parent, const QString& title, const QString& proposed);
