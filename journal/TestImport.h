// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Tests the conductor brings into a journal from a file, kept exactly as a station keeps its tests: their personal
// values sealed with a key of their own and bound to their places, every step numbered and signed, so that the
// reader verifies them as it verifies any station's. The station that signs them is the conductor itself, enrolled
// under the name "импорт" with the key pair the journal's secret key gives and approved by its own decision; its
// sequence numbers continue after the highest it used in the journal. Every failure is a JournalError.
//
//     const ImportCounts counts = TestImport::write(reader, tests); // counts.imported, counts.skipped

#include "journal/SealedStep.h"

#include <QString>

#include <optional>
#include <vector>

namespace journal {

class JournalReader;

// One test to bring in, in the clear, as a station hands over its steps; its station and program version are the
// import's own.
struct ImportedTestSteps {
    BeginStep begun;
    std::vector<TopicStep> topics; // in order, from topic 1
    std::optional<FinishStep> finished;
};

struct ImportCounts {
    int imported = 0;
    // Tests whose id the journal holds already: left as they are there.
    int skipped = 0;
};

class TestImport {
public:
    // The station the imported tests are of.
    static const QString StationName;

    // Writes the tests whose ids the journal does not hold yet, with the conductor's enrolment the first time and
    // the import's entry in the audit, in one transaction: all of them or nothing. A conductor's station revoked or
    // whose row does not hold refuses the import (WriteFailed), since its tests would not be valid.
    static ImportCounts write(JournalReader& reader, const std::vector<ImportedTestSteps>& tests);
};

} // namespace journal
