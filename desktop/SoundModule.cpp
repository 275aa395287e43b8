#include "SoundModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace desktop {

namespace {

// Relative to the program file: beside it in the build tree (and beside the tests that play), in the
// package's library folder once installed.
constexpr const char* SoundModuleFolders[] = {".", BELBIN_INSTALLED_SOUND_MODULE_DIR};

} // namespace

std::unique_ptr<SoundOutput> loadSoundModule() {
    const QDir programDir(QCoreApplication::applicationDirPath());
    for (const char* folder : SoundModuleFolders) {
        QLibrary module(programDir.filePath(QString::fromUtf8(folder) + QStringLiteral("/belbin_sound")));
        // Deleting the QLibrary leaves the module loaded, as the players it makes need.
        if (const auto create = reinterpret_cast<CreateSoundOutput>(module.resolve(CreateSoundOutputSymbol))) {
            return std::unique_ptr<SoundOutput>(create());
        }
    }
    return nullptr;
}

} // namespace desktop
