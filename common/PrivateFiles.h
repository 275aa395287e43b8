// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The files that hold the subjects' results (the journal, the station's outbox, the exports, reports and chart
// pictures) are their owner's alone, whatever the umask of the program that makes them: files 0600, the folders
// made for them 0700. A file that replaces another is written in full to a new file beside it and renamed over
// it, so that a symbolic link planted under the name is replaced too, never written through.
//
//     PrivateReplacement file(path);
//     if (!file.open() || (file.device().write(bytes), !file.commit())) {
//         show(file.errorNumber(), file.errorString());
//     }

#include <QFile>
#include <QString>
#include <QTemporaryFile>

namespace belbin {

// The modes, named for Qt's calls.
inline constexpr QFile::Permissions OwnerFile = QFile::ReadOwner | QFile::WriteOwner;
inline constexpr QFile::Permissions OwnerFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Makes folder and the missing folders above it, each 0700; the folders already there stay as they are. False
// with errno set when one cannot be made.
bool makePrivateFolders(const QString& folder);

// Makes an empty file at path, 0600, only when nothing is there (not even a link); false with errno set otherwise.
// SQLite then opens it as it is and gives its -wal and -shm files the same mode.
bool createPrivateFile(const QString& path);

// A new file beside path, 0600, renamed over path by commit. Until then, and when anything fails, what is at path
// stays as it was and the new file is removed.
class PrivateReplacement {
public:
    explicit PrivateReplacement(QString path);

    bool open();
    QIODevice& device() { return file_; }
    // For a library that writes the new file by its name (it stays open here, and empty until written).
    QString newFileName() const { return file_.fileName(); }
    // Writes what is buffered, closes and renames over path; false when any write failed, so that the writers
    // through device() need not check each call.
    bool commit();

    // True when a write through device() failed, its cause then kept as commit's would be.
    bool writeFailed();

    // The C library's number of the call that failed (0 when none did) and Qt's text of it.
    int errorNumber() const { return errorNumber_; }
    QString errorString() const { return errorString_; }

private:
    bool failed();

    QString path_;
    QTemporaryFile file_;
    int errorNumber_ = 0;
    QString errorString_;
};

} // namespace belbin
