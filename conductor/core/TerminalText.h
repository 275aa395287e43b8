// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace conductor {

// A text of the journal as a terminal may be given it: every control character, which a terminal would obey
// instead of showing (ESC begins commands that clear the screen or retitle the window, CR overwrites the line),
// is written as a visible escape of its code instead: C0 and DEL as "\x1b" (two lower-case hexadecimal digits),
// C1 as "\u009b". Every other character, a backslash too, stays as it is; the text is valid UTF-8, as the
// journal's reader gives it.
// Example: "К-1\x1b[2J" gives the ten characters "К-1\x1b[2J" with a backslash, 'x', '1', 'b' for the ESC.
std::string escapedControls(std::string_view text);

} // namespace conductor
