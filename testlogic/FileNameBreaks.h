// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace belbin {

// A text wraps at blanks, and a file name has few: a long one would make the message box that names it as wide
// as the screen, and cut. This marks where a file name in UTF-8 may break, with a zero-width space (U+200B),
// which shows nothing: after every folder separator ('/' or '\'), and inside a run of more than longestRun
// characters with neither a separator nor a blank.
// Example, longestRun 4: "/tmp/abcdefgh.bmp" gives "/\u200Btmp/\u200Babcd\u200Befgh\u200B.bmp".
std::string fileNameWithBreaks(std::string_view fileName, std::size_t longestRun);

} // namespace belbin
