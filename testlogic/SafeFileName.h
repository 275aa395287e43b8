// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace belbin {

// The bytes a name made by safeFileName may have at most, so that an extension still fits in the 255 bytes a
// file name may have on the usual file systems.
inline constexpr std::size_t SafeFileNameBytes = 200;

// A file name, without its extension, that a save dialog may offer for a name made of a journal's values (a
// test's code, a team's name), which anyone who could change the journal could have chosen: it stays in the
// folder the dialog opens and names a plain file there on every system. Letters of the Latin and Cyrillic
// alphabets, digits, blanks, '-' and '_' stay; a '.' stays unless it would lead the name or follow another
// '.'; every other character (a folder separator, a control character, a byte that begins no UTF-8
// character) becomes '_'. Blanks leading the name go, and so do blanks and dots ending it; the name is cut at
// a whole character to SafeFileNameBytes.
// Example: "../../etc/К-17" gives "_._._etc_К-17"; "..." gives "".
std::string safeFileName(std::string_view wanted);

} // namespace belbin
