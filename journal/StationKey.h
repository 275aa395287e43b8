// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The station's own signing key pair, made at its first start and kept in a file of its own beside its outbox
// (0600 in a 0700 folder): the outbox numbers the steps, the key signs them, and the two together are one station
// to the journal. A damaged file is never replaced here: the conductor approved the key it held, and a station that
// quietly made another would write steps nobody approved; the station says so and signs nothing.

#include "journal/Signing.h"

#include <QString>

#include <optional>

namespace journal {

struct StationKey {
    std::optional<SigningKeys> keys;
    QString id;      // stationIdOf the public key
    QString problem; // why there are no keys, in Russian, naming no person
};

// The key file that goes with the outbox at outboxPath.
QString stationKeyPathBeside(const QString& outboxPath);

// The keys kept at path, made and kept there when no file is there yet.
StationKey loadOrMakeStationKey(const QString& path);

} // namespace journal
