// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TopicRows.h"

#include "ui/CheckImage.h"
#include "ui/PointEntry.h"

#include <QPlainTextEdit>
#include <QTextDocument>

namespace {

// Row i begins 51 x i - 27 pixels from the top of the topic box; each row is 52 high, so that it
// overlaps the next by one pixel. The check image sits 6 pixels lower than the entry and the statement.
constexpr int RowPitch = 51;
// Puts row 1 at 51 - 27 = 24 pixels from the top.
constexpr int FirstRowOffset = 27;
constexpr int RowHeight = 52;
constexpr int CheckImageDrop = 6;

// Rows are numbered from 1. Row 1 covers the pixels from 24 up to 76 and row 2 starts at 75, which
// is the shared pixel.
int rowTop(int number) {
    return RowPitch * number - FirstRowOffset;
}

QFont fontOf(const char* family, int pointSize) {
    QFont font(QString::fromLatin1(family));
    font.setPointSize(pointSize);
    return font;
}

// Changes the background colour of the text field alone; the other colours of its palette are
// kept.
void paintWhite(QWidget& widget) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Base, Qt::white);
    widget.setPalette(palette);
}

// The object name is more than a label: ScaledPage passes over controls without one, so an unnamed
// entry would keep its size when the page is scaled.
PointEntry* createEntry(int number, QWidget* topicBox) {
    auto* entry = new PointEntry(topicBox);
    entry->setObjectName(QStringLiteral("Entry%1").arg(number));
    entry->setAccessibleName(QStringLiteral("Баллы за утверждение %1").arg(number));
    // The columns are fixed: the entry ends at 10 + 56 = 66, where the statement begins, and the
    // statement ends at 66 + 874 = 940, 12 pixels before the check image.
    entry->setGeometry(10, rowTop(number), 56, RowHeight);
    entry->setFont(fontOf("Arial", 24));
    paintWhite(*entry);
    // Read again after paintWhite, so that setting the red text keeps the white background.
    QPalette palette = entry->palette();
    palette.setColor(QPalette::Text, Qt::red);
    entry->setPalette(palette);
    return entry;
}

QPlainTextEdit* createStatement(int number, QWidget* topicBox) {
    auto* statement = new QPlainTextEdit(topicBox);
    statement->setObjectName(QStringLiteral("Statement%1").arg(number));
    statement->setAccessibleName(QStringLiteral("Утверждение %1").arg(number));
    statement->setGeometry(66, rowTop(number), 874, RowHeight);
    statement->setFont(fontOf("Courier New", 15));
    paintWhite(*statement);
    statement->setReadOnly(true);
    statement->setFocusPolicy(Qt::NoFocus); // Tab goes from entry to entry
    statement->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    statement->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    statement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Two lines of the longest statements must fit the 52 pixels of a row.
    statement->document()->setDocumentMargin(1);
    return statement;
}

CheckImage* createCheck(int number, QWidget* topicBox) {
    auto* check = new CheckImage(topicBox);
    check->setObjectName(QStringLiteral("Check%1").arg(number));
    // In row 1 the image runs from 30 to 62, inside the row's 24 to 76.
    check->setGeometry(952, rowTop(number) + CheckImageDrop, 41, 32);
    return check;
}

} // namespace

// Creating the rows in ascending order also sets the order in which Tab visits the entries, since
// Qt follows the order of creation unless told otherwise.
TopicRows::TopicRows(QWidget* topicBox, KeyHandler keyHandler) : QObject(topicBox) {
    for (int number = 1; number <= questionnaire::StatementsPerTopic; ++number) {
        createRow(number, topicBox, keyHandler);
    }
}

// The controls are children of the topic box, which deletes them; rows_ only points to them.
void TopicRows::createRow(int number, QWidget* topicBox, const KeyHandler& keyHandler) {
    // Row number 1 is stored at index 0.
    Row& created = rows_[static_cast<std::size_t>(number - 1)];
    created.entry = createEntry(number, topicBox);
    created.statement = createStatement(number, topicBox);
    created.check = createCheck(number, topicBox);
    // The handler is captured by copy: the reference leads to the constructor's parameter, which
    // is gone once the constructor returns, while the entry keeps calling. Its result is handed
    // back to the entry.
    created.entry->setKeyHandler([keyHandler, number](const QKeyEvent& key) { return keyHandler(number, key); });
    // The signals of a row's controls are sent on with the row's number added, so a listener
    // connects once to this object and not to each control.
    connect(created.entry, &PointEntry::changedBySubject, this,
            [this, number](const QString& text) { Q_EMIT entryChanged(number, text); });
    connect(created.entry, &PointEntry::clicked, this, [this, number] { Q_EMIT entryClicked(number); });
    connect(created.entry, &PointEntry::focusReceived, this, [this, number] { Q_EMIT entryFocused(number); });
    connect(created.entry, &PointEntry::focusLeft, this, [this, number] { Q_EMIT entryLeft(number); });
    connect(created.check, &CheckImage::clicked, this, [this, number] { Q_EMIT checkClicked(number); });
    // A child made after its parent is already on screen stays hidden until it is shown. The casts
    // give the list one common element type.
    for (QWidget* control : {static_cast<QWidget*>(created.entry), static_cast<QWidget*>(created.statement),
                             static_cast<QWidget*>(created.check)}) {
        control->show();
    }
}

const TopicRows::Row& TopicRows::row(int number) const {
    // Q_ASSERT disappears in release builds, so callers must keep to the range themselves; 0 would
    // wrap round to a huge index.
    Q_ASSERT(number >= 1 && number <= questionnaire::StatementsPerTopic);
    return rows_[static_cast<std::size_t>(number - 1)];
}

PointEntry* TopicRows::entry(int number) const {
    return row(number).entry;
}

QPlainTextEdit* TopicRows::statement(int number) const {
    return row(number).statement;
}

CheckImage* TopicRows::check(int number) const {
    return row(number).check;
}
