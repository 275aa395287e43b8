// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/SoundModule.h"

#include "desktop/ProgramModule.h"

namespace desktop {

// Finds the module's creating function by name and takes ownership of the player it makes; without
// the function the result is null.
std::unique_ptr<SoundOutput> loadSoundModule() {
    if (const auto create =
            reinterpret_cast<CreateSoundOutput>(resolveProgramModule("belbin_sound", CreateSoundOutputSymbol))) {
        return std::unique_ptr<SoundOutput>(create());
    }
    return nullptr;
}

} // namespace desktop
