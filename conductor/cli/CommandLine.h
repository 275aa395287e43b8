// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace conductor {

class Console;

// Runs the verb named by arguments[1] with the options after it; returns the process's exit code.
int runCommandLine(const QStringList& arguments, Console& console);

// The text of --help: the verbs, their options and the exit codes.
QString helpText();

} // namespace conductor
