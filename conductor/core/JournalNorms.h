// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The norm sets of a journal as the command line and the window use them: a set made of the journal's tests, one
// brought from a file of ranks, and the default set that reports and exports read profiles against. A set's ranks
// are kept in the journal as bytes (journal/NormSets.h): a CBOR array of the cut points, the group's size, the ranks
// of each role and, for a set made of tests, the group's distributions, so that the sealed bytes alone rebuild it.

#include "analysis/PercentileNorms.h"
#include "journal/JournalReader.h"
#include "journal/NormSets.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace conductor {

QByteArray normSetBytes(const belbin::analysis::NormSet& norms);
// Nothing when the bytes are no norm set's.
std::optional<belbin::analysis::NormSet> normSetOfBytes(const QByteArray& bytes);

// A set read from the journal: how it was made, and its ranks.
struct NamedNorms {
    journal::NormSetEntry entry;
    belbin::analysis::NormSet norms;
};

// The default set of a kind of test, or nothing when the journal has none: a self test's profile is read against
// the self tests' norms, an observer's assessment against the observers'. A set that does not open is a
// JournalError.
std::optional<NamedNorms> defaultNorms(journal::JournalReader& reader, questionnaire::Perspective kind);

// The default set of each kind, for what reads tests of both kinds (an export).
struct DefaultNorms {
    std::optional<NamedNorms> self;
    std::optional<NamedNorms> observer;
    // The ranks a test of this kind is read against; none when its kind has no default set.
    const belbin::analysis::NormSet* of(questionnaire::Perspective kind) const;
};
DefaultNorms defaultNormsOfEachKind(journal::JournalReader& reader);
// The named set, or nothing when the journal has no set of that name.
std::optional<NamedNorms> namedNorms(journal::JournalReader& reader, const QString& name);

// "«Весна 2026», 120 тестов, 2026-03-01 — 2026-05-31": how a report names the set it read against.
QString normsDescription(const journal::NormSetEntry& entry);
// "Нормы «Весна», 30 тестов, все даты:" and a line a role, "Исполнитель: 12, PR 80, предпочитаемая".
QString standingsText(const belbin::analysis::ProfileReading& reading, const journal::NormSetEntry& entry);
// "2026-03-01 — 2026-05-31", "с 2026-03-01", "по 2026-05-31" or "все даты".
QString periodText(const journal::NormSetOrigin& origin);

// The tests of the journal a set is made of: those of the origin's kind, dates, team and station. A self test
// stands for its code (the group takes each code once); an observer's assessment stands for itself, since an
// observer may be anonymous and one person is assessed by several: each assessment counts.
std::vector<belbin::analysis::NormTest> normTestsOf(journal::JournalReader& reader,
                                                    const journal::NormSetOrigin& origin);

enum class NormsCreation { Created, NameTaken };
using NormsMaking = std::variant<NormsCreation, belbin::analysis::TooFewNormTests>;

// Makes a set of the origin's tests (each code once, with its latest complete verified test; for observers' norms
// each complete verified assessment) and keeps it under name; the first set of its kind becomes that kind's
// default.
NormsMaking createNormsFromTests(journal::JournalReader& reader, const QString& name,
                                 const journal::NormSetOrigin& origin, belbin::analysis::BandCuts cuts);
// Keeps ranks brought from a file under name, as norms of that kind of test.
NormsCreation createNormsFromRanks(journal::JournalReader& reader, const QString& name,
                                   const belbin::analysis::RolePercentiles& ranks, belbin::analysis::BandCuts cuts,
                                   questionnaire::Perspective kind);

} // namespace conductor
