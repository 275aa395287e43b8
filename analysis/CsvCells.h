// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The rules of one CSV cell and one line, the same for every CSV file the conductor's program writes: the
// exports of tests and the team report. RFC 4180, with a guard against formulas for spreadsheets:
//   guardFormula("=1+2")          "'=1+2"            a spreadsheet would compute it
//   quoteCell("a;b", ';')         "\"a;b\""          the separator, a quote or a line break is quoted
//   csvLine({"a", "b;c"}, ';')    "a;\"b;c\"\r\n"
// Only texts are guarded, never the numbers the program writes as numbers (totals, points, seconds): those a
// spreadsheet must read as numbers, so a negative number stays negative.

#include <string>
#include <string_view>
#include <vector>

namespace belbin::analysis {

// A text that a spreadsheet would read as a formula (=, +, -, @, a tab or a carriage return first) gets a
// leading apostrophe; a spreadsheet shows the text as it is.
std::string guardFormula(std::string_view text);
// The reverse, for reading such a file back: a leading apostrophe before a character that guardFormula guards
// goes. A text that itself began so cannot be told from a guarded one, and loses its apostrophe.
std::string unguardFormula(std::string_view cell);

// A cell holding the separator, a quote or a line break is quoted, its quotes doubled.
std::string quoteCell(std::string_view cell, char separator);
void appendQuoted(std::string& out, std::string_view cell, char separator);

// The cells quoted and joined by the separator, ended by CR LF.
std::string csvLine(const std::vector<std::string>& cells, char separator);
void appendCsvLine(std::string& out, const std::vector<std::string>& cells, char separator);

} // namespace belbin::analysis
