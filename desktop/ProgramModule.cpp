// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/ProgramModule.h"

#include <QCoreApplication>
#include <QDir>

namespace desktop {

namespace {

// Relative to the program file: beside it in the build tree (and beside the tests that load modules), in the
// package's library folder once installed.
constexpr const char* ModuleFolders[] = {".", BELBIN_INSTALLED_MODULE_DIR};

} // namespace

QFunctionPointer resolveProgramModule(const char* moduleName, const char* functionName) {
    const QDir programDir(QCoreApplication::applicationDirPath());
    for (const char* folder : ModuleFolders) {
        QLibrary module(
            programDir.filePath(QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromUtf8(moduleName)));
        // Deleting the QLibrary leaves the module loaded, as what it makes needs.
        if (const QFunctionPointer function = module.resolve(functionName)) {
            return function;
        }
    }
    return nullptr;
}

} // namespace desktop
