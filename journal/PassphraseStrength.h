// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether a new journal passphrase is strong enough to protect the results in a file that may be copied away and
// guessed at offline: at least 12 characters, and at least about 10^10 guesses by a strength estimate that knows
// common words, names, dates, keyboard rows and repeats (zxcvbn's score 4 begins there too). The journal's key
// derivation makes each guess cost a computer about half a second and 256 MiB, so 10^10 guesses take it over a
// century. Only new passphrases are checked: a journal made with a weaker one still opens with it.
//
//     passphraseWeakness("1")                   // "пароль короче 12 знаков: …"
//     passphraseWeakness("qwertyuiop12")        // "пароль легко подобрать: …"
//     passphraseWeakness("снег ложится на крыши") // empty: may be used

#include <string>
#include <string_view>

namespace journal {

inline constexpr int ShortestPassphrase = 12;     // characters, not bytes
inline constexpr double FewestGuessesLog2 = 33.2; // log2(10^10)

// Why the UTF-8 passphrase is refused, in Russian with what to do; empty when it is strong enough. What it copies
// to ask the estimate is wiped before it returns.
std::string passphraseWeakness(std::string_view passphrase);

} // namespace journal
