// SPDX-License-Identifier: GPL-3.0-or-later
// The station's window in an observer's session on the real desktop, reporting to a journal that keeps observers'
// assessments: a fake of the station's own journal interface, which prints each test it is told of on standard
// output ("begun observer К-17 Н-3", "finished 7"). For the tests on a real X server, until a journal keeps them.

#include "desktop/DesktopFactory.h"
#include "desktop/FirstFrameWatch.h"
#include "ui/AboutBox.h"
#include "ui/MainWindow.h"

#include <QApplication>

#include <cstdio>
#include <string>

namespace {

class PrintingJournal final : public belbin::TestJournal {
public:
    void testBegun(const belbin::TestBegun& test) override {
        const char* kind = test.kind == questionnaire::Perspective::Observer ? "observer" : "self";
        print("begun " + std::string(kind) + " " + test.assessedCode + " " + test.code);
        topics_ = 0;
    }
    void topicAnswered(const belbin::TopicAnswered&) override { ++topics_; }
    void testFinished(const belbin::TestFinished&) override { print("finished " + std::to_string(topics_)); }
    bool keepsObserverTests() const override { return true; }

private:
    static void print(const std::string& line) {
        std::fputs((line + "\n").c_str(), stdout);
        std::fflush(stdout);
    }

    int topics_ = 0;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    PrintingJournal journal;
    MainWindow form(desktop::createDesktop);
    auto* aboutBox = new AboutBox(&form);
    form.attachAboutBox(*aboutBox);
    form.setSessionKind(questionnaire::Perspective::Observer);
    // As the station does: the journal once the first frame is on the screen.
    const desktop::FirstFrameWatch afterFirstFrame(form, [&] {
        form.reportTo(journal);
        form.journalSettled();
    });
    form.show();
    return QApplication::exec();
}
