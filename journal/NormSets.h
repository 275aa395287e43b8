// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The conductor's norm sets, frozen in the journal under names of their own: how the percentile ranks of a group
// were made (its period, team and station, its size, the cut points of the bands) in the clear, so that a list
// opens nothing, and the ranks themselves sealed. Each set gets a random key sealed to the journal's public key, as
// a test does, and its team and ranks are encrypted with that key: only the passphrase's secret key opens them.
// The ranks are bytes here; what they hold is the conductor's (conductor/core/NormSetBytes.h). At most one set is
// the default of its kind, the one reports read profiles of that kind against: self tests and observers'
// assessments each have norms of their own. Every failure of the journal is a JournalError.

#include "content/Questionnaire.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace journal {

class JournalReader;

// The tests a set was made of, all of one kind; empty values choose every test of it.
struct NormSetOrigin {
    std::optional<QDate> from;
    std::optional<QDate> to;
    QString team;
    QString station;
    questionnaire::Perspective kind = questionnaire::Perspective::Self;

    friend bool operator==(const NormSetOrigin&, const NormSetOrigin&) = default;
};

// A set as a list shows it.
struct NormSetEntry {
    QString name;
    QDateTime createdAt;
    NormSetOrigin origin;
    // How many tests the group had; 0 for ranks brought from a file.
    int groupSize = 0;
    int upperCut = 70;
    int lowerCut = 30;
    bool isDefault = false;
};

struct StoredNormSet {
    NormSetEntry entry;
    QByteArray ranks; // opened
};

class NormSets {
public:
    enum class Creation { Created, NameTaken };
    // Keeps a new set under entry's name (its createdAt and isDefault are the journal's: now, and whether it is the
    // first set of its kind); NameTaken, and nothing written, when a set of that name is there.
    static Creation create(JournalReader& reader, const NormSetEntry& entry, const QByteArray& ranks);
    // By name; none for a journal older than the norm sets.
    static std::vector<NormSetEntry> list(JournalReader& reader);
    // Makes the named set the default of its kind and no other set of that kind; false, and nothing changed, when there
    // is no such set.
    static bool makeDefault(JournalReader& reader, const QString& name);
    // False when there is no such set. Deleting the default leaves no default.
    static bool remove(JournalReader& reader, const QString& name);
    // The named set, opened; nothing when there is none. A set that does not open is a JournalError (NotAJournal).
    static std::optional<StoredNormSet> read(JournalReader& reader, const QString& name);
    // The default set of the kind, opened; nothing when no set of that kind is the default.
    static std::optional<StoredNormSet> readDefault(JournalReader& reader, questionnaire::Perspective kind);

private:
    static std::optional<StoredNormSet> readWhere(JournalReader& reader, const QString& where,
                                                  const QVariantList& values);
};

} // namespace journal
