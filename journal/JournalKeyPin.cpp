// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalKeyPin.h"

#include "journal/Crypto.h"
#include "journal/JournalError.h"
#include "journal/Outbox.h"

#include <QtGlobal>

namespace journal {

JournalKeyPin::JournalKeyPin(JournalLocation location, Outbox& outbox, QString fingerprint)
    : location_(std::move(location)), outbox_(outbox), fingerprint_(std::move(fingerprint)) {}

void JournalKeyPin::admit(const QByteArray& key) {
    const std::optional<QByteArray> known = pinned();
    const bool admitted = fingerprint_.isEmpty() ? (!known || *known == key) : fitsFingerprint(key);
    if (!admitted) {
        refuse(key);
    }
    pinned_ = key;
    lastRefused_.clear();
    if (!stored_) {
        remember(key);
    }
}

std::optional<QByteArray> JournalKeyPin::pinned() {
    if (!pinned_) {
        std::optional<QByteArray> remembered = outbox_.publicKey(location_);
        // A key remembered before the conductor named another is not the station's key any more: the named
        // one replaces it once the journal shows it.
        if (remembered && !fingerprint_.isEmpty() && !fitsFingerprint(*remembered)) {
            outdated_ = true;
        } else if (remembered) {
            pinned_ = std::move(remembered);
            stored_ = true;
        }
    }
    return pinned_;
}

bool JournalKeyPin::fitsFingerprint(const QByteArray& key) const {
    return sameFingerprint(fingerprint_, keyFingerprint(key));
}

// An outbox that cannot be written now keeps the station from nothing: the key stays pinned in memory and
// is stored at the next connection.
void JournalKeyPin::remember(const QByteArray& key) {
    try {
        if (outdated_) {
            outbox_.replacePublicKey(location_, key);
        } else {
            outbox_.keepPublicKey(location_, key);
        }
        stored_ = true;
        outdated_ = false;
        // Written once: a station whose journal takes every step holds no outbox file open for it, and the
        // outbox's log is made again only when a step must wait.
        outbox_.close();
    } catch (const JournalError&) {
    }
}

// Logged once for each key met: the log names the location and both fingerprints, no person.
void JournalKeyPin::refuse(const QByteArray& key) {
    if (key != lastRefused_) {
        lastRefused_ = key;
        const QString expected = pinned_ ? keyFingerprint(*pinned_) : fingerprint_;
        qWarning("%s: журнал %s, ожидался ключ %s, в журнале ключ %s", KeyChangedReason,
                 qUtf8Printable(location_.shown()), qUtf8Printable(expected), qUtf8Printable(keyFingerprint(key)));
    }
    throw JournalError(JournalError::Kind::KeyChanged, QString::fromUtf8(KeyChangedReason));
}

} // namespace journal
