// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace belbin::web {

// The content's texts are laid out for the station's fixed boxes: hard line breaks, a word hyphenated where a line
// breaks it, paragraphs parted by a blank line. A browser wraps them at any width, so it takes whole paragraphs:
// the lines of each joined by a space, a word broken by a hyphen put together again, blanks around each line gone.
std::vector<std::string> paragraphs(std::span<const std::string_view> lines);

} // namespace belbin::web
