// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journal/Crypto.h"
#include "journal/SignedMessage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace journal {

// The kinds of test the journal keeps, as its column kind holds them.
inline const QString SelfKind = QStringLiteral("self");
inline const QString ObserverKind = QStringLiteral("observer");

// Values bound to a statement's :name placeholders, each by its name.
using NamedValues = std::vector<std::pair<QString, QVariant>>;

// The steps of a test as the station hands them over, stamped on the calling thread, still in the clear.
struct BeginStep {
    QString testId;
    QString station;
    QString programVersion;
    QString startedAt;
    QString dateText;
    QString startText;
    QByteArray code;
    QByteArray surname;
    // An observer's assessment names the person assessed; a self test leaves both as they are.
    QString kind = SelfKind;
    QByteArray subjectCode{};
};

struct TopicStep {
    QString testId;
    int topic = 0;
    QString answeredAt;
    QByteArray answers;
};

struct FinishStep {
    QString testId;
    QString endText;
    QString finishedAt;
    int durationSeconds = 0;
    QByteArray totals;
};

// The values of the journal's rows a step writes, its personal ones sealed. Each field is named after its
// column (columnsOf below), and is bound to its statement and kept in the outbox by that name alone, so a
// value can never land in its neighbour's column.
struct BegunRow {
    QString testId;
    QString station;
    QString programVersion;
    QString dateText;
    QString startText;
    QString startedAt;
    QByteArray sealedKey;
    QByteArray code;
    QByteArray surname;
    QString kind = SelfKind;
    QByteArray subjectCode; // sealed; empty for a self test
    // Who signed the step, its number in the station's sequence and the signature.
    QString stationId;
    qint64 sequence = 0;
    QByteArray signature;
};

struct TopicRow {
    QString testId;
    int topic = 0;
    QString answeredAt;
    QByteArray answers;
    qint64 sequence = 0;
    QByteArray signature;
};

struct FinishedRow {
    QString endText;
    QString finishedAt;
    int durationSeconds = 0;
    QByteArray totals;
    QString testId;
    qint64 sequence = 0;
    QByteArray signature;
};

template <typename Row, typename Value> struct Column {
    const char* name;
    Value Row::*field;
};

template <typename Row, typename Value> constexpr Column<Row, Value> column(const char* name, Value Row::*field) {
    return {name, field};
}

// The columns of each row a station signs (stepMessage), in the order it signs them. The order is also that of
// the values an outbox of the first version kept, by position, for the same step.
constexpr auto columnsOf(const BegunRow*) {
    return std::tuple{column("id", &BegunRow::testId),
                      column("station", &BegunRow::station),
                      column("program_version", &BegunRow::programVersion),
                      column("date_text", &BegunRow::dateText),
                      column("start_text", &BegunRow::startText),
                      column("started_at", &BegunRow::startedAt),
                      column("sealed_key", &BegunRow::sealedKey),
                      column("code", &BegunRow::code),
                      column("surname", &BegunRow::surname)};
}

constexpr auto columnsOf(const TopicRow*) {
    return std::tuple{column("test_id", &TopicRow::testId), column("topic", &TopicRow::topic),
                      column("answered_at", &TopicRow::answeredAt), column("answers", &TopicRow::answers)};
}

constexpr auto columnsOf(const FinishedRow*) {
    return std::tuple{column("end_text", &FinishedRow::endText), column("finished_at", &FinishedRow::finishedAt),
                      column("duration_s", &FinishedRow::durationSeconds), column("totals", &FinishedRow::totals),
                      column("id", &FinishedRow::testId)};
}

// The columns of an observer's assessment, signed only in one, after columnsOf: a self test is signed as it was
// before observers were kept, so that the steps signed then still hold. A self test that holds either value
// differently is signed with them, and so fails its signature.
constexpr auto perspectiveColumnsOf(const BegunRow*) {
    return std::tuple{column("kind", &BegunRow::kind), column("subject_code", &BegunRow::subjectCode)};
}

constexpr auto perspectiveColumnsOf(const void*) {
    return std::tuple{};
}

// Whether a test's beginning holds an observer's values (a sealed value is never empty, whichever way it was kept).
inline bool holdsPerspective(const QString& kind, const QByteArray& subjectCode) {
    return kind != SelfKind || !subjectCode.isEmpty();
}

// The columns that prove a step: its station (on the test's row), its sequence number and its signature.
constexpr auto proofColumnsOf(const BegunRow*) {
    return std::tuple{column("station_id", &BegunRow::stationId), column("begin_sequence", &BegunRow::sequence),
                      column("begin_signature", &BegunRow::signature)};
}

constexpr auto proofColumnsOf(const TopicRow*) {
    return std::tuple{column("station_sequence", &TopicRow::sequence), column("signature", &TopicRow::signature)};
}

constexpr auto proofColumnsOf(const FinishedRow*) {
    return std::tuple{column("finish_sequence", &FinishedRow::sequence),
                      column("finish_signature", &FinishedRow::signature)};
}

// Every column a step writes: those signed, then those that prove it.
template <typename Row> constexpr auto storedColumnsOf() {
    return std::tuple_cat(columnsOf(static_cast<const Row*>(nullptr)),
                          perspectiveColumnsOf(static_cast<const Row*>(nullptr)),
                          proofColumnsOf(static_cast<const Row*>(nullptr)));
}

template <typename Columns> QStringList namesOf(const Columns& columns) {
    QStringList names;
    std::apply([&](const auto&... column) { (names.append(QLatin1String(column.name)), ...); }, columns);
    return names;
}

// The names of every column a step of this row writes, in order: for its statement and the server's rights.
template <typename Row> QStringList storedColumnNames() {
    return namesOf(storedColumnsOf<Row>());
}

// The names of the columns a station signs, in order: for a reader that recomputes what it signed. Those of an
// observer's assessment follow them in one (perspectiveColumnNames).
template <typename Row> QStringList signedColumnNames() {
    return namesOf(columnsOf(static_cast<const Row*>(nullptr)));
}

inline QStringList perspectiveColumnNames() {
    return namesOf(perspectiveColumnsOf(static_cast<const BegunRow*>(nullptr)));
}

// A value as a statement binds it: a sequence number not taken (an outbox of before kept the step unnumbered) and a
// signature not made are NULL.
template <typename Value> QVariant boundValue(const Value& value) {
    if constexpr (std::is_same_v<Value, qint64>) {
        return value > 0 ? QVariant(value) : QVariant();
    } else {
        return QVariant(value);
    }
}

// The row's values by their columns' names (":id" for the column id), for a statement or the outbox.
template <typename Row> NamedValues namedValues(const Row& row) {
    NamedValues values;
    std::apply(
        [&](const auto&... columns) {
            (values.emplace_back(QLatin1Char(':') + QLatin1String(columns.name), boundValue(row.*columns.field)), ...);
        },
        storedColumnsOf<Row>());
    return values;
}

// The row's signed values by their columns' names, as stepMessage takes them.
template <typename Row> MessageValues signedValues(const Row& row) {
    MessageValues values;
    const auto append = [&](const auto&... columns) {
        (values.emplace_back(QLatin1String(columns.name), row.*columns.field), ...);
    };
    std::apply(append, columnsOf(static_cast<const Row*>(nullptr)));
    if constexpr (std::is_same_v<Row, BegunRow>) {
        if (holdsPerspective(row.kind, row.subjectCode)) {
            std::apply(append, perspectiveColumnsOf(&row));
        }
    }
    return values;
}

// One step of a test as a station sends it to the journal, its personal values already sealed: 0 the
// test begun, 1..7 a topic answered, 8 the test finished. Written twice it leaves what it left once, so a
// step sent again after a lost confirmation does no harm.
struct SealedStep {
    static constexpr int Begun = 0;
    static constexpr int Finished = 8;

    std::variant<BegunRow, TopicRow, FinishedRow> row;

    const QString& testId() const;
    int step() const;
    NamedValues values() const;
    qint64 sequence() const;
    const QByteArray& signature() const;
    // What the station signs for this step (stepMessage), numbered sequence and chained to the test's previous step.
    SignedMessage message(const QByteArray& journalId, const QString& stationId, qint64 sequence,
                          const QByteArray& previousStepHash) const;
    // Numbers and signs the step; returns the hash its test's next step chains to.
    QByteArray sign(const QByteArray& journalId, const QString& stationId, qint64 sequence,
                    const QByteArray& previousStepHash, const SecretBytes& signingKey);
};

// Each personal value is sealed with the test's key, bound to its place: the journal (journalId of its key), the
// test, the step and the column.
SealedStep sealBegun(const BeginStep& step, const SecretBytes& testKey, const QByteArray& journalKey);
SealedStep sealTopic(const TopicStep& step, const SecretBytes& testKey, const QByteArray& journalKey);
SealedStep sealFinished(const FinishStep& step, const SecretBytes& testKey, const QByteArray& journalKey);

} // namespace journal
