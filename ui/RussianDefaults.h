#pragma once

class QCoreApplication;

// What makes a program of this system Russian whatever the system's settings: Qt's own texts (the file
// dialog, the context menus of text fields, the buttons of message boxes) and the regional formats where
// the system has none. Every program calls it once, right after making its application object.
void applyRussianDefaults(QCoreApplication& application);
