// SPDX-License-Identifier: GPL-3.0-or-later
// The entry of the module belbin_sound, loaded by the desktop when the program plays its first sound.

#include "desktop/SoundPlayer.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT desktop::SoundOutput* belbin_createSoundOutput() {
    return new desktop::SoundPlayer;
}
