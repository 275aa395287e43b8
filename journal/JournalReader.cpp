#include "JournalReader.h"

#include "JournalDatabase.h"
#include "JournalError.h"
#include "JournalKeys.h"

#include <QSqlQuery>

namespace journal {

namespace {

JournalError damagedTest(const QString& id) {
    return JournalError(JournalError::Kind::NotAJournal, QStringLiteral("запись теста %1 повреждена").arg(id));
}

QString openText(const QByteArray& sealed, const SecretBytes& key, const QString& id) {
    QByteArray plain;
    if (!decryptValue(sealed, key, plain))
        throw damagedTest(id);
    return QString::fromUtf8(plain);
}

QDateTime parseMoment(const QVariant& value) {
    return value.isNull() ? QDateTime() : QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

const QString TestColumns =
    QStringLiteral("SELECT tests.id, station, program_version, date_text, start_text, end_text, started_at, "
                   "finished_at, duration_s, complete, sealed_key, code, surname, totals");

// The first moment of the day and of the next, as the stored texts begin: ISO dates sort as texts.
QString dayStart(const QDate& date) {
    return date.toString(Qt::ISODate);
}

} // namespace

JournalReader::JournalReader(std::unique_ptr<JournalConnection> connection, QByteArray publicKey, SecretBytes secretKey)
    : connection_(std::move(connection)), publicKey_(std::move(publicKey)), secretKey_(std::move(secretKey)) {}

JournalReader::~JournalReader() = default;

std::unique_ptr<JournalReader> JournalReader::open(const QString& path, const QByteArray& passphrase) {
    return open(path, [&] { return passphrase; });
}

std::unique_ptr<JournalReader> JournalReader::open(const QString& path, const std::function<QByteArray()>& passphrase) {
    std::unique_ptr<JournalConnection> connection = JournalConnection::openExisting(path);
    const StoredKeys keys = loadKeys(*connection);
    SecretBytes secretKey(1);
    QByteArray given = passphrase();
    const bool opened = openSecretKey(keys, given, secretKey);
    wipe(given);
    if (!opened)
        throw JournalError(JournalError::Kind::WrongPassphrase, QStringLiteral("неверный пароль журнала"));
    return std::unique_ptr<JournalReader>(
        new JournalReader(std::move(connection), keys.publicKey, std::move(secretKey)));
}

int JournalReader::schemaVersion() {
    return connection_->version();
}

std::vector<StoredTest> JournalReader::tests(const TestFilter& filter, bool withTopics) {
    QStringList conditions;
    QVariantList values;
    if (filter.from) {
        conditions << QStringLiteral("started_at >= ?");
        values << dayStart(*filter.from);
    }
    if (filter.to) {
        conditions << QStringLiteral("started_at < ?");
        values << dayStart(filter.to->addDays(1));
    }
    const QString where = conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(" AND ");
    std::vector<StoredTest> found = select(where, values, withTopics);
    if (filter.code)
        std::erase_if(found, [&](const StoredTest& test) { return test.code != *filter.code; });
    return found;
}

std::optional<StoredTest> JournalReader::test(const QString& id) {
    std::vector<StoredTest> found = select(QStringLiteral(" WHERE tests.id = ?"), {id}, true);
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

std::vector<StoredTest> JournalReader::select(const QString& where, const QVariantList& values, bool withTopics) {
    // One pass over the tests, joined with their topics when asked for, so that each test's key is opened
    // once and no more than one test key is in memory at a time.
    const QString sql =
        withTopics ? TestColumns +
                         QStringLiteral(", p.topic, p.answered_at, p.answers FROM tests "
                                        "LEFT JOIN topics p ON p.test_id = tests.id") +
                         where + QStringLiteral(" ORDER BY started_at, tests.id, p.topic")
                   : TestColumns + QStringLiteral(" FROM tests") + where + QStringLiteral(" ORDER BY started_at, id");
    std::vector<StoredTest> tests;
    QSqlQuery query = connection_->run(sql, values);
    SecretBytes key(TestKeyBytes);
    while (query.next()) {
        const QString id = query.value(0).toString();
        if (tests.empty() || tests.back().id != id)
            tests.push_back(readTest(query, key));
        if (withTopics && !query.value(14).isNull())
            tests.back().topics.push_back(readTopic(query, 14, key, id));
    }
    return tests;
}

StoredTest JournalReader::readTest(const QSqlQuery& query, SecretBytes& key) {
    StoredTest test;
    test.id = query.value(0).toString();
    test.station = query.value(1).toString();
    test.programVersion = query.value(2).toString();
    test.dateText = query.value(3).toString();
    test.startText = query.value(4).toString();
    test.endText = query.value(5).toString();
    test.startedAt = parseMoment(query.value(6));
    test.finishedAt = parseMoment(query.value(7));
    if (!query.value(8).isNull())
        test.durationSeconds = query.value(8).toInt();
    test.complete = query.value(9).toInt() == 1;
    if (!openTestKey(query.value(10).toByteArray(), publicKey_, secretKey_, key))
        throw damagedTest(test.id);
    test.code = openText(query.value(11).toByteArray(), key, test.id);
    if (!query.value(12).isNull())
        test.surname = openText(query.value(12).toByteArray(), key, test.id);
    if (!query.value(13).isNull()) {
        QByteArray plain;
        belbin::RoleScores totals{};
        if (!decryptValue(query.value(13).toByteArray(), key, plain) || !decodeTotals(plain, totals))
            throw damagedTest(test.id);
        test.totals = totals;
    }
    return test;
}

StoredTopic JournalReader::readTopic(const QSqlQuery& query, int column, const SecretBytes& key, const QString& id) {
    StoredTopic topic;
    topic.topic = query.value(column).toInt();
    topic.answeredAt = parseMoment(query.value(column + 1));
    QByteArray plain;
    if (!decryptValue(query.value(column + 2).toByteArray(), key, plain) ||
        !decodeAnswers(plain, topic.points, topic.struck))
        throw damagedTest(id);
    return topic;
}

} // namespace journal
