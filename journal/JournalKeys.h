// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journal/Crypto.h"
#include "journal/JournalError.h"
#include "journal/JournalLocation.h"

#include <QString>

#include <functional>

namespace journal {

class JournalConnection;

// Creates a journal at location (a file path or an empty database on a server) with a new key pair whose
// secret key opens with the passphrase. The passphrase is derived before the journal is made, so a failure
// leaves nothing behind. Throws JournalError (AlreadyExists when anything is at the path or in the database).
// Refuses, before a passphrase is asked for, a location where no journal can be made: a file path where
// anything is already (AlreadyExists). A server's database is looked at when the journal is made.
void refuseTakenLocation(const JournalLocation& location);

// alsoInside runs in the creation's transaction after the keys are stored, on a journal that a failure there
// leaves not made.
void createJournal(const JournalLocation& location, const SecretPassphrase& passphrase,
                   PwhashLimits limits = PwhashLimits::moderate(),
                   const std::function<void(JournalConnection&)>& alsoInside = {});

// The journal's keys as stored. Throws JournalError (NotAJournal, in Russian, "журнал поврежден: …") when there
// are none, when a key, the salt or the nonce is not of its exact size, when the public key could seal for no
// one (all zeros), or when the passphrase's derivation would cost more than the library's "sensitive" limits:
// the reader then never starts a derivation that does not end, and the station never seals a test to nobody.
StoredKeys loadKeys(JournalConnection& connection);

// The fingerprint of the journal's public key at location (keyFingerprint), read without the passphrase and
// without writing anything: the public key is in the clear, and its fingerprint tells nothing of the tests.
// Throws JournalError as loadKeys and the opening do.
QString journalFingerprint(const JournalLocation& location);

// The journal's public key alone, refused as loadKeys refuses it. A station reads nothing else of the keys: on a
// server its role may not (ServerRoles.h), so that no station holds what a guess at the passphrase is checked by.
QByteArray loadPublicKey(JournalConnection& connection);

// The passphrase did not open the journal's key.
JournalError wrongPassphrase();

// What a crypto call's failure means for the journal whose keys it made, opened or sealed.
JournalError keysFailed(CryptoFailure failure);

// The value of a crypto call on the journal's keys; throws keysFailed when there is none.
template <typename Value> Value keysOrThrow(CryptoResult<Value> result) {
    if (!result) {
        throw keysFailed(result.failure());
    }
    return std::move(*result);
}

} // namespace journal
