// SPDX-License-Identifier: GPL-3.0-or-later
// A station without a window: the real test stages, driven the way a conductor and a subject drive them,
// with a screen that shows nothing, writing through the real journal. It runs whole tests one after another
// and prints what each scored, so that a test can compare that with what the journal got.
//   station_driver LOCATION STATION TESTS PAUSE_MS [--timed]
// Per test: "test CODE T1 ... T8". With --timed, after each topic it waits until the topic is written and
// prints the milliseconds from Continue to then as "topic MS". At the end, once the outbox is empty (or after
// two minutes): "outbox STEPS_LEFT", "queued-max MOST_STEPS_WAITING", "failed REASON" if a step was lost.
// The outbox is the station's default one in its data folder (XDG_DATA_HOME).

#include "journal/StationJournal.h"
#include "testlogic/TestStages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

namespace {

// The window, reduced to the two identification fields the stages read.
class BlankScreen final : public belbin::TestScreen {
public:
    std::string code;
    std::string surname;

    void showEntryText(int, const std::string&) override {}
    void showTotal(int) override {}
    void showBalance(int) override {}
    void setContinueEnabled(bool) override {}
    void setRowShown(int, bool) override {}
    void showCheckMark(int, bool) override {}
    void focusEntry(int) override {}
    void selectEntryText(int) override {}
    void setStatus(std::string_view) override {}
    void showIdentificationFields() override {}
    void setIdentificationCaptions(std::string_view, std::string_view) override {}
    void clearIdentificationFields() override {
        code.clear();
        surname.clear();
    }
    void focusCodeField() override {}
    void focusSurnameField() override {}
    void showIdentificationStatus(std::string_view) override {}
    std::string codeText() const override { return code; }
    std::string surnameText() const override { return surname; }
    void activateKeyboardLayout(std::string_view) override {}
    void setTopicHeading(std::string_view) override {}
    void hidePointerOverInstruction() override {}
    void buildRows() override {}
    void showStatements(std::span<const std::string_view, questionnaire::StatementsPerTopic>) override {}
    void movePointerTo(std::uint16_t, std::uint16_t) override {}
    void bringTestPanelToFront() override {}
    void showTopicPage() override {}
    void playFinishSound() override {}
    void showResult(const questionnaire::RoleScores&, const belbin::TitleLine&) override {}
    void showThanks() override {}
    void refuseSession(std::string_view) override {}
    void closeWindow() override {}
};

class RussianFormat final : public belbin::RegionalFormat {
public:
    std::string shortDate(belbin::Date date) const override {
        return QDate(date.year, date.month, date.day).toString(QStringLiteral("dd.MM.yyyy")).toStdString();
    }
    std::string longTime(belbin::TimeOfDay time) const override {
        return QTime(time.hour, time.minute, time.second).toString(QStringLiteral("H:mm:ss")).toStdString();
    }
    std::string decimalSeparator() const override { return ","; }
};

class SystemClock final : public belbin::Clock {
public:
    belbin::Date today() const override {
        const QDate date = QDate::currentDate();
        return {date.year(), date.month(), date.day()};
    }
    belbin::TimeOfDay timeOfDay() const override {
        const QTime time = QTime::currentTime();
        return {static_cast<std::uint16_t>(time.hour()), static_cast<std::uint16_t>(time.minute()),
                static_cast<std::uint16_t>(time.second()), static_cast<std::uint16_t>(time.msec())};
    }
};

// Ten points over the eight statements at random, typed into the entries one by one.
void answerTopic(belbin::TestStages& stages, std::mt19937& random) {
    std::array<int, questionnaire::StatementsPerTopic> points{};
    for (int point = 0; point < 10; ++point) {
        ++points[static_cast<std::size_t>(random() % questionnaire::StatementsPerTopic)];
    }
    for (int row = 1; row <= questionnaire::StatementsPerTopic; ++row) {
        stages.page().entryChanged(row, std::to_string(points[static_cast<std::size_t>(row - 1)]));
    }
}

} // namespace

int main(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: station_driver LOCATION STATION TESTS PAUSE_MS [--timed]\n");
        return 2;
    }
    const QString location = QString::fromLocal8Bit(argv[1]);
    const std::string stationName = argv[2];
    const int tests = std::atoi(argv[3]);
    const int pauseMs = std::atoi(argv[4]);
    const bool timed = argc > 5 && std::string(argv[5]) == "--timed";

    journal::OutboxSettings outbox;
    outbox.firstRetry = std::chrono::milliseconds(200);
    outbox.longestRetry = std::chrono::milliseconds(1000);
    journal::StationJournal journal(location, {QString::fromStdString(stationName), QStringLiteral("2.01")}, outbox);
    BlankScreen screen;
    const RussianFormat format;
    const SystemClock clock;
    belbin::TestStages stages(screen, format, clock);
    stages.reportTo(journal);
    std::mt19937 random(static_cast<unsigned>(std::hash<std::string>{}(stationName)));
    qint64 queuedMost = 0;

    for (int test = 1; test <= tests; ++test) {
        if (test == 1) {
            stages.aboutConfirmed(); // the identification fields, empty
        }
        screen.code = stationName + "-" + std::to_string(test);
        screen.surname = "Испытуемый " + std::to_string(test);
        if (test == 1) {
            stages.enterPressed();
        } else {
            stages.aboutConfirmed(); // begun again from the result
        }
        if (stages.state().stage != belbin::Stage::Running) {
            std::fprintf(stderr, "the test did not start\n");
            return 1;
        }
        for (int topic = 1; topic <= 7; ++topic) {
            answerTopic(stages, random);
            if (!stages.page().continueEnabled()) {
                std::fprintf(stderr, "Continue stays disabled\n");
                return 1;
            }
            QThread::msleep(static_cast<unsigned long>(pauseMs));
            const auto pressed = std::chrono::steady_clock::now();
            stages.continuePressed();
            if (timed) {
                journal.flush();
                std::printf(
                    "topic %.3f\n",
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pressed).count());
            }
            queuedMost = std::max(queuedMost, journal.queuedSteps());
        }
        std::string line = "test " + screen.code;
        for (const int total : stages.state().roleScores) {
            line += " " + std::to_string(total);
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }
    journal.waitUntilDelivered(120000);
    std::printf("outbox %lld\nqueued-max %lld\n", static_cast<long long>(journal.queuedSteps()),
                static_cast<long long>(queuedMost));
    if (!journal.failure().isEmpty()) {
        std::printf("failed %s\n", journal.failure().toUtf8().constData());
    }
    return 0;
}
