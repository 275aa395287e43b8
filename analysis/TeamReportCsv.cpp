// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/TeamReportCsv.h"

#include <algorithm>

namespace belbin::analysis {

namespace {

constexpr std::string_view LineEnd = "\r\n";

bool readAsFormula(std::string_view text) {
    return !text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos;
}

bool needsQuotes(std::string_view text, char separator) {
    return std::ranges::any_of(text,
                               [separator](char c) { return c == separator || c == '"' || c == '\r' || c == '\n'; });
}

void appendRow(std::string& csv, const std::vector<std::string>& fields, char separator) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            csv += separator;
        }
        csv += csvField(fields[i], separator);
    }
    csv += LineEnd;
}

std::size_t mostPreferring(const TeamAnalysis& analysis) {
    std::size_t most = 0;
    for (const auto& members : analysis.preferredBy) {
        most = std::max(most, members.size());
    }
    return most;
}

} // namespace

std::string csvField(std::string_view text, char separator) {
    std::string field = readAsFormula(text) ? "'" : "";
    field += text;
    if (!needsQuotes(field, separator)) {
        return field;
    }
    std::string quoted = "\"";
    for (const char c : field) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

std::string teamReportCsv(const std::vector<Member>& team, const TeamAnalysis& analysis, char separator) {
    const std::size_t codeColumns = mostPreferring(analysis);
    std::vector<std::string> header = {"Роль", "Предпочитают"};
    for (std::size_t column = 1; column <= codeColumns; ++column) {
        header.push_back("Код " + std::to_string(column));
    }
    std::string csv;
    appendRow(csv, header, separator);
    for (int role = 1; role <= questionnaire::RoleCount; ++role) {
        const auto& preferring = analysis.preferredBy[static_cast<std::size_t>(role - 1)];
        std::vector<std::string> row = {std::string(questionnaire::roleShortName(role)),
                                        std::to_string(preferring.size())};
        for (const int position : preferring) {
            row.push_back(team[static_cast<std::size_t>(position)].code);
        }
        row.resize(header.size());
        appendRow(csv, row, separator);
    }
    return csv;
}

} // namespace belbin::analysis
