// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLibrary>

namespace desktop {

// A function of one of the program's modules (libraries that the program loads by path once it needs them,
// so that their libraries do not delay its first frame): the module is looked for beside the program file,
// where it is built and where the tests copy it, then in the folder where it is installed; nothing when it is
// found nowhere or lacks the function. A module, once loaded, stays loaded until the program ends.
QFunctionPointer resolveProgramModule(const char* moduleName, const char* functionName);

} // namespace desktop
