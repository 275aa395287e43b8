// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktop/SoundOutput.h"

#include <memory>

namespace desktop {

// The sound player of the module belbin_sound, beside the program file or where it is installed; nothing
// when the module is missing or cannot be loaded (the program then stays silent). The module stays loaded
// until the program ends.
std::unique_ptr<SoundOutput> loadSoundModule();

} // namespace desktop
