#include "SoundModule.h"

#include <QCoreApplication>
#include <QLibrary>

namespace desktop {

std::unique_ptr<SoundOutput> loadSoundModule() {
    QLibrary module(QCoreApplication::applicationDirPath() + QStringLiteral("/belbin_sound"));
    // Deleting the QLibrary leaves the module loaded, as the players it makes need.
    const auto create = reinterpret_cast<CreateSoundOutput>(module.resolve(CreateSoundOutputSymbol));
    return std::unique_ptr<SoundOutput>(create ? create() : nullptr);
}

} // namespace desktop
