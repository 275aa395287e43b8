// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace desktop {

// What the desktop asks of the sound player, which lives in a module of its own (belbin_sound) so that the
// program loads the audio libraries only when it plays its first sound.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;

    // Stops the sound still playing, if any, and starts the resource at the given path (":/sounds/...").
    virtual void play(const QString& resourcePath) = 0;
};

// The one function the module exports, under this name: a new player, owned by the caller.
using CreateSoundOutput = SoundOutput* (*)();
inline constexpr char CreateSoundOutputSymbol[] = "belbin_createSoundOutput";

} // namespace desktop
