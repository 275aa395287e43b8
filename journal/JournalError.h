// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <stdexcept>

namespace journal {

// Why a journal could not be used; what an engine's error means is in its dialect (Dialect.h). The texts are Russian
// and never carry a code, a surname or an answer.
class JournalError : public std::runtime_error {
public:
    enum class Kind {
        NoJournal,       // nothing at the location
        AlreadyExists,   // init found a file there
        CannotOpen,      // no access, a missing folder, a locked or unreadable file
        NotAJournal,     // a damaged file or a file that is not a journal
        NewerVersion,    // made by a newer program: refused and left unwritten
        OlderVersion,    // made by an older program: only the conductor's program upgrades it, and nothing is written
                         // before
        WrongPassphrase, // the passphrase does not open the journal's key
        WriteFailed,     // a write or a transaction failed
        BadLocation,     // the location cannot be a journal's (a server address written wrong)
        Unreachable,     // the server does not answer, or the connection broke
        KeyChanged,      // the journal's public key is not the one the station is pinned to
    };

    JournalError(Kind kind, const QString& reason);

    Kind kind() const { return kind_; }
    const QString& reason() const { return reason_; }

private:
    Kind kind_;
    QString reason_;
};

} // namespace journal
