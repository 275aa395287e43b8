// SPDX-License-Identifier: GPL-3.0-or-later
// The table of page-rule cases that the WebAssembly build runs too (page-rule-cases.mjs), here against the native
// build of the same code, so that the browser's page and the station cannot come to differ.
#include "content/Questionnaire.h"
#include "testlogic/EntryValue.h"
#include "testlogic/Scoring.h"
#include "web/wasm/BrowserTopicPage.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <string>

namespace {

using belbin::web::BrowserTopicPage;

// Reads the file anew at each call. A file that cannot be opened or parsed gives an empty object,
// and the tests then stop at their check for an empty list.
QJsonObject table() {
    QFile file(QStringLiteral(BELBIN_PAGE_RULE_CASES));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << BELBIN_PAGE_RULE_CASES;
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A value that is missing or not a string becomes an empty string.
std::string text(const QJsonValue& value) {
    return value.toString().toStdString();
}

// Carries out one step of a case on the page. Keys the step leaves out read as 0, false or empty
// text, so a step needs to name only what its action uses.
void play(BrowserTopicPage& page, const QJsonObject& step) {
    const QString action = step[QStringLiteral("do")].toString();
    const int row = step[QStringLiteral("row")].toInt();
    if (action == QStringLiteral("focus")) {
        page.focused(row);
    } else if (action == QStringLiteral("click")) {
        page.clicked(row);
    } else if (action == QStringLiteral("leave")) {
        page.left(row);
    } else if (action == QStringLiteral("type")) {
        page.typed(row, text(step[QStringLiteral("text")]));
    } else if (action == QStringLiteral("check")) {
        page.checkClicked(row);
    } else if (action == QStringLiteral("start")) {
        page.startTopic(step[QStringLiteral("topic")].toInt());
    } else if (action == QStringLiteral("key")) {
        // The one action whose result is checked at once: whether the page consumed the key, which
        // a step without "consumed" expects to be false.
        const bool consumed =
            page.keyPressed(row, text(step[QStringLiteral("key")]), step[QStringLiteral("ctrl")].toBool(),
                            step[QStringLiteral("alt")].toBool());
        EXPECT_EQ(consumed, step[QStringLiteral("consumed")].toBool()) << text(step[QStringLiteral("key")]);
    } else {
        // A misspelt action fails the test instead of being skipped unnoticed.
        ADD_FAILURE() << "unknown step " << action.toStdString();
    }
}

// Collects one value for each statement, in row order, to be compared with the table's array as a
// whole.
QJsonArray rowsOf(BrowserTopicPage& page, const QString& field) {
    QJsonArray rows;
    for (int row = 1; row <= questionnaire::StatementsPerTopic; ++row) {
        if (field == QStringLiteral("texts")) {
            rows.append(QString::fromStdString(page.entryText(row)));
        } else if (field == QStringLiteral("struck")) {
            // The table lists the struck-out rows, the opposite of what isActive() tells.
            rows.append(!page.isActive(row));
        } else {
            // Any other field is read as points, so shown() must pass on just the three names.
            // Rows count from 1 and the points from 0: row 1 reads index 0.
            rows.append(page.points()[static_cast<std::size_t>(row - 1)]);
        }
    }
    return rows;
}

// What the page shows of one field named in a case's expect.
QJsonValue shown(BrowserTopicPage& page, const QString& field) {
    if (field == QStringLiteral("texts") || field == QStringLiteral("struck") || field == QStringLiteral("points")) {
        return rowsOf(page, field);
    }
    if (field == QStringLiteral("total")) {
        return page.total();
    }
    if (field == QStringLiteral("balance")) {
        return page.balance();
    }
    if (field == QStringLiteral("continueAllowed")) {
        return page.continueAllowed();
    }
    if (field == QStringLiteral("current")) {
        return page.currentEntry();
    }
    if (field == QStringLiteral("topic")) {
        return page.topic();
    }
    if (field == QStringLiteral("focusRequest")) {
        return page.takeFocusRequest();
    }
    if (field == QStringLiteral("status")) {
        return QString::fromStdString(page.status());
    }
    // A misspelt field fails here, even if the null returned happened to match the table.
    ADD_FAILURE() << "unknown field " << field.toStdString();
    return {};
}

// QJsonDocument holds only an array or an object, so the value is wrapped: 70 becomes "[70]".
// Comparing texts also makes a failure print both values readably.
std::string json(const QJsonValue& value) {
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}

TEST(PageRuleCases, EveryCaseGivesWhatTheTableExpects) {
    const QJsonArray cases = table()[QStringLiteral("pages")].toArray();
    // Without this a missing or empty list would pass, as the loop would check nothing.
    ASSERT_FALSE(cases.isEmpty());
    for (const QJsonValue& entry : cases) {
        const QJsonObject pageCase = entry.toObject();
        SCOPED_TRACE(text(pageCase[QStringLiteral("name")]));
        // Every value but "observer", a missing one included, means a self-assessment.
        BrowserTopicPage page(pageCase[QStringLiteral("perspective")] == QStringLiteral("observer")
                                  ? questionnaire::Perspective::Observer
                                  : questionnaire::Perspective::Self);
        // The topic is started before any step is played; a case that names none gets topic 1.
        page.startTopic(pageCase[QStringLiteral("topic")].toInt(1));
        for (const QJsonValue& step : pageCase[QStringLiteral("steps")].toArray()) {
            play(page, step.toObject());
        }
        const QJsonObject expected = pageCase[QStringLiteral("expect")].toObject();
        // Only the fields a case names are compared. QJsonObject keeps its keys sorted, so they
        // are read in that order and not as written in the file.
        for (auto field = expected.begin(); field != expected.end(); ++field) {
            EXPECT_EQ(json(shown(page, field.key())), json(field.value())) << field.key().toStdString();
        }
    }
}

TEST(PageRuleCases, EntryTextsCountAsTheTableSays) {
    const QJsonArray readings = table()[QStringLiteral("entryValues")].toArray();
    ASSERT_FALSE(readings.isEmpty());
    for (const QJsonValue& reading : readings) {
        // Each reading is a pair: the text of an entry and the number it must count as.
        const QJsonArray pair = reading.toArray();
        EXPECT_EQ(belbin::readEntryValue(text(pair[0])), pair[1].toInt()) << text(pair[0]);
    }
}

TEST(PageRuleCases, TotalsAreTheScoringOfTheTopicsAnswered) {
    const QJsonArray cases = table()[QStringLiteral("scoring")].toArray();
    ASSERT_FALSE(cases.isEmpty());
    for (const QJsonValue& entry : cases) {
        const QJsonObject scoringCase = entry.toObject();
        std::vector<belbin::AnsweredTopic> answered;
        for (const QJsonValue& points : scoringCase[QStringLiteral("topics")].toArray()) {
            // Topics take their numbers from their place in the list: the first is made while
            // answered is empty and gets 0 + 1 = 1.
            belbin::AnsweredTopic topic{.topic = static_cast<int>(answered.size()) + 1};
            for (int position = 0; position < questionnaire::StatementsPerTopic; ++position) {
                // The loop reads every position, so each topic in the table must list
                // StatementsPerTopic numbers.
                topic.points[static_cast<std::size_t>(position)] = points.toArray()[position].toInt();
            }
            answered.push_back(topic);
        }
        QJsonArray totals;
        for (const int total : belbin::answeredTotals(answered)) {
            totals.append(total);
        }
        // The whole list is compared, so the order and the number of totals count too.
        EXPECT_EQ(json(totals), json(scoringCase[QStringLiteral("totals")]))
            << text(scoringCase[QStringLiteral("name")]);
    }
}

} // namespace
