// SPDX-License-Identifier: GPL-3.0-or-later
// Which new journal passphrases are refused, and why: too short, or quickly guessed by an estimate that knows
// words, dates, keyboard rows and repeats; long unrelated words are kept.

#include "journal/PassphraseStrength.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

constexpr std::string_view TooShort = "пароль короче 12 знаков: ";
constexpr std::string_view Guessable = "пароль легко подобрать: ";

struct Case {
    const char* passphrase;
    std::string_view refusal; // empty: accepted
};

class PassphraseStrength : public ::testing::TestWithParam<Case> {};

TEST_P(PassphraseStrength, RefusesWithTheReasonOrAccepts) {
    const std::string weakness = journal::passphraseWeakness(GetParam().passphrase);
    if (GetParam().refusal.empty()) {
        EXPECT_EQ(weakness, std::string());
    } else {
        EXPECT_TRUE(weakness.starts_with(GetParam().refusal)) << weakness;
        EXPECT_GT(weakness.size(), GetParam().refusal.size()) << "says what to do";
    }
}

INSTANTIATE_TEST_SUITE_P(Passphrases, PassphraseStrength,
                         ::testing::Values(Case{"1", TooShort}, Case{"", TooShort}, Case{"Tr0ub4dor&3", TooShort},
                                           Case{"пароль2024", TooShort},             // 10 characters in 16 bytes
                                           Case{"qwertyuiop12", Guessable},          // a keyboard row
                                           Case{"111111111111", Guessable},          // a repeat
                                           Case{"passwordpassword", Guessable},      // a common word twice
                                           Case{"abcdefghijklmnop", Guessable},      // a sequence
                                           Case{"1234567890123", Guessable},         // digits in order
                                           Case{"correct horse battery staple", {}}, // words that never go together
                                           Case{"снег ложится на крыши домов",
                                                {}},                   // Russian words, unknown to the dictionaries
                                           Case{"Kv9#pL2!xQ7m", {}})); // twelve random characters

} // namespace
