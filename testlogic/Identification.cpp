// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/Identification.h"

namespace belbin {

namespace {

// The line breaks of Unicode that are no control characters of ASCII, in UTF-8: NEL, LINE SEPARATOR and
// PARAGRAPH SEPARATOR.
constexpr std::string_view UnicodeBreaks[] = {"\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};

bool isControl(char ch) {
    // Without the cast, a platform with signed char would see the bytes of Cyrillic letters as
    // negative, so below 0x20, and blank them out.
    const auto byte = static_cast<unsigned char>(ch);
    return byte < 0x20 || byte == 0x7F;
}

// The length of the line break or control character at the text's start, 0 for anything else.
std::size_t breakLength(std::string_view text) {
    // Tested before the single control characters: CR alone would match there with length 1, and
    // the pair would then leave two blanks instead of one.
    if (text.starts_with("\r\n")) {
        return 2;
    }
    // front() needs a text that is not empty, which the loop in fieldLine ensures.
    if (isControl(text.front())) {
        return 1;
    }
    for (const std::string_view lineBreak : UnicodeBreaks) {
        if (text.starts_with(lineBreak)) {
            return lineBreak.size();
        }
    }
    return 0;
}

} // namespace

std::string fieldLine(std::string_view typed) {
    std::string line;
    line.reserve(typed.size());
    while (!typed.empty()) {
        const std::size_t length = breakLength(typed);
        // Ordinary text is copied byte by byte. The bytes of a multi-byte letter are all 0x80 or
        // above, so isControl never splits one.
        line += length == 0 ? typed.front() : ' ';
        typed.remove_prefix(length == 0 ? 1 : length);
    }
    const std::size_t first = line.find_first_not_of(' ');
    // A text that is empty or all blanks ends here; substr would throw with npos as its start.
    if (first == std::string::npos) {
        return {};
    }
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

Identification readIdentification(std::string_view typedFirst, std::string_view typedSecond,
                                  questionnaire::Perspective kind) {
    if (kind == questionnaire::Perspective::Observer) {
        // An observer's fields change places: the first holds the assessed person's code, the
        // second the observer's own. An empty own code is not reported as missing.
        Identification read{.code = fieldLine(typedSecond), .assessedCode = fieldLine(typedFirst)};
        read.missing = read.assessedCode.empty() ? MissingField::AssessedCode : MissingField::None;
        return read;
    }
    Identification read{.code = fieldLine(typedFirst), .surname = fieldLine(typedSecond)};
    // The surname is looked at in both branches, so that two empty fields give CodeAndSurname and
    // not just the first of them.
    if (read.code.empty()) {
        read.missing = read.surname.empty() ? MissingField::CodeAndSurname : MissingField::Code;
    } else if (read.surname.empty()) {
        read.missing = MissingField::Surname;
    }
    return read;
}

std::string_view missingFieldStatus(MissingField missing) {
    switch (missing) {
    case MissingField::Code:
        return StatusCodeMissing;
    case MissingField::Surname:
        return StatusSurnameMissing;
    case MissingField::CodeAndSurname:
        return StatusCodeAndSurnameMissing;
    case MissingField::AssessedCode:
        return StatusAssessedCodeMissing;
    case MissingField::None:
        break;
    }
    return {};
}

} // namespace belbin
