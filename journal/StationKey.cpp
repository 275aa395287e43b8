// SPDX-License-Identifier: GPL-3.0-or-later
#include "journal/StationKey.h"

#include "common/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace journal {

namespace {

// Loads a station's signing keys from a file, or makes and saves them when nothing is at the path.
// The result comes either from made, with keys and an id, or from failed, with no keys and a
// Russian text saying why. New keys are handed out only after the file with the secret key was
// committed, so a key that was not kept signs nothing.
QString shown(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

StationKey failed(const QString& problem) {
    return {std::nullopt, QString(), problem};
}

StationKey made(SigningKeys keys) {
    // Taken before keys is moved into the result, since a moved-from public key may be empty.
    const QString id = stationIdOf(keys.publicKey);
    return {std::move(keys), id, QString()};
}

StationKey makeAt(const QString& path) {
    SigningKeys keys = makeSigningKeys();
    belbin::PrivateReplacement file(path);
    // The order matters: the file is opened inside the folder made just before it, and a failed
    // step stops the ones after it. The comma runs write for its effect and leaves the outcome to
    // commit.
    if (!belbin::makePrivateFolders(QFileInfo(path).absolutePath()) || !file.open() ||
        (file.device().write(reinterpret_cast<const char*>(keys.secretKey.data()),
                             static_cast<qint64>(keys.secretKey.size())),
         !file.commit())) {
        return failed(QStringLiteral("не удается сохранить ключ станции в файл %1 (%2): станция не подписывает "
                                     "записи и ничего не пишет в журнал; проверьте права на папку")
                          .arg(shown(path), file.errorString()));
    }
    return made(std::move(keys));
}

} // namespace

QString stationKeyPathBeside(const QString& outboxPath) {
    const QFileInfo outbox(outboxPath);
    // Only the last suffix is replaced: /data/main.outbox.db gives /data/main.outbox.signing-key.
    return outbox.dir().filePath(outbox.completeBaseName() + QStringLiteral(".signing-key"));
}

StationKey loadOrMakeStationKey(const QString& path) {
    const QFileInfo info(path);
    // For a link, exists() asks about its target, so a dangling link looks absent. Checking
    // isSymLink as well sends it to the open below, which fails, rather than making a new key over
    // it.
    if (!info.exists() && !info.isSymLink()) {
        return makeAt(path);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return failed(QStringLiteral("не удается прочитать ключ станции из файла %1 (%2): станция не подписывает "
                                     "записи и ничего не пишет в журнал; проверьте права на файл")
                          .arg(shown(path), file.errorString()));
    }
    // One byte more than a key needs is asked for, so a file that is too long does not get cut to
    // a key of the right length.
    std::optional<SigningKeys> keys = signingKeysOf(file.read(SigningSecretKeyBytes + 1));
    if (!keys) {
        return failed(QStringLiteral("файл ключа станции %1 поврежден: станция не подписывает записи и ничего не "
                                     "пишет в журнал; восстановите файл из резервной копии или удалите его, чтобы "
                                     "станция создала новый ключ, и попросите проводящего подтвердить станцию заново")
                          .arg(shown(path)));
    }
    return made(std::move(*keys));
}

} // namespace journal
