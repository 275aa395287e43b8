// SPDX-License-Identifier: GPL-3.0-or-later
#include "testlogic/OutputTarget.h"

#include <array>
#include <system_error>

namespace belbin {

std::string_view outputTargetRefusal(const std::filesystem::path& target) {
    std::error_code unknown;
    switch (std::filesystem::status(target, unknown).type()) {
    case std::filesystem::file_type::directory:
        return "это папка";
    case std::filesystem::file_type::character:
    case std::filesystem::file_type::block:
        return "это устройство, а не файл";
    case std::filesystem::file_type::fifo:
        return "это канал (FIFO), а не файл";
    case std::filesystem::file_type::socket:
        return "это сокет, а не файл";
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::regular:
    case std::filesystem::file_type::none: // not looked at (no access): the write itself then tells why
        return {};
    default:
        return "это не обычный файл";
    }
}

namespace {

// The path with its symbolic links and "." and ".." resolved, as far as it exists. Made absolute first: a relative
// path none of whose parts exists would come back as it is.
std::filesystem::path resolved(const std::filesystem::path& path, std::error_code& failure) {
    const std::filesystem::path absolute = std::filesystem::absolute(path, failure);
    return failure ? absolute : std::filesystem::weakly_canonical(absolute, failure);
}

} // namespace

bool isDatabaseFile(const std::filesystem::path& target, const std::filesystem::path& database) {
    std::error_code unresolved;
    const std::filesystem::path resolvedTarget = resolved(target, unresolved);
    for (const char* suffix : std::array{"", "-wal", "-shm", "-journal"}) {
        std::filesystem::path companion = database;
        companion += suffix;
        std::error_code notThere;
        if (std::filesystem::equivalent(target, companion, notThere)) {
            return true;
        }
        std::error_code companionUnresolved;
        const std::filesystem::path resolvedCompanion = resolved(companion, companionUnresolved);
        if (!unresolved && !companionUnresolved && resolvedTarget == resolvedCompanion) {
            return true;
        }
    }
    return false;
}

} // namespace belbin
