#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

namespace journal {

// The version of the journal's tables this program writes. Older files are upgraded when opened; a file
// of a newer version is refused and left as it is.
inline constexpr int SchemaVersion = 3;

// One connection to a journal file, made, used and closed on one thread (a Qt SQL connection belongs to
// the thread that made it). Every failure is a JournalError.
class JournalConnection {
public:
    // Opens the journal at path, never creating one: checks that the file is a journal of a version this
    // program knows before anything is written, then upgrades an older one in one transaction.
    static std::unique_ptr<JournalConnection> openExisting(const QString& path);
    // Creates a journal at path with the current tables; fill runs in the same transaction, so a journal
    // is either complete or not there. Refuses when anything is at path already.
    static std::unique_ptr<JournalConnection> create(const QString& path,
                                                     const std::function<void(JournalConnection&)>& fill);

    ~JournalConnection();
    JournalConnection(const JournalConnection&) = delete;
    JournalConnection& operator=(const JournalConnection&) = delete;

    // Runs body between BEGIN IMMEDIATE and COMMIT; on any failure rolls back and rethrows.
    void inTransaction(const std::function<void()>& body);
    // Prepares, binds the values in order, executes; throws JournalError on failure.
    QSqlQuery run(const QString& sql, const QVariantList& values = {});
    int version();

private:
    explicit JournalConnection(const QString& path);
    void openFile(bool mayCreate);
    void setConnectionPragmas();
    int storedVersion();
    void upgrade();

    QString name_;
    QString path_;
    QSqlDatabase db_;
};

} // namespace journal
