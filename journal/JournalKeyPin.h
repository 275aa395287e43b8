// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journal/JournalLocation.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace journal {

class Outbox;

// The one public key a station seals to and writes to for a journal's location. Without a fingerprint it is
// the key the journal had when the station first reached it; given the fingerprint of the conductor's key
// (VELTJournal fingerprint, the station's setting journal/fingerprint), it is the key of that fingerprint
// from the first contact on. The key is remembered in the outbox, so that it outlives the program and the
// outbox being emptied. A journal with another key gets nothing from the station: whoever put another key
// there could read every test sealed to it. Used on the writer's thread.
class JournalKeyPin {
public:
    JournalKeyPin(JournalLocation location, Outbox& outbox, QString fingerprint);

    // Lets the station write to a journal of this key, or throws JournalError KeyChanged. The first key
    // admitted is remembered. Called once a connection, with the key it has just loaded.
    void admit(const QByteArray& key);
    // The key pinned so far, if any: what the station seals to while the journal is away.
    std::optional<QByteArray> pinned();

private:
    bool fitsFingerprint(const QByteArray& key) const;
    void remember(const QByteArray& key);
    [[noreturn]] void refuse(const QByteArray& key);

    const JournalLocation location_;
    Outbox& outbox_;
    const QString fingerprint_;
    std::optional<QByteArray> pinned_;
    bool stored_ = false;   // the pinned key is in the outbox
    bool outdated_ = false; // the outbox remembers a key of another fingerprint than the one given
    QByteArray lastRefused_;
};

// The refusal's reason, as the writer tells it and logs it.
inline constexpr const char* KeyChangedReason =
    "ключ журнала изменился: станция ничего не пишет в журнал с другим ключом; обратитесь к проводящему "
    "тестирование";

} // namespace journal
