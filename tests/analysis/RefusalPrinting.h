// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A failed comparison of refusals shows their message, not their bytes.

#include "analysis/CsvRows.h"

#include <ostream>

namespace belbin::analysis {

inline void PrintTo(const CsvRefusal& refusal, std::ostream* out) {
    *out << refusalMessage(refusal);
}

} // namespace belbin::analysis
