// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How strongly a person's profile leans towards a role, read against a norm group, and what to do about it in a
// team: for each role and band a short advice (two or three sentences, addressed to the reader). Constant texts
// like those of Questionnaire.h, and its role numbers 1..8.

#include "content/Questionnaire.h"

#include <array>
#include <string_view>

namespace questionnaire {

// Where a role stands for one person compared with others: high, middling or low in the norm group.
enum class Band { Preferred, Possible, LeastPreferred };
inline constexpr int BandCount = 3;

// "предпочитаемая", "возможная", "наименее предпочитаемая": the band of a role (a feminine noun in Russian).
std::string_view bandName(Band band);

// Role-major: RoleAdvice[r - 1][b] is the advice for role r in band b (in the order of Band).
extern const std::array<std::array<std::string_view, BandCount>, RoleCount> RoleAdvice;

std::string_view roleAdvice(int role, Band band);

} // namespace questionnaire
