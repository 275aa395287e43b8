// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/core/JournalNorms.h"

#include "conductor/core/CountTexts.h"

#include <QCborArray>
#include <QCborValue>

namespace conductor {

namespace {

using namespace belbin::analysis;

// Makes norm sets, keeps them in the journal and reads them back as named sets. Both creators
// build an entry with entryOf and store it through keep, which seals the set as the CBOR bytes of
// normSetBytes. Reading goes the other way: defaultNorms and namedNorms fetch a stored set, and
// opened decodes it with normSetOfBytes. tableArray and readTable are a pair, so a change to the
// layout written by one must be made in the other. The text functions describe a set from its
// entry, without its ranks.
template <typename Table> QCborArray tableArray(const Table& table) {
    QCborArray rows;
    for (const auto& row : table) {
        QCborArray values;
        for (const int value : row) {
            values.append(value);
        }
        rows.append(values);
    }
    return rows;
}

// The table passed in sets the expected shape: the count of rows and the length of each must match
// exactly. On false the table may already be partly overwritten, so callers drop it.
template <typename Table> bool readTable(const QCborValue& value, Table& table) {
    const QCborArray rows = value.toArray();
    if (!value.isArray() || rows.size() != static_cast<qsizetype>(table.size())) {
        return false;
    }
    for (std::size_t r = 0; r < table.size(); ++r) {
        const QCborArray values = rows.at(static_cast<qsizetype>(r)).toArray();
        if (values.size() != static_cast<qsizetype>(table[r].size())) {
            return false;
        }
        for (std::size_t i = 0; i < table[r].size(); ++i) {
            const QCborValue item = values.at(static_cast<qsizetype>(i));
            // The upper bound keeps the cast to int below exact: 1 000 000 000 is accepted, one
            // more is refused. A number stored as floating point is refused too, even a whole one.
            if (!item.isInteger() || item.toInteger() < 0 || item.toInteger() > 1'000'000'000) {
                return false;
            }
            table[r][i] = static_cast<int>(item.toInteger());
        }
    }
    return true;
}

// Equal cuts pass, as do 0 and 100 themselves: 20 and 80 are valid, 80 as the lower and 20 as the
// upper are not.
bool validCuts(BandCuts cuts) {
    return 0 <= cuts.lower && cuts.lower <= cuts.upper && cuts.upper <= 100;
}

journal::NormSetEntry entryOf(const QString& name, const journal::NormSetOrigin& origin, const NormSet& norms) {
    journal::NormSetEntry entry;
    entry.name = name;
    entry.origin = origin;
    entry.groupSize = norms.groupSize();
    entry.upperCut = norms.cuts.upper;
    entry.lowerCut = norms.cuts.lower;
    return entry;
}

// Any result of the journal other than Created is told to the caller as NameTaken.
NormsCreation keep(journal::JournalReader& reader, const journal::NormSetEntry& entry, const NormSet& norms) {
    return journal::NormSets::create(reader, entry, normSetBytes(norms)) == journal::NormSets::Creation::Created
               ? NormsCreation::Created
               : NormsCreation::NameTaken;
}

} // namespace

QByteArray normSetBytes(const NormSet& norms) {
    // The upper cut goes before the lower, and normSetOfBytes reads them by position. Sets already
    // stored in a journal depend on this order.
    QCborArray set{norms.cuts.upper, norms.cuts.lower, tableArray(norms.ranks)};
    // A set without distributions still gets a fourth item, a null, so the reader can insist on
    // exactly four.
    set.append(norms.distributions ? QCborValue(tableArray(*norms.distributions)) : QCborValue(nullptr));
    return QCborValue(set).toCbor();
}

std::optional<NormSet> normSetOfBytes(const QByteArray& bytes) {
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    const QCborArray set = value.toArray();
    // toArray gives an empty array for a value of another type, so the checks can run in one
    // condition; the size is tested before at(0) and at(1) are looked at.
    if (error.error != QCborError::NoError || !value.isArray() || set.size() != 4 || !set.at(0).isInteger() ||
        !set.at(1).isInteger()) {
        return std::nullopt;
    }
    NormSet norms;
    norms.cuts = {static_cast<int>(set.at(0).toInteger()), static_cast<int>(set.at(1).toInteger())};
    if (!validCuts(norms.cuts) || !readTable(set.at(2), norms.ranks)) {
        return std::nullopt;
    }
    if (!set.at(3).isNull()) {
        // Read into a local table first, so that norms never holds distributions that were only
        // half read.
        RoleDistributions distributions{};
        if (!readTable(set.at(3), distributions)) {
            return std::nullopt;
        }
        norms.distributions = distributions;
    }
    return norms;
}

namespace {

// A set whose bytes are no norm set's was sealed by no program of ours.
std::optional<NamedNorms> opened(const std::optional<journal::StoredNormSet>& stored) {
    // A set that is absent is an ordinary answer and passes through as nothing; a set that is
    // there but does not decode throws, so a caller cannot take damage for absence.
    if (!stored) {
        return std::nullopt;
    }
    std::optional<NormSet> norms = normSetOfBytes(stored->ranks);
    if (!norms) {
        throw journal::JournalError(
            journal::JournalError::Kind::NotAJournal,
            QStringLiteral("набор норм «%1» поврежден: удалите его и создайте заново").arg(stored->entry.name));
    }
    return NamedNorms{stored->entry, *norms};
}

} // namespace

std::optional<NamedNorms> defaultNorms(journal::JournalReader& reader, questionnaire::Perspective kind) {
    return opened(journal::NormSets::readDefault(reader, kind));
}

const NormSet* DefaultNorms::of(questionnaire::Perspective kind) const {
    // The pointer returned leads into this object: it holds only while the DefaultNorms lives and
    // its sets are not replaced. Every kind but Observer gets the self tests' set.
    const std::optional<NamedNorms>& named = kind == questionnaire::Perspective::Observer ? observer : self;
    return named ? &named->norms : nullptr;
}

DefaultNorms defaultNormsOfEachKind(journal::JournalReader& reader) {
    return {defaultNorms(reader, questionnaire::Perspective::Self),
            defaultNorms(reader, questionnaire::Perspective::Observer)};
}

std::optional<NamedNorms> namedNorms(journal::JournalReader& reader, const QString& name) {
    return opened(journal::NormSets::read(reader, name));
}

QString periodText(const journal::NormSetOrigin& origin) {
    const auto day = [](const QDate& date) { return date.toString(Qt::ISODate); };
    if (origin.from && origin.to) {
        return QStringLiteral("%1 — %2").arg(day(*origin.from), day(*origin.to));
    }
    if (origin.from) {
        return QStringLiteral("с %1").arg(day(*origin.from));
    }
    if (origin.to) {
        return QStringLiteral("по %1").arg(day(*origin.to));
    }
    return QStringLiteral("все даты");
}

QString normsDescription(const journal::NormSetEntry& entry) {
    // A group size of 0 means no tests to count, so the text says that the ranks came from a file.
    const QString size = entry.groupSize > 0 ? QString::fromStdString(countText(entry.groupSize, TestsNominative))
                                             : QStringLiteral("ранги из файла");
    // The three values go into one arg call: a set whose name contains "%2" keeps it as typed,
    // where chained calls would replace it with the size.
    return QStringLiteral("«%1», %2, %3").arg(entry.name, size, periodText(entry.origin));
}

QString standingsText(const ProfileReading& reading, const journal::NormSetEntry& entry) {
    QStringList lines{QStringLiteral("Нормы %1:").arg(normsDescription(entry))};
    for (const RoleReading& role : reading.roles) {
        lines << QStringLiteral("%1: %2, PR %3, %4")
                     .arg(QString::fromUtf8(questionnaire::roleName(role.role)))
                     .arg(role.total)
                     .arg(role.percentileRank)
                     .arg(QString::fromUtf8(questionnaire::bandName(role.band)));
    }
    return lines.join(QLatin1Char('\n'));
}

std::vector<NormTest> normTestsOf(journal::JournalReader& reader, const journal::NormSetOrigin& origin) {
    // The list's reading opens the tests on the machine's cores, their teams with them; the test's date at the
    // station is its start's, as the reader's date filter takes it.
    const auto chosen = [&origin](const journal::ListedTest& listed) {
        const QDate day = listed.test.startedAt.date();
        // Both end dates belong to the period: from 2026-03-01 to 2026-03-01 takes that one day. A
        // date that is not set, an empty team or an empty station limits nothing.
        return listed.test.kind == origin.kind && (!origin.from || day >= *origin.from) &&
               (!origin.to || day <= *origin.to) && (origin.team.isEmpty() || listed.team == origin.team) &&
               (origin.station.isEmpty() || listed.test.station == origin.station);
    };
    std::vector<NormTest> tests;
    std::vector<QString> ids; // of tests, one for each
    reader.listTests(
        [&](std::vector<journal::ListedTest>& batch) {
            for (const journal::ListedTest& listed : batch) {
                if (chosen(listed)) {
                    const journal::StoredTest& test = listed.test;
                    const QString& standsFor = test.kind == questionnaire::Perspective::Self ? test.code : test.id;
                    // Incomplete and unverified tests are passed on with their flags, not dropped
                    // here. Missing totals become zeros, so the flags must be looked at before the
                    // totals.
                    tests.push_back({standsFor.toStdString(), test.startedAt.toMSecsSinceEpoch(), test.complete,
                                     test.verified(), test.totals.value_or(questionnaire::RoleScores{})});
                    // Pushed together with the test, so ids[i] always names tests[i]. The id is
                    // kept apart because a self test's entry carries its code, while the problems
                    // below are looked up by test id.
                    ids.push_back(test.id);
                }
            }
        },
        // A test failed afterwards counts for no norms, whatever else it holds.
        [&](const QHash<QString, QString>& problems) {
            for (std::size_t i = 0; i < ids.size(); ++i) {
                if (problems.contains(ids[i])) {
                    tests[i].verified = false;
                }
            }
        });
    return tests;
}

NormsMaking createNormsFromTests(journal::JournalReader& reader, const QString& name,
                                 const journal::NormSetOrigin& origin, BandCuts cuts) {
    const NormSetResult made = normSetFromTests(normTestsOf(reader, origin), cuts);
    if (const auto* tooFew = std::get_if<TooFewNormTests>(&made)) {
        // Returned before keep is reached, so a group that is too small leaves nothing in the
        // journal and the name stays unused.
        return *tooFew;
    }
    const NormSet& norms = std::get<NormSet>(made);
    return keep(reader, entryOf(name, origin, norms), norms);
}

NormsCreation createNormsFromRanks(journal::JournalReader& reader, const QString& name, const RolePercentiles& ranks,
                                   BandCuts cuts, questionnaire::Perspective kind) {
    const NormSet norms = normSetOfRanks(ranks, cuts);
    journal::NormSetOrigin origin;
    // Only the kind is known for ranks from a file; the rest of the origin keeps its defaults.
    origin.kind = kind;
    return keep(reader, entryOf(name, origin, norms), norms);
}

} // namespace conductor
