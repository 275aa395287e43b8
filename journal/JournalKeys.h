#pragma once

#include "Crypto.h"

#include <QString>

namespace journal {

class JournalConnection;

// Creates a journal at path with a new key pair whose secret key opens with the passphrase. The
// passphrase is derived before the file is made, so a failure leaves nothing behind. Throws JournalError
// (AlreadyExists when anything is at path).
void createJournal(const QString& path, const QByteArray& passphrase, PwhashLimits limits = PwhashLimits::moderate());

StoredKeys loadKeys(JournalConnection& connection);

} // namespace journal
