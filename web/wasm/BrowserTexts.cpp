// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/wasm/BrowserTexts.h"

namespace belbin::web {

namespace {

// Turns fixed-width lines into paragraphs: each line is trimmed of spaces and appended to the open
// paragraph, and an empty or all-blank line closes it. The last paragraph is closed by the end of
// the input.
std::string_view trimmed(std::string_view line) {
    const auto first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// A hyphen at a line's end that follows a letter breaks a word; one after a blank is a dash.
bool endsInBrokenWord(const std::string& text) {
    return text.size() >= 2 && text.back() == '-' && text[text.size() - 2] != ' ';
}

void append(std::string& paragraph, std::string_view line) {
    if (paragraph.empty()) {
        paragraph = line;
    } else if (endsInBrokenWord(paragraph)) {
        // The hyphen goes and no space is added: "ques-" and "tion" give "question", whereas "word
        // -" keeps its dash and takes a space.
        paragraph.pop_back();
        paragraph += line;
    } else {
        paragraph += ' ';
        paragraph += line;
    }
}

} // namespace

std::vector<std::string> paragraphs(std::span<const std::string_view> lines) {
    std::vector<std::string> result;
    std::string paragraph;
    for (const std::string_view line : lines) {
        const std::string_view text = trimmed(line);
        if (text.empty()) {
            // Blank lines at the start or several in a row add no empty paragraphs.
            if (!paragraph.empty()) {
                result.push_back(std::move(paragraph));
                paragraph.clear();
            }
            continue;
        }
        append(paragraph, text);
    }
    if (!paragraph.empty()) {
        result.push_back(std::move(paragraph));
    }
    return result;
}

} // namespace belbin::web
