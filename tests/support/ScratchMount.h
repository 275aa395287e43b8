// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small file system of its own for the journal's tests, mounted as root; tests that need one are skipped
// where mounting is not permitted. As root a file's mode does not stop writing; a file system mounted
// read-only does.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <unistd.h>

namespace journal::testing {

class ScratchMount {
public:
    explicit ScratchMount(const QString& size) {
        if (geteuid() != 0 || !dir_.isValid()) {
            return;
        }
        mounted_ = QProcess::execute(QStringLiteral("mount"),
                                     {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                      QStringLiteral("size=") + size, QStringLiteral("tmpfs"), dir_.path()}) == 0;
    }
    ~ScratchMount() {
        if (mounted_) {
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), dir_.path()});
        }
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool mounted() const { return mounted_; }
    QString path(const QString& name) const { return dir_.filePath(name); }
    bool remount(const QString& mode) {
        return QProcess::execute(QStringLiteral("mount"),
                                 {QStringLiteral("-o"), QStringLiteral("remount,") + mode, dir_.path()}) == 0;
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

} // namespace journal::testing
