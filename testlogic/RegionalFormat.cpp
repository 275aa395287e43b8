// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/RegionalFormat.h"

#include <array>

namespace belbin {

// Interprets locale names from the environment: one function drops codeset and modifier before
// comparing, so "C.UTF-8" counts as "C"; the other picks the first name set, an empty one counting
// as unset.
bool namesNoRegion(std::string_view localeName) {
    const std::string_view language = localeName.substr(0, localeName.find_first_of(".@"));
    return language.empty() || language == "C" || language == "POSIX";
}

std::string_view decidingLocaleName(std::string_view all, std::string_view category, std::string_view lang) {
    for (const std::string_view name : std::array{all, category}) {
        if (!name.empty()) {
            return name;
        }
    }
    return lang;
}

} // namespace belbin
