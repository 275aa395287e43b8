// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/FileDelivery.h"

#include "journal/JournalDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <sys/stat.h>

namespace journal {

namespace {

// Less than this free on the journal's disk, a failed write is put down to a full disk.
constexpr qint64 LowDiskSpace = 256 * 1024;

} // namespace

FileDelivery::FileDelivery(QString location, JournalKeyPin& keyPin, std::function<void(const QString&)> fileChanged)
    : StepDelivery(keyPin), location_(std::move(location)), fileChanged_(std::move(fileChanged)),
      foundAtStart_(QFileInfo(location_).isFile()) {}

FileDelivery::~FileDelivery() = default;

std::optional<FileDelivery::FileIdentity> FileDelivery::identityOf(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || (status.st_mode & S_IFMT) != S_IFREG) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

RefusedTests FileDelivery::deliver(const std::vector<SealedStep>& steps) {
    JournalConnection& journal = connection();
    RefusedTests gone;
    journal.inTransaction([&] { gone = writeSteps(journal, steps); });
    committed();
    if (!log_) {
        log_ = identityOf(logPath());
    }
    return gone;
}

QByteArray FileDelivery::publicKey() {
    connection();
    return publicKey_;
}

JournalConnection& FileDelivery::connection() {
    if (connection_ && changedUnderneath()) {
        disconnect();
    }
    if (!connection_) {
        if (!QFileInfo(location_).isFile()) {
            throw JournalError(JournalError::Kind::NoJournal, QString());
        }
        std::unique_ptr<JournalConnection> opened = JournalConnection::openExisting(location_);
        admitKeyOf(*opened);
        connection_ = std::move(opened);
        opened_ = identityOf(location_);
        log_ = identityOf(logPath());
    }
    return *connection_;
}

// Whether the file at the location is no longer the one the connection has open, or its log was removed or
// replaced (the connection would go on writing into a log nobody will find).
bool FileDelivery::changedUnderneath() {
    const std::optional<FileIdentity> now = identityOf(location_);
    if (now != opened_) {
        changed(now ? QStringLiteral("файл журнала заменен другим файлом") : explainedAbsence());
        return true;
    }
    if (log_ && identityOf(logPath()) != log_) {
        changed(QStringLiteral("файл «%1» рядом с журналом удален или заменен другой программой")
                    .arg(QFileInfo(logPath()).fileName()));
        return true;
    }
    return false;
}

void FileDelivery::changed(const QString& what) {
    if (changeReported_) {
        return;
    }
    changeReported_ = true;
    fileChanged_(what);
}

QString FileDelivery::logPath() const {
    return location_ + QStringLiteral("-wal");
}

// Folds the log into the file the connection has open, wherever that file is now. A fold that cannot be
// done now (a reader holds an old snapshot) is done at the next end of a test or at close.
void FileDelivery::foldLog(LogFolding folding) {
    if (!connection_) {
        return;
    }
    try {
        static_cast<void>(connection_->dialect().foldLog(*connection_, folding));
    } catch (const JournalError&) {
    }
}

void FileDelivery::disconnect() {
    foldLog(LogFolding::Truncate);
    connection_.reset();
    forgetConnection();
    log_.reset();
}

void FileDelivery::testEnded() {
    foldLog(LogFolding::Full);
}

QString FileDelivery::explainedAbsence() const {
    if (QFileInfo(location_).isDir()) {
        return QStringLiteral("на месте файла журнала теперь папка");
    }
    if (!foundAtStart_) {
        return QStringLiteral("журнала нет по пути «%1»: создайте его (VELTJournal init) или укажите верный путь "
                              "в переменной VELT_JOURNAL или в настройках станции")
            .arg(QDir::toNativeSeparators(location_));
    }
    return QStringLiteral("файл журнала удален или перемещен");
}

// What the file and its disk say is more telling than SQLite's code, which for a full or read-only disk
// often names only the step that failed.
QString FileDelivery::explained(const JournalError& error) const {
    const QFileInfo file(location_);
    if (!file.isFile()) {
        return explainedAbsence();
    }
    if (error.kind() == JournalError::Kind::NewerVersion || error.kind() == JournalError::Kind::OlderVersion ||
        error.kind() == JournalError::Kind::NotAJournal || error.kind() == JournalError::Kind::KeyChanged) {
        return error.reason();
    }
    if (!file.isWritable() || QStorageInfo(file.absolutePath()).isReadOnly()) {
        return QStringLiteral("журнал доступен только для чтения");
    }
    if (QStorageInfo(file.absolutePath()).bytesAvailable() < LowDiskSpace) {
        return QStringLiteral("на диске нет места");
    }
    return error.reason();
}

JournalError FileDelivery::keyUnknown(const std::optional<JournalError>& failed) const {
    return failed.value_or(JournalError(JournalError::Kind::NoJournal, QString()));
}

QString FileDelivery::testGoneReason() const {
    if (changeReported_) {
        return QStringLiteral("файл журнала заменен другим, в котором этого теста нет, и тест дальше не "
                              "записывается; если результат нужен, проведите тест заново");
    }
    return StepDelivery::testGoneReason();
}

} // namespace journal
