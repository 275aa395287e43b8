// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journal/SecretPassphrase.h"

#include <QString>

#include <string_view>

namespace conductor {

// Standard output and error in UTF-8, and the passphrase from the terminal or standard input.
class Console {
public:
    void out(std::string_view bytes);
    void error(const QString& message); // one line, prefixed with the program's name
    bool stdinIsTerminal() const;
    // One line of standard input without its line break, straight into a holder that wipes it: the line may be a
    // passphrase.
    journal::SecretPassphrase readLine();
    // readLine without echo when standard input is a terminal: a passphrase given there with --passphrase-stdin.
    journal::SecretPassphrase readSecretLine();
    // Asks on the terminal with the prompt on standard error, without echo.
    journal::SecretPassphrase askHidden(const QString& prompt);
    // Asks a question on the terminal with the prompt on standard error; true only for an answer of yes ("да", "д",
    // "yes", "y" in any case).
    bool confirm(const QString& question);
};

} // namespace conductor
