#pragma once

// What makes a program of this system Russian whatever the system's settings. Every program calls it once,
// right after making its application object.
void applyRussianDefaults();
