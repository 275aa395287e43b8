// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every file this system writes is made beside its name and renamed into place, so that a failed write never
// leaves half a file. Only a name with nothing behind it, or a regular file, can take the new file: a folder
// refuses the rename, and a device or a pipe would be replaced by a plain file instead of receiving the bytes.

#include <filesystem>
#include <string_view>

namespace belbin {

// Empty when a file may be written at target (nothing there, or a regular file, through symbolic links);
// otherwise what is there instead, in Russian ("это папка").
std::string_view outputTargetRefusal(const std::filesystem::path& target);

// Whether target is one of the files of the SQLite database at database: that file under any name (through a
// symbolic or a hard link), or its -wal, -shm or -journal file, there already or not.
bool isDatabaseFile(const std::filesystem::path& target, const std::filesystem::path& database);

} // namespace belbin
