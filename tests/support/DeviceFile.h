// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A character device for the tests of what is refused as an output. Root (as CI runs) gets a null device of the
// test's own in its folder, so that a writer that fails the test replaces that node and never the system's
// /dev/null; anyone else gets /dev/null itself, which they cannot replace.

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace testing_files {

inline QString characterDevice(const QString& folder) {
    const QString own = folder + QStringLiteral("/null-device");
    constexpr unsigned NullMajor = 1;
    constexpr unsigned NullMinor = 3;
    if (mknod(QFile::encodeName(own).constData(), S_IFCHR | 0666, makedev(NullMajor, NullMinor)) == 0) {
        return own;
    }
    return QStringLiteral("/dev/null");
}

} // namespace testing_files
