// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/OutputActions.h"

#include "conductor/core/CountTexts.h"
#include "conductor/core/OutputFile.h"
#include "conductor/core/StatisticsTables.h"
#include "conductor/core/TeamChoice.h"
#include "conductor/window/OpenJournal.h"
#include "conductor/window/StatisticsView.h"
#include "conductor/window/TeamView.h"
#include "conductor/window/TestView.h"
#include "conductor/window/VerificationMarks.h"
#include "journal/JournalError.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace conductor {

namespace {

// The observers' assessments among tests that passed their verification: they are no one's own profile, so a
// team or the statistics leave them out and say how many.
int verifiedAssessmentsAmong(const std::vector<journal::StoredTest>& tests) {
    // The verified check matters to openStatistics, which passes failed tests as well and counts
    // those in a note of their own; openTeamReport has filtered them out already.
    return static_cast<int>(std::count_if(tests.begin(), tests.end(), [](const journal::StoredTest& test) {
        return test.verified() && test.kind == questionnaire::Perspective::Observer;
    }));
}

// "Оценки наблюдателей не входят в отчет о команде: 2 оценки"; empty without any.
QString assessmentsLeftOut(const std::vector<journal::StoredTest>& tests, const QString& where) {
    const int count = verifiedAssessmentsAmong(tests);
    return count == 0 ? QString()
                      : QStringLiteral("Оценки наблюдателей не входят в %1: %2")
                            .arg(where, QString::fromStdString(countText(count, AssessmentsNominative)));
}

} // namespace

// reports_ is filled from the start, so the actions can use it even if setReportActions is not
// called. The journal is not owned and stays null until setJournal.
OutputActions::OutputActions(ActionSteps steps, TestSelection selection, QObject* parent)
    : QObject(parent), steps_(steps), selection_(selection), reports_(std::make_unique<JournalReportActions>()) {}

OutputActions::~OutputActions() = default;

// Returns nothing silently when no journal is open or no row is current, and after telling the
// reason when the test is gone or could not be read. A test that failed its verification is still
// returned: openCurrentTest shows it, while reportableCurrentTest turns it away.
std::optional<journal::StoredTest> OutputActions::currentTestWithTopics() {
    const QString id = selection_.currentId();
    if (!journal_ || id.isEmpty()) {
        return std::nullopt;
    }
    try {
        std::optional<journal::StoredTest> test = journal_->reader().test(id);
        if (!test) {
            steps_.tell(QStringLiteral("Этого теста в журнале уже нет."));
            // The table still lists the missing test, so a new reading is asked for to bring the
            // list in line with the journal.
            journal_->readAgain();
        }
        return test;
    } catch (const journal::JournalError& error) {
        steps_.fail(QStringLiteral("Тест не прочитан"), error.reason());
        return std::nullopt;
    }
}

std::optional<journal::StoredTest> OutputActions::reportableCurrentTest(const QString& what) {
    std::optional<journal::StoredTest> test = currentTestWithTopics();
    if (test && !test->verified()) {
        steps_.fail(what, verificationNote(test->problem));
        return std::nullopt;
    }
    return test;
}

void OutputActions::openCurrentTest() {
    std::optional<journal::StoredTest> test = currentTestWithTopics();
    if (!test) {
        return;
    }
    // Norms are an addition to the view, not a condition for it: a failed reading is told, and the
    // test opens without them. The two sets are read in separate try blocks so that losing one
    // does not lose the other.
    std::optional<NamedNorms> norms;
    try {
        norms = defaultNorms(journal_->reader(), test->kind);
    } catch (const journal::JournalError& error) {
        steps_.fail(QStringLiteral("Нормы не прочитаны"), error.reason());
    }
    std::optional<NamedNorms> observersNorms;
    try {
        observersNorms = defaultNorms(journal_->reader(), questionnaire::Perspective::Observer);
    } catch (const journal::JournalError& error) {
        steps_.fail(QStringLiteral("Нормы наблюдателей не прочитаны"), error.reason());
    }
    std::vector<journal::StoredTest> assessments;
    // Has to come before the view is built, because the test is moved into it and its kind and
    // code can't be relied on afterwards.
    if (test->kind == questionnaire::Perspective::Self) {
        assessments = selection_.assessmentsOf(test->code);
    }
    TestView view(std::move(*test), *reports_, files_, steps_.window(), std::move(norms), std::move(assessments),
                  std::move(observersNorms));
    view.exec();
}

// The person's assessments are among the tests the window lists, whose sealed codes it opened already.
std::vector<questionnaire::RoleScores> OutputActions::observersOf(const journal::StoredTest& test) const {
    // Only a person's own verified test is matched with assessments by its code; any other gets an
    // empty list, which the report receives as no observers' totals.
    if (test.kind != questionnaire::Perspective::Self || !test.verified()) {
        return {};
    }
    return observersTotalsOf(selection_.assessmentsOf(test.code), test.code);
}

// The test is read and its verification checked before a file name is asked for, so the conductor
// does not choose a file for a report that will be refused.
void OutputActions::reportCurrent() {
    std::optional<journal::StoredTest> test = reportableCurrentTest(QStringLiteral("Отчет не записан"));
    if (!test) {
        return;
    }
    const QString fileName =
        files_.saveFile(steps_.window(), QStringLiteral("Отчет в PDF"),
                        proposedInHome(QStringLiteral("%1 Тест Белбина").arg(test->code), QStringLiteral(".pdf")),
                        QStringLiteral("PDF (*.pdf)"), nullptr);
    // An empty name means the file choice was cancelled, so nothing is told.
    if (fileName.isEmpty()) {
        return;
    }
    steps_.run({std::nullopt, QStringLiteral("Отчет не записан"), true, 8000}, [&]() -> ActionSteps::Outcome {
        const std::optional<NamedNorms> norms = defaultNorms(journal_->reader(), test->kind);
        const std::optional<NamedNorms> observersNorms =
            defaultNorms(journal_->reader(), questionnaire::Perspective::Observer);
        // observers holds a bare pointer into observersNorms, so that local must live until the
        // report is written. A null pointer stands for no default set.
        const ObserverViews observers{.totals = observersOf(*test),
                                      .norms = observersNorms ? &*observersNorms : nullptr};
        if (const OutputResult written =
                reports_->savePdfReport(*test, fileName, norms ? &*norms : nullptr, &observers);
            written.failure()) {
            return ActionSteps::Outcome::failed(written.failure()->reason);
        }
        return QStringLiteral("Отчет записан: %1").arg(QDir::toNativeSeparators(fileName));
    });
}

void OutputActions::printCurrent() {
    std::optional<journal::StoredTest> test = reportableCurrentTest(QStringLiteral("Отчет не напечатан"));
    if (!test) {
        return;
    }
    // Norms and observers are gathered as for the PDF report, but success returns an empty text,
    // so no message of a finished printout is given.
    steps_.run({std::nullopt, QStringLiteral("Отчет не напечатан"), false}, [&] {
        const std::optional<NamedNorms> norms = defaultNorms(journal_->reader(), test->kind);
        const std::optional<NamedNorms> observersNorms =
            defaultNorms(journal_->reader(), questionnaire::Perspective::Observer);
        const ObserverViews observers{.totals = observersOf(*test),
                                      .norms = observersNorms ? &*observersNorms : nullptr};
        reports_->print(*test, steps_.window(), norms ? &*norms : nullptr, &observers);
        return QString();
    });
}

void OutputActions::exportTests() {
    if (!journal_) {
        return;
    }
    // The selected tests when several are selected, otherwise all the table shows.
    QStringList ids = selection_.selectedIds();
    // A single selected row is treated as no selection, since one row is usually just the current
    // one. With 1 selected and 40 shown, 40 tests are exported; with 2 selected, only those 2.
    const bool selection = ids.size() > 1;
    if (!selection) {
        ids = selection_.shownIds();
    }
    const std::vector<ExportFormat> formats = reports_->exportFormats();
    QStringList filters;
    // Filters are added in the order of formats, so a position in one list serves as the position
    // in the other below.
    for (const ExportFormat format : formats) {
        filters.append(exportFilter(format));
    }
    QString chosenFilter = filters.value(0);
    const QString title = selection ? QStringLiteral("Экспорт выбранных тестов (%1)").arg(ids.size())
                                    : QStringLiteral("Экспорт показанных тестов (%1)").arg(ids.size());
    QString fileName =
        files_.saveFile(steps_.window(), title, QDir::home().filePath(QStringLiteral("Тесты Белбина.csv")),
                        filters.join(QStringLiteral(";;")), &chosenFilter);
    if (fileName.isEmpty()) {
        return;
    }
    // A filter that is not in the list gives -1, which is raised to 0 and so picks the first
    // format. The upper bound keeps the index within formats.
    const auto chosen = static_cast<std::size_t>(std::max<qsizetype>(0, filters.indexOf(chosenFilter)));
    const ExportFormat format = formats.at(std::min(chosen, formats.size() - 1));
    // The suffix is completed before the checks below because both judge the final name. A name
    // such as "a.b" already counts as having a suffix and is left alone.
    if (QFileInfo(fileName).suffix().isEmpty()) {
        fileName += exportSuffix(format);
    }
    if (const QString refusal = journalFileRefusal(fileName, journal_->location()); !refusal.isEmpty()) {
        steps_.fail(QStringLiteral("Экспорт не записан"), refusal);
        return;
    }
    // The extension typed decides; a filter left on another format is asked about, not obeyed silently.
    const ExportFormat named = exportFormatOfName(fileName, format);
    std::optional<ActionSteps::Question> question;
    // The question stays unset when the name and the filter agree, and the export then has nothing
    // to ask.
    if (named != format) {
        question = ActionSteps::Question{
            QStringLiteral("Формат экспорта"),
            QStringLiteral("Имя файла оканчивается на %1, а выбран формат «%2». Записать файл в формате «%3»?")
                .arg(exportSuffix(named), exportFormatName(format), exportFormatName(named)),
            QMessageBox::Yes};
    }
    // The tests are read again here and narrowed to the ids noted before the file dialog. One
    // deleted in the meantime drops out, and the count told at the end is of the tests actually
    // handed to the export.
    steps_.run({question, QStringLiteral("Экспорт не записан")}, [&]() -> ActionSteps::Outcome {
        const QSet<QString> wanted(ids.begin(), ids.end());
        std::vector<journal::StoredTest> tests = journal_->reader().tests({}, true);
        std::erase_if(tests, [&](const journal::StoredTest& test) { return !wanted.contains(test.id); });
        const OutputResult written =
            reports_->exportTests(tests, named, fileName, steps_.window(), defaultNormsOfEachKind(journal_->reader()));
        if (written.failure()) {
            return ActionSteps::Outcome::failed(written.failure()->reason);
        }
        // Neither failed nor written is a third outcome: no file was made, so no count is
        // announced.
        if (!written.written()) {
            return QString();
        }
        return QStringLiteral("Записано: %1")
            .arg(QString::fromStdString(countText(static_cast<int>(tests.size()), TestsNominative)));
    });
}

// Narrows the selection in two steps, first to verified tests, then to codes with a complete self
// test, and collects a note for whatever falls out. The notes go to the view, or to the failure
// message when no team can be made.
void OutputActions::openTeamReport() {
    const std::vector<journal::StoredTest> selected = selection_.selectedTests();
    if (selected.empty()) {
        return;
    }
    // A test that failed its verification counts in no team.
    const std::vector<journal::StoredTest> tests = verifiedTests(selected);
    // What verification removed: with 5 tests selected and 4 verified, the note speaks of 1.
    const auto failed = static_cast<int>(selected.size() - tests.size());
    // The team's name when every selected test was given the same one.
    const QSet<QString> names = selection_.selectedTeams();
    // One shared name titles the report; with two different teams among the selected tests the
    // title stays empty.
    const QString teamName = names.size() == 1 ? *names.begin() : QString();
    // A code with only incomplete tests has no roles to show: the team is reported without it, and says so.
    std::vector<std::string> codes = codesOf(tests);
    QStringList leftOut;
    // The predicate also records each code it drops, which works because erase_if applies it once
    // to each element. A code with an unfinished self test and a finished observer's assessment is
    // dropped too, since only a complete self test counts.
    std::erase_if(codes, [&](const std::string& code) {
        const bool complete = std::any_of(tests.begin(), tests.end(), [&](const journal::StoredTest& test) {
            return test.complete && test.kind == questionnaire::Perspective::Self && test.code.toStdString() == code;
        });
        if (!complete) {
            leftOut.append(QStringLiteral("«%1»").arg(QString::fromStdString(code)));
        }
        return !complete;
    });
    QStringList notes;
    if (!leftOut.isEmpty()) {
        notes.append(
            QStringLiteral("Без завершенного теста и потому не в отчете: %1").arg(leftOut.join(QStringLiteral(", "))));
    }
    if (failed > 0) {
        notes.append(QStringLiteral("Не прошли проверку и потому не в отчете: %1")
                         .arg(QString::fromStdString(countText(failed, TestsNominative))));
    }
    notes.append(assessmentsLeftOut(tests, QStringLiteral("отчет о команде")));
    // assessmentsLeftOut returns an empty text when there is nothing to say; removing it keeps the
    // join from leaving a stray ". " at the end.
    notes.removeAll(QString());
    const QString note = notes.join(QStringLiteral(". "));
    try {
        const std::optional<NamedNorms> norms =
            journal_ ? defaultNorms(journal_->reader(), questionnaire::Perspective::Self) : std::nullopt;
        // Points into norms, which outlives the view; null when there is no default set or no
        // journal.
        const NamedNorms* readAgainst = norms ? &*norms : nullptr;
        // The observers' assessments are never among the tests chosen: they are read from the journal when a view
        // of observers is first asked for.
        std::optional<std::vector<journal::StoredTest>> assessments;
        // Builds the team for the view asked for. The first view other than Self reads the
        // assessments and keeps them, so later switches reuse that reading and do not see
        // assessments added while the window is open. The lambda captures locals by reference,
        // which holds because exec returns before they go out of scope.
        const auto inView = [&](belbin::analysis::TeamView chosen) {
            if (chosen != belbin::analysis::TeamView::Self && !assessments) {
                assessments = verifiedTests(journal_->reader().tests());
            }
            return teamOf(tests, codes, readAgainst,
                          {.view = chosen, .assessments = assessments ? &*assessments : nullptr});
        };
        // The Self team is computed as an argument, before the window exists, so a TeamProblem at
        // this point is told as a message and no window appears.
        TeamView view(inView(belbin::analysis::TeamView::Self), teamName, note, *reports_, files_, steps_.window(),
                      inView);
        view.exec();
    } catch (const journal::JournalError& error) {
        steps_.fail(QStringLiteral("Отчет о команде не составлен"), error.reason());
    } catch (const TeamProblem& problem) {
        // The note is added because what was left out may be the very reason the team could not be
        // made, for instance when no selected code has a complete self test.
        steps_.fail(QStringLiteral("Отчет о команде не составлен"),
                    note.isEmpty() ? problem.message() : QStringLiteral("%1. %2").arg(problem.message(), note));
    }
}

void OutputActions::openStatistics() {
    if (!journal_) {
        return;
    }
    const QStringList ids = selection_.shownIds();
    const QString scope = selection_.showsEveryTest() ? QStringLiteral("Все тесты журнала")
                                                      : QStringLiteral("Тесты, показанные в таблице");
    // Declared outside the step so that the tests it reads remain for the counts and the view
    // below.
    std::vector<journal::StoredTest> tests;
    const bool read = steps_.run({std::nullopt, QStringLiteral("Статистика не составлена")}, [&] {
        const QSet<QString> wanted(ids.begin(), ids.end());
        tests = journal_->reader().tests({}, true);
        // Failed tests are kept at this point, unlike in the team report, because they are counted
        // from this same list for the note.
        std::erase_if(tests, [&](const journal::StoredTest& test) { return !wanted.contains(test.id); });
        return QString();
    });
    // A failed reading ends here; otherwise an empty list would be shown as if the journal had no
    // tests.
    if (!read) {
        return;
    }
    const auto failed = static_cast<int>(
        std::count_if(tests.begin(), tests.end(), [](const journal::StoredTest& test) { return !test.verified(); }));
    QStringList notes;
    if (failed > 0) {
        notes.append(QStringLiteral("Не прошли проверку и потому не в статистике: %1")
                         .arg(QString::fromStdString(countText(failed, TestsNominative))));
    }
    notes.append(assessmentsLeftOut(tests, QStringLiteral("статистику")));
    notes.removeAll(QString());
    const QString note = notes.join(QStringLiteral(". "));
    StatisticsView view(statisticsOf(tests), scope, note, *reports_, files_, steps_.window());
    view.exec();
}

} // namespace conductor
