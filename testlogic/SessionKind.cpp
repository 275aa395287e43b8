// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/SessionKind.h"

#include <algorithm>
#include <cctype>

namespace belbin {

namespace {

// Decides whether a run is an observer's session; either the option or the mode setting is enough.
// The option must match an argument exactly, while the setting is trimmed and compared without
// regard to case.
bool isObserverMode(std::string_view setting) {
    const auto first = setting.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return false;
    }
    setting = setting.substr(first, setting.find_last_not_of(' ') - first + 1);
    // Given both ends, equal also compares lengths, so "observers" fails. Only the typed side is
    // lowered, so ObserverModeValue must stay in lower case.
    return std::equal(
        setting.begin(), setting.end(), ObserverModeValue.begin(), ObserverModeValue.end(),
        [](char typed, char expected) { return std::tolower(static_cast<unsigned char>(typed)) == expected; });
}

} // namespace

questionnaire::Perspective sessionKindOf(std::span<const std::string_view> arguments, std::string_view modeSetting) {
    const bool asked =
        std::find(arguments.begin(), arguments.end(), ObserverOption) != arguments.end() || isObserverMode(modeSetting);
    return asked ? questionnaire::Perspective::Observer : questionnaire::Perspective::Self;
}

} // namespace belbin
