// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "journal/Crypto.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <tuple>
#include <utility>
#include <variant>
#include <vector>

namespace journal {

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
};

struct TopicRow {
    QString testId;
    int topic = 0;
    QString answeredAt;
    QByteArray answers;
};

struct FinishedRow {
    QString endText;
    QString finishedAt;
    int durationSeconds = 0;
    QByteArray totals;
    QString testId;
};

template <typename Row, typename Value> struct Column {
    const char* name;
    Value Row::*field;
};

template <typename Row, typename Value> constexpr Column<Row, Value> column(const char* name, Value Row::*field) {
    return {name, field};
}

// The columns of each row. The order is that of the values an outbox of the first version kept, by
// position, for the same step; it means nothing else.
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

// The row's values by their columns' names (":id" for the column id), for a statement or the outbox.
template <typename Row> NamedValues namedValues(const Row& row) {
    NamedValues values;
    std::apply(
        [&](const auto&... columns) {
            (values.emplace_back(QLatin1Char(':') + QLatin1String(columns.name), QVariant(row.*columns.field)), ...);
        },
        columnsOf(static_cast<const Row*>(nullptr)));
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
};

SealedStep sealBegun(const BeginStep& step, const SecretBytes& testKey, const QByteArray& journalKey);
SealedStep sealTopic(const TopicStep& step, const SecretBytes& testKey);
SealedStep sealFinished(const FinishStep& step, const SecretBytes& testKey);

} // namespace journal
