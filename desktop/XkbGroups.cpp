// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/XkbGroups.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace desktop {

namespace {

// An XKB keymap holds at most four groups.
constexpr int MaxGroups = 4;

struct KnownLayout {
    std::string_view layoutId;
    XkbLayoutName name;
};

constexpr std::array KnownLayouts{
    KnownLayout{"00000409", {"English (US)", "us"}},
    KnownLayout{"00000419", {"Russian", "ru"}},
};

// An empty part between two separators is kept, while a separator at the very end adds none.
// "pc+us|ru:2" gives "pc", "us" and "ru:2".
std::vector<std::string_view> splitParts(std::string_view symbolsName) {
    std::vector<std::string_view> parts;
    while (!symbolsName.empty()) {
        // '|' joins parts that override rather than add to the previous ones; both separate files.
        const auto end = std::min(symbolsName.find_first_of("+|"), symbolsName.size());
        parts.push_back(symbolsName.substr(0, end));
        // The last part has no separator after it, so end + 1 would run past the view, which
        // remove_prefix does not allow.
        symbolsName.remove_prefix(std::min(end + 1, symbolsName.size()));
    }
    return parts;
}

struct SymbolsPart {
    std::string_view file;
    int group = 0; // 0 when the part names no group (or an impossible one)
};

SymbolsPart readPart(std::string_view part) {
    SymbolsPart result;
    const auto colon = part.find(':');
    if (colon != std::string_view::npos) {
        const auto digits = part.substr(colon + 1);
        // Without digits, or when the number overflows, from_chars leaves the group at 0. For
        // "ru(phonetic):2" the group is 2 and the file becomes "ru".
        std::from_chars(digits.data(), digits.data() + digits.size(), result.group);
        if (result.group < 1 || result.group > MaxGroups) {
            result.group = 0;
        }
        part = part.substr(0, colon);
    }
    result.file = part.substr(0, part.find('('));
    return result;
}

// Group numbers start at 1, the vector at 0. Groups skipped on the way hold empty strings, so
// positions still match group numbers: "us" in group 1 and then "ru" in group 3 give {"us", "",
// "ru"}. A later part for the same group replaces the earlier one.
void placeInGroup(std::vector<std::string>& groups, int group, std::string_view file) {
    const auto index = static_cast<std::size_t>(group - 1);
    if (groups.size() <= index) {
        groups.resize(index + 1);
    }
    groups[index] = std::string(file);
}

} // namespace

std::optional<XkbLayoutName> xkbLayoutForId(std::string_view layoutId) {
    const auto known = std::ranges::find(KnownLayouts, layoutId, &KnownLayout::layoutId);
    if (known == KnownLayouts.end()) {
        return std::nullopt;
    }
    return known->name;
}

std::vector<std::string> xkbGroupSymbols(std::string_view symbolsName) {
    const auto parts = splitParts(symbolsName);
    std::vector<std::string> groups;
    if (parts.empty()) {
        return groups;
    }
    bool firstGroupSeen = false;
    // The first part is the keyboard's base, not a layout.
    for (const auto part : std::span(parts).subspan(1)) {
        const auto symbols = readPart(part);
        if (symbols.group > 0) {
            placeInGroup(groups, symbols.group, symbols.file);
        } else if (!firstGroupSeen) {
            placeInGroup(groups, 1, symbols.file);
        }
        // Group 1 counts as taken after a part with ":1" or without an index; a part for group 2
        // or higher leaves it open. In "pc+us+ru:2+inet(evdev)", "us" takes group 1, so "inet" is
        // placed nowhere.
        firstGroupSeen = firstGroupSeen || symbols.group <= 1;
    }
    return groups;
}

std::optional<int> findXkbGroup(const XkbLayoutName& layout, std::span<const std::string> groupNames,
                                std::span<const std::string> groupSymbols) {
    // All group names are tried before any symbols, so a name match in a later group wins over a
    // symbols match in an earlier one.
    const auto byName = std::ranges::find(groupNames, layout.groupName);
    if (byName != groupNames.end()) {
        return static_cast<int>(byName - groupNames.begin());
    }
    const auto bySymbols = std::ranges::find(groupSymbols, layout.symbols);
    if (bySymbols != groupSymbols.end()) {
        return static_cast<int>(bySymbols - groupSymbols.begin());
    }
    return std::nullopt;
}

} // namespace desktop
