// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/PrivateFiles.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace belbin {

bool makePrivateFolders(const QString& folder) {
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(absolute).isDir()) {
        return true;
    }
    const QString parent = QFileInfo(absolute).absolutePath();
    if (parent != absolute && !makePrivateFolders(parent)) {
        return false;
    }
    errno = 0;
    // The umask may only take bits away from 0700; the mode is set again so that none is missing either.
    return (QDir().mkdir(absolute, OwnerFolder) || QFileInfo(absolute).isDir()) &&
           QFile::setPermissions(absolute, OwnerFolder);
}

bool createPrivateFile(const QString& path) {
    QFile file(path);
    errno = 0;
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerFile) && file.setPermissions(OwnerFile);
}

PrivateReplacement::PrivateReplacement(QString path)
    : path_(std::move(path)),
      file_(QFileInfo(path_).absoluteDir().filePath(QFileInfo(path_).fileName() + QStringLiteral(".XXXXXX"))) {}

bool PrivateReplacement::open() {
    errno = 0;
    // A temporary file is made 0600 with O_EXCL: a new name, never an existing file or link.
    if (!file_.open() || !file_.setPermissions(OwnerFile)) {
        return failed();
    }
    return true;
}

bool PrivateReplacement::writeFailed() {
    // A write that failed on the way left its error, and errno its cause.
    return file_.error() != QFileDevice::NoError && !failed();
}

bool PrivateReplacement::commit() {
    if (writeFailed()) {
        return false;
    }
    errno = 0;
    // Qt keeps a write error of the buffered bytes until the flush: a full disk is found here.
    if (!file_.flush()) {
        return failed();
    }
    file_.close();
    std::error_code renamed;
    // rename(2) replaces the directory entry itself: a symbolic link at path goes, and its target is left alone.
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(file_.fileName()).toStdString()),
                            std::filesystem::path(QFile::encodeName(path_).toStdString()), renamed);
    if (renamed) {
        errorNumber_ = renamed.value();
        errorString_ = QString::fromLocal8Bit(renamed.message());
        return false;
    }
    file_.setAutoRemove(false);
    return true;
}

bool PrivateReplacement::failed() {
    errorNumber_ = errno;
    errorString_ = file_.errorString();
    return false;
}

} // namespace belbin
