// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/core/StationTexts.h"

namespace conductor {

// Chooses the wording for a station's standing. An Unproven standing leaves the switch and gets
// the text at the end, which carries the station's problem; a new standing without a case would
// end there too.
QString stationStandingText(const journal::KnownStation& station) {
    switch (station.standing) {
    case journal::StationStanding::Pending:
        return station.publicKey.isNull()
                   ? QStringLiteral("ожидает подтверждения (писала в журнал старой версии, ключа нет)")
                   : QStringLiteral("ожидает подтверждения");
    case journal::StationStanding::Approved:
        return QStringLiteral("подтверждена");
    case journal::StationStanding::Revoked:
        // A negative number means that no step stays valid. 0 is a real step number and reads "до
        // номера 0".
        return station.lastValidSequence < 0
                   ? QStringLiteral("отозвана; ни один ее шаг не действителен")
                   : QStringLiteral("отозвана; действительны шаги до номера %1").arg(station.lastValidSequence);
    case journal::StationStanding::Unproven:
        break;
    }
    return QStringLiteral("не подтверждена: %1").arg(station.problem);
}

} // namespace conductor
