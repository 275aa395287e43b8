// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/testlogic/StageEvent.h"

#include "testlogic/TestStages.h"
#include "tests/testlogic/RecordingScreen.h"

#include <array>
#include <string_view>

namespace belbin::testing {

namespace {

// Decodes input bytes into StageEvents and turns events back into report text. The first byte of
// an event chooses its kind, and the kind decides how many more bytes are read, so one changed
// read shifts the meaning of everything after it in a stored input. The decoder leaves row and
// reached at their defaults; the describing half relies on whoever plays the event to have set
// them.
constexpr int KeyUp = 38;
constexpr int KeyDown = 40;
// The same byte also chooses the key modulo 10, so the two are linked: 0x80 is 128 and gives index
// 8 with Alt, while Alt+Enter needs 130.
constexpr std::uint8_t AltBit = 0x80;

// What a person can put into a field: digits, separators, signs, letters, blanks, Cyrillic and other
// UTF-8, and a few pieces that stress the reading rule (long numbers, exponents, infinities).
constexpr std::array<std::string_view, 36> TextPieces = {
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    "10",
    "15",
    ",",
    ".",
    "-",
    "+",
    "e",
    "E",
    "a",
    "Z",
    " ",
    "\t",
    "Я",
    "й",
    "€",
    "½",
    "😀",
    "\xC2\xA0",
    "\xFF",
    "99999999999999999999",
    "0,99999999999999999999",
    "1e400",
    "1e-400",
    "inf",
    "nan(e)",
    "00000000000000000000000000000000000000000000000000000000000000000007",
};

std::string readText(ByteReader& reader) {
    // Mostly a few pieces, now and then a long string.
    const int length = reader.next();
    // Lengths 0..223 give 0..5 pieces, for example 223 % 6 = 1. Lengths 224..255 give 20..51,
    // since 224 % 32 = 0 and 255 % 32 = 31. An exhausted input reads as length 0 and yields an
    // empty text.
    const int pieces = length < 224 ? length % 6 : 20 + length % 32;
    std::string text;
    for (int i = 0; i < pieces; ++i) {
        // The byte is taken modulo the size of the list, so adding, removing or reordering pieces
        // changes what stored inputs decode to. When the input ends inside a text, the remaining
        // pieces all become "0".
        text += TextPieces[static_cast<std::size_t>(reader.below(static_cast<int>(TextPieces.size())))];
    }
    return text;
}

// Enter, Esc, the two arrows and a few keys that an entry only passes on (a digit, a letter, Backspace,
// Delete, the left and right arrows).
constexpr std::array<KeyChoice, 10> Keys = {{
    {KeyEnter, EntryKey::Other},
    {KeyEscape, EntryKey::Other},
    {KeyUp, EntryKey::Up},
    {KeyDown, EntryKey::Down},
    {'5', EntryKey::Other},
    {'A', EntryKey::Other},
    {8, EntryKey::Other},
    {46, EntryKey::Other},
    {37, EntryKey::Other},
    {39, EntryKey::Other},
}};

} // namespace

std::string quoted(std::string_view text) {
    std::string result = "\"";
    for (char c : text) {
        // Where char is signed, the bytes of UTF-8 letters are negative and would pass the test
        // for control characters; the cast keeps them as they are in the output.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || c == '"' || c == '\\') {
            constexpr std::string_view Hex = "0123456789abcdef";
            result += "\\x";
            // High half first, always two digits: a tab (0x09) becomes \x09 and a quote becomes
            // \x22.
            result += Hex[byte >> 4];
            result += Hex[byte & 0xF];
        } else {
            result += c;
        }
    }
    return result + "\"";
}

StageEvent readStageEvent(ByteReader& reader) {
    using Kind = StageEvent::Kind;
    StageEvent event;
    // The remainder stays below KindCount, so the cast yields a named kind as long as KindCount
    // equals the number of enumerators. A kind byte of 14 wraps round to Key.
    event.kind = static_cast<Kind>(reader.below(StageEvent::KindCount));
    switch (event.kind) {
    case Kind::Key: {
        const std::uint8_t key = reader.next();
        event.key = Keys[key % Keys.size()];
        event.modifier = (key & AltBit) != 0;
        break;
    }
    case Kind::ClickEntry:
    case Kind::ClickCheckMark:
        // Kept raw, because which rows can be reached depends on the page at the moment the event
        // is played.
        event.choice = reader.next();
        break;
    case Kind::TypeIntoEntry:
        // The row byte comes before the text; swapping the two reads would change the input
        // format.
        event.choice = reader.next();
        event.text = readText(reader);
        break;
    case Kind::Tab:
        event.modifier = (reader.next() & 1) != 0;
        break;
    case Kind::TypeCode:
    case Kind::TypeSurname:
        event.text = readText(reader);
        break;
    case Kind::ClockMoves:
        // Separate statements fix the order hour, minute, second. The remainders keep the time
        // valid: an hour byte of 25 becomes 1.
        event.time.hour = static_cast<std::uint16_t>(reader.below(24));
        event.time.minute = static_cast<std::uint16_t>(reader.below(60));
        event.time.second = static_cast<std::uint16_t>(reader.below(60));
        break;
    case Kind::Continue:
    case Kind::AboutOk:
    case Kind::EnterButton:
    case Kind::ExitButton:
    case Kind::StrikeKey:
    case Kind::RestoreKey:
        break;
    }
    return event;
}

// Meant for an event that has been played. One that was not reached keeps row 0, so its line names
// entry 0 and ends with the note that there was nothing to reach.
std::string describe(const StageEvent& event) {
    using Kind = StageEvent::Kind;
    const std::string row = " " + std::to_string(event.row);
    std::string text;
    switch (event.kind) {
    case Kind::Key:
        text = std::string("key ") + (event.modifier ? "Alt+" : "") + std::to_string(event.key.code);
        break;
    case Kind::ClickEntry:
        text = "click in entry" + row;
        break;
    case Kind::ClickCheckMark:
        text = "click on the check mark of row" + row;
        break;
    case Kind::TypeIntoEntry:
        text = "text " + quoted(event.text) + " into entry" + row;
        break;
    case Kind::Tab:
        // Row 0 is the Continue button here, not an entry.
        text =
            std::string(event.modifier ? "Shift+Tab" : "Tab") + (event.row == 0 ? " to Continue" : " to entry" + row);
        break;
    case Kind::StrikeKey:
        text = "Ctrl+Delete in entry" + row;
        break;
    case Kind::RestoreKey:
        text = "Ctrl+Insert in entry" + row;
        break;
    case Kind::Continue:
        text = "click on Continue";
        break;
    case Kind::AboutOk:
        text = "OK in the About box";
        break;
    case Kind::TypeCode:
        text = "code " + quoted(event.text);
        break;
    case Kind::TypeSurname:
        text = "surname " + quoted(event.text);
        break;
    case Kind::EnterButton:
        text = "click on Enter";
        break;
    case Kind::ExitButton:
        text = "click on Esc";
        break;
    case Kind::ClockMoves:
        text = "clock at " + RussianFormat{}.longTime(event.time);
        break;
    }
    return event.reached ? text : text + " (nothing on the screen to reach)";
}

} // namespace belbin::testing
