// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/PassphraseStrength.h"

#include <sodium.h>
#include <zxcvbn.h>

#include <algorithm>
#include <vector>

namespace journal {

namespace {

std::size_t characters(std::string_view utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The estimate's log2 of the guesses an attacker needs; it takes a string ended by a zero, copied here and wiped.
double guessesLog2(std::string_view passphrase) {
    std::vector<char> terminated(passphrase.size() + 1, '\0'); // one buffer, never grown, so one to wipe
    std::copy(passphrase.begin(), passphrase.end(), terminated.begin());
    const double bits = ZxcvbnMatch(terminated.data(), nullptr, nullptr);
    sodium_memzero(terminated.data(), terminated.size());
    return bits;
}

} // namespace

std::string passphraseWeakness(std::string_view passphrase) {
    if (characters(passphrase) < static_cast<std::size_t>(ShortestPassphrase)) {
        return "пароль короче 12 знаков: возьмите фразу из нескольких слов длиной не меньше 12 знаков";
    }
    if (guessesLog2(passphrase) < FewestGuessesLog2) {
        return "пароль легко подобрать: в нем узнаются частые слова, имена, даты, ряды клавиш или повторы; "
               "возьмите фразу из нескольких не связанных между собой слов";
    }
    return {};
}

} // namespace journal
