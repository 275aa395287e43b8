// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/cli/Command.h"
#include "conductor/cli/Console.h"
#include "conductor/cli/ExitCode.h"
#include "conductor/cli/JournalAccess.h"
#include "conductor/core/ObserverAssessments.h"
#include "conductor/report/TestReport.h"

namespace conductor {

namespace {

// Writes one stored test to a PDF. The options are read first, then the journal is opened and the
// test looked up; a test that is absent or failed its verification ends the run before norms or
// observers' totals are gathered. The writer receives pointers to locals of run, so they hold only
// while that call lasts. The exit code tells a missing test, a failed one and the outcome of
// writing apart.
class ReportCommand : public Command {
public:
    QString name() const override { return QStringLiteral("report"); }
    QString usage() const override {
        return QStringLiteral("report --id ID --output FILE.pdf [--journal LOCATION] [--passphrase-stdin]");
    }
    QString summary() const override {
        return QStringLiteral("записывает результат одного теста в PDF (A4): график, итоги, описание ролей, ответы; "
                              "при оценках наблюдателей — и взгляд со стороны");
    }
    QList<QCommandLineOption> options() const override {
        return {
            testIdOption(),
            QCommandLineOption(QStringLiteral("output"), QStringLiteral("Файл, в который записать."),
                               QStringLiteral("FILE")),
            journalOption(),
            passphraseStdinOption(),
        };
    }

    int run(const QCommandLineParser& parsed, Console& console) const override {
        const QString id = parsed.value(QStringLiteral("id"));
        // value() is empty both when --id is absent and when it is given an empty value, so one
        // test covers both.
        if (id.isEmpty()) {
            throw UsageProblem(QStringLiteral("нужен --id ID"));
        }
        // Checked ahead of openJournal, so a refused output ends the run before the journal is
        // touched.
        const QString output = checkedOutput(parsed);
        const std::unique_ptr<journal::JournalReader> reader = openJournal(parsed, console);
        const std::optional<journal::StoredTest> test = reader->test(id);
        if (!test) {
            console.error(noSuchTestsText({id}));
            return NoSuchTest;
        }
        // Nothing of a test that failed its verification is taken as a station wrote it: there is nothing to report.
        if (!test->verified()) {
            console.error(QStringLiteral("отчет о тесте «%1» не записан: тест не прошел проверку (%2); восстановите "
                                         "журнал из резервной копии")
                              .arg(id, test->problem));
            return FailedTests;
        }
        // These norms follow the kind of the test being reported, while the observers' totals are
        // read against the Observer norms loaded next. Either may be missing, and then a null
        // pointer is passed instead.
        const std::optional<NamedNorms> norms = defaultNorms(*reader, test->kind);
        const std::optional<NamedNorms> observersNorms = defaultNorms(*reader, questionnaire::Perspective::Observer);
        const ObserverViews observers{.totals = observersOf(*reader, *test),
                                      .norms = observersNorms ? &*observersNorms : nullptr};
        return exitCodeOfOutput(writeTestReportPdf(*test, output, norms ? &*norms : nullptr, &observers), console);
    }

private:
    // The person's code is sealed in each assessment, so every test is read to find those of his code.
    static std::vector<questionnaire::RoleScores> observersOf(journal::JournalReader& reader,
                                                              const journal::StoredTest& test) {
        // Only a self-assessment is set beside the views of observers. For another kind the totals
        // stay empty, and the journal is not read through a second time.
        if (test.kind != questionnaire::Perspective::Self) {
            return {};
        }
        return observersTotalsOf(reader.tests(), test.code);
    }
};

} // namespace

std::unique_ptr<Command> makeReportCommand() {
    return std::make_unique<ReportCommand>();
}

} // namespace conductor
