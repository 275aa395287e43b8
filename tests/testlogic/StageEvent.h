// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The things a person does on the screen during a run, decoded from a string of bytes.
//
// The bytes, read front to back (an exhausted input reads as zeros): one byte names the event, modulo 14
// in the order of StageEvent::Kind (the kinds added last keep the bytes of the older ones), then
//   Key: one byte, modulo 10 Enter, Esc, Up, Down, then keys an entry only passes on; bit 0x80 is Alt
//   ClickEntry, TypeIntoEntry: one byte picks the shown entry (modulo their number); TypeIntoEntry a text
//   ClickCheckMark: one byte picks the row 1..8     Tab: one byte, bit 0 is Shift
//   TypeCode, TypeSurname: a text                   ClockMoves: hour, minute, second, one byte each
//   StrikeKey, RestoreKey: nothing more
// A text is a length byte (below 224: 0..5 pieces, else 20..51) and one byte per piece of a fixed list
// (0 "0" .. 9 "9", 10 "10", 11 "15", 22 "Я", and separators, signs, letters, blanks, other UTF-8).

#include "testlogic/Scoring.h"
#include "testlogic/TopicPage.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace belbin::testing {

// Reads the input front to back; an exhausted input reads as zeros, so every input decodes.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool empty() const { return position_ >= bytes_.size(); }
    std::uint8_t next() { return empty() ? 0 : bytes_[position_++]; }
    int below(int count) { return next() % count; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

struct KeyChoice {
    int code;
    EntryKey entryKey;
};

struct StageEvent {
    enum class Kind : std::uint8_t {
        Key,            // a key press: the main window sees it first, then the focused entry
        ClickEntry,     // a click in a shown entry
        ClickCheckMark, // a click on a row's check image
        TypeIntoEntry,  // typing or pasting: the new text of a shown entry
        Tab,            // Tab or Shift+Tab between the shown entries
        Continue,       // a click on "Enter - Продолжение"
        AboutOk,        // OK in the About box
        TypeCode,       // the new text of the code field
        TypeSurname,    // the new text of the surname field
        EnterButton,    // "Enter - Ввод"
        ExitButton,     // "Esc - Выход"
        ClockMoves,     // time passes
        StrikeKey,      // Ctrl+Delete in the focused entry
        RestoreKey,     // Ctrl+Insert in the focused entry
    };
    static constexpr int KindCount = 14;

    Kind kind = Kind::Key;
    std::uint8_t choice = 0; // picks the row among those the event can reach
    KeyChoice key{};
    bool modifier = false; // Alt for a key, Shift for Tab
    std::string text;
    TimeOfDay time{};
    int row = 0;          // the row the event reached, set when it is played (0 for Continue by Tab)
    bool reached = false; // false when the screen offered no place for it
};

StageEvent readStageEvent(ByteReader& reader);
// One line for a report: "text \"15\" into entry 3".
std::string describe(const StageEvent& event);
// A text in double quotes, control characters, quotes and backslashes as \x escapes.
std::string quoted(std::string_view text);

} // namespace belbin::testing
