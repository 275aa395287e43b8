// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;

// What makes a program of this system Russian whatever the system's settings: Qt's own texts (the file
// dialog, the context menus of text fields, the buttons of message boxes) and the regional formats where
// the system has none. Every program calls it once, right after making its application object.
void applyRussianDefaults(QCoreApplication& application);

// Its two halves, for a program that shows no text of Qt's in its first frame and loads the texts after it.
void applyRussianFormats();
void loadQtTranslations(QCoreApplication& application);
