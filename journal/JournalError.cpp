// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/JournalError.h"

namespace journal {

// The base class gets a UTF-8 copy for what(), while reason() keeps the QString.
JournalError::JournalError(Kind kind, const QString& reason)
    : std::runtime_error(reason.toStdString()), kind_(kind), reason_(reason) {}

} // namespace journal
