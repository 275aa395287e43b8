// SPDX-License-Identifier: GPL-3.0-or-later
#include "conductor/window/NormsDialog.h"

#include "analysis/NormsCsv.h"
#include "conductor/core/ExportFiles.h"
#include "conductor/core/JournalNorms.h"
#include "journal/JournalError.h"
#include "journal/NormSets.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace conductor {

namespace {

// Lists the journal's norm sets in a table and lets the user create, import, export, delete or
// make default a set. Each action checks its input first and then does its journal work inside
// attempt(), which turns a JournalError into text in the note under the buttons. Actions that
// change the journal reread the table with showSets() before reporting success, so a failed reread
// shows the error instead. A set is identified by its name, read back from the selected table row,
// and the form's name, kind and cuts serve both creating and importing.
QPushButton* button(QWidget* parent, const QString& name, const QString& text) {
    auto* made = new QPushButton(text, parent);
    made->setObjectName(name);
    return made;
}

QLineEdit* dateField(QWidget* parent, const QString& name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(QStringLiteral("ГГГГ-ММ-ДД, пусто — без границы"));
    return field;
}

// The spin box keeps a cut within 0 to 100, so the actions only have to compare the two cuts with
// each other.
QSpinBox* cutField(QWidget* parent, const QString& name, int value) {
    auto* field = new QSpinBox(parent);
    field->setObjectName(name);
    field->setRange(0, 100);
    field->setValue(value);
    return field;
}

// Every perspective other than Observer gets the self-assessment wording, so a further value of
// the enum would need its own case here.
QString kindName(questionnaire::Perspective kind) {
    return kind == questionnaire::Perspective::Observer ? QStringLiteral("оценки наблюдателей")
                                                        : QStringLiteral("самооценки");
}

QString nameTaken(const QString& name) {
    return QStringLiteral("Набор норм «%1» уже есть: выберите другое название или удалите тот набор.").arg(name);
}

} // namespace

// The widgets are made in the initialiser list with this as parent; the QDialog base is already
// constructed by then, and the dialog deletes them as its children.
NormsDialog::NormsDialog(journal::JournalReader& reader, FileChooser files, const QStringList& teams, QWidget* parent)
    : QDialog(parent), reader_(reader), files_(std::move(files)), sets_(new QTableWidget(0, 7, this)),
      nameField_(new QLineEdit(this)), fromField_(dateField(this, QStringLiteral("normsFrom"))),
      toField_(dateField(this, QStringLiteral("normsTo"))), teamField_(new QComboBox(this)),
      kindField_(new QComboBox(this)), upperField_(cutField(this, QStringLiteral("normsUpperCut"), 70)),
      lowerField_(cutField(this, QStringLiteral("normsLowerCut"), 30)), note_(new QLabel(this)) {
    setObjectName(QStringLiteral("normsDialog"));
    setWindowTitle(QStringLiteral("Нормы"));
    sets_->setObjectName(QStringLiteral("normSets"));
    sets_->setAccessibleName(QStringLiteral("Наборы норм"));
    // The column order is shared with the cells built in showSets(). chosenSet() reads the name
    // from column 1 and makeDefault() the kind from column 6, so moving a column means changing
    // those too.
    sets_->setHorizontalHeaderLabels({QStringLiteral("По умолчанию"), QStringLiteral("Название"),
                                      QStringLiteral("Тестов"), QStringLiteral("Период"), QStringLiteral("Границы"),
                                      QStringLiteral("Создан"), QStringLiteral("Вид")});
    // Cells must not be editable: the name shown is what the actions pass to the journal as the
    // key of the set.
    sets_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sets_->setSelectionBehavior(QAbstractItemView::SelectRows);
    sets_->setSelectionMode(QAbstractItemView::SingleSelection);
    sets_->horizontalHeader()->setStretchLastSection(true);
    nameField_->setObjectName(QStringLiteral("normsName"));
    teamField_->setObjectName(QStringLiteral("normsTeam"));
    // The choice of all tests carries an empty string as its data. createSet() reads the data and
    // not the label, so a team that happens to have the same label would still be told apart.
    teamField_->addItem(QStringLiteral("все тесты"), QString());
    for (const QString& team : teams) {
        teamField_->addItem(team, team);
    }
    kindField_->setObjectName(QStringLiteral("normsKind"));
    for (const questionnaire::Perspective kind : questionnaire::Perspectives) {
        // The enum is stored as an int and cast back in chosenKind(); both sides have to keep the
        // same representation.
        kindField_->addItem(kindName(kind), QVariant::fromValue(static_cast<int>(kind)));
    }
    note_->setObjectName(QStringLiteral("normsNote"));
    note_->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Название:"), nameField_);
    form->addRow(QStringLiteral("В&ид тестов:"), kindField_);
    form->addRow(QStringLiteral("Тесты &с:"), fromField_);
    form->addRow(QStringLiteral("Тесты &по:"), toField_);
    form->addRow(QStringLiteral("&Команда:"), teamField_);
    form->addRow(QStringLiteral("&Верхняя граница PR:"), upperField_);
    form->addRow(QStringLiteral("&Нижняя граница PR:"), lowerField_);

    QPushButton* create = button(this, QStringLiteral("createNorms"), QStringLiteral("Создать из тестов"));
    QPushButton* chooseDefault = button(this, QStringLiteral("defaultNorms"), QStringLiteral("По умолчанию"));
    QPushButton* remove = button(this, QStringLiteral("deleteNorms"), QStringLiteral("Удалить"));
    QPushButton* import = button(this, QStringLiteral("importNorms"), QStringLiteral("Импорт CSV…"));
    QPushButton* exporting = button(this, QStringLiteral("exportNorms"), QStringLiteral("Экспорт CSV…"));
    auto* actions = new QHBoxLayout;
    for (QPushButton* action : {create, chooseDefault, remove, import, exporting}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in a
        // form field could then click one of these actions.
        action->setAutoDefault(false);
        actions->addWidget(action);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sets_, 1);
    layout->addLayout(form);
    layout->addLayout(actions);
    layout->addWidget(note_);
    layout->addWidget(buttons);

    connect(create, &QPushButton::clicked, this, &NormsDialog::createSet);
    connect(chooseDefault, &QPushButton::clicked, this, &NormsDialog::makeDefault);
    connect(remove, &QPushButton::clicked, this, &NormsDialog::deleteSet);
    connect(import, &QPushButton::clicked, this, &NormsDialog::importSet);
    connect(exporting, &QPushButton::clicked, this, &NormsDialog::exportSet);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The first filling also goes through attempt(), so a journal that cannot be read leaves a
    // note in the dialog instead of an exception leaving the constructor.
    attempt([this] { showSets(); });
}

// The list is read before the table is touched, so a throw leaves the earlier rows in place. The
// current row is kept by number, not by name: after a reread the same row may show another set.
void NormsDialog::showSets() {
    const std::vector<journal::NormSetEntry> entries = journal::NormSets::list(reader_);
    sets_->setRowCount(static_cast<int>(entries.size()));
    for (int row = 0; row < sets_->rowCount(); ++row) {
        const journal::NormSetEntry& entry = entries[static_cast<std::size_t>(row)];
        // A group size above zero is shown as a number, such as 120; zero is shown as a set that
        // came from a file. With cuts of 70 and 30 the fifth cell reads "70, 30".
        const QStringList cells{entry.isDefault ? QStringLiteral("да") : QString(),
                                entry.name,
                                entry.groupSize > 0 ? QString::number(entry.groupSize) : QStringLiteral("из файла"),
                                periodText(entry.origin),
                                QStringLiteral("%1, %2").arg(entry.upperCut).arg(entry.lowerCut),
                                entry.createdAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                kindName(entry.origin.kind)};
        for (int column = 0; column < cells.size(); ++column) {
            // The table owns its items and deletes the one that setItem() replaces, so refilling
            // does not leak.
            sets_->setItem(row, column, new QTableWidgetItem(cells[column]));
        }
    }
}

// simplified() trims the name and joins inner runs of spaces, so "  A   B " becomes "A B".
// importSet() does the same, which keeps names from both ways comparable.
void NormsDialog::createSet() {
    const QString name = nameField_->text().simplified();
    if (name.isEmpty()) {
        tell(QStringLiteral("Впишите название набора норм."));
        return;
    }
    journal::NormSetOrigin origin;
    // Each field is paired with a pointer to the end of the period it sets, so one loop serves
    // both. An empty field leaves its end as origin was constructed, meaning no bound on that
    // side.
    for (const auto& [field, end] : {std::pair{fromField_, &origin.from}, std::pair{toField_, &origin.to}}) {
        const QString text = field->text().trimmed();
        if (text.isEmpty()) {
            continue;
        }
        // A date that does not exist, such as 2023-02-30, comes back invalid just like unreadable
        // text. The method then ends before anything is asked of the journal.
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (!date.isValid()) {
            tell(QStringLiteral("Дата «%1» не прочитана: впишите ее как ГГГГ-ММ-ДД или оставьте поле пустым.")
                     .arg(text));
            return;
        }
        *end = date;
    }
    origin.team = teamField_->currentData().toString();
    origin.kind = chosenKind();
    const belbin::analysis::BandCuts cuts{upperField_->value(), lowerField_->value()};
    // Equal cuts are allowed: 50 and 50 pass, while an upper cut of 30 with a lower one of 70 is
    // refused.
    if (cuts.lower > cuts.upper) {
        tell(QStringLiteral("Нижняя граница больше верхней: сделайте ее не больше верхней."));
        return;
    }
    // The lambda may capture locals by reference because attempt() runs it before returning. A
    // return inside it ends only the lambda.
    attempt([&] {
        const NormsMaking made = createNormsFromTests(reader_, name, origin, cuts);
        // This case has to be ruled out before the std::get below, which would throw
        // std::bad_variant_access; attempt() does not catch that.
        if (const auto* tooFew = std::get_if<belbin::analysis::TooFewNormTests>(&made)) {
            tell(QString::fromStdString(belbin::analysis::tooFewNormTestsMessage(*tooFew)) +
                 QStringLiteral(": выберите больший период или все тесты."));
            return;
        }
        // The form stays filled, so the user can change just the name and try again.
        if (std::get<NormsCreation>(made) == NormsCreation::NameTaken) {
            tell(nameTaken(name));
            return;
        }
        showSets();
        tell(QStringLiteral("Набор норм «%1» создан.").arg(name));
    });
}

questionnaire::Perspective NormsDialog::chosenKind() const {
    return static_cast<questionnaire::Perspective>(kindField_->currentData().toInt());
}

// An empty result means that nothing usable is selected and the user has already been told, so
// callers simply return. currentRow() is -1 when there is no current cell.
QString NormsDialog::chosenSet() {
    const int row = sets_->currentRow();
    if (row < 0 || sets_->item(row, 1) == nullptr) {
        tell(QStringLiteral("Выберите набор норм в списке."));
        return {};
    }
    return sets_->item(row, 1)->text();
}

void NormsDialog::makeDefault() {
    const QString name = chosenSet();
    if (name.isEmpty()) {
        return;
    }
    attempt([&] {
        journal::NormSets::makeDefault(reader_, name);
        // The kind as the list showed it: the default changed is that kind's.
        const QString kind = sets_->item(sets_->currentRow(), 6)->text();
        showSets();
        tell(QStringLiteral("По набору «%1» теперь читаются %2 в отчетах и выгрузках.").arg(name, kind));
    });
}

void NormsDialog::deleteSet() {
    const QString name = chosenSet();
    if (name.isEmpty()) {
        return;
    }
    // If the removal throws, neither the reread nor the success text is reached, and the note
    // gives the journal's reason.
    attempt([&] {
        journal::NormSets::remove(reader_, name);
        showSets();
        tell(QStringLiteral("Набор норм «%1» удален.").arg(name));
    });
}

// The name is asked for before the file, so a missing name does not cost the user a trip through
// the file dialog.
void NormsDialog::importSet() {
    const QString name = nameField_->text().simplified();
    if (name.isEmpty()) {
        tell(QStringLiteral("Впишите название, под которым сохранить ранги из файла."));
        return;
    }
    const QString path = files_.openFile(this, QStringLiteral("Ранги норм из CSV"), QStringLiteral("CSV (*.csv)"));
    // An empty path means no file was chosen; that is no error, and the note is left as it was.
    if (path.isEmpty()) {
        return;
    }
    // Opening and parsing report failure by value and not by JournalError, so they are handled
    // here, outside attempt().
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        tell(QStringLiteral("Файл %1 не прочитан (%2): проверьте права на файл.").arg(path, file.errorString()));
        return;
    }
    // The file is opened without the Text flag, so the parser gets its bytes and line ends
    // unchanged.
    const belbin::analysis::NormsCsvResult read = belbin::analysis::readNormsCsv(file.readAll().toStdString());
    if (const auto* refusal = std::get_if<belbin::analysis::CsvRefusal>(&read)) {
        tell(QStringLiteral("Файл не принят, %1.")
                 .arg(QString::fromStdString(belbin::analysis::refusalMessage(*refusal))));
        return;
    }
    attempt([&] {
        // Unlike createSet(), cuts in the wrong order are not refused: the lower one is brought
        // down to the upper. Upper 40 with lower 60 is stored as 40 and 40.
        const belbin::analysis::BandCuts cuts{upperField_->value(),
                                              std::min(lowerField_->value(), upperField_->value())};
        // The ranks come ready from the file, so the period and team fields play no part; only the
        // name, kind and cuts are taken from the form.
        if (createNormsFromRanks(reader_, name, std::get<belbin::analysis::RolePercentiles>(read), cuts,
                                 chosenKind()) == NormsCreation::NameTaken) {
            tell(nameTaken(name));
            return;
        }
        showSets();
        tell(QStringLiteral("Ранги из файла сохранены как набор «%1».").arg(name));
    });
}

void NormsDialog::exportSet() {
    const QString name = chosenSet();
    if (name.isEmpty()) {
        return;
    }
    const QString path = files_.saveFile(this, QStringLiteral("Ранги норм в CSV"),
                                         proposedInHome(QStringLiteral("Нормы %1").arg(name), QStringLiteral(".csv")),
                                         QStringLiteral("CSV (*.csv)"), nullptr);
    if (path.isEmpty()) {
        return;
    }
    attempt([&] {
        // The set is looked up by name only after the path is chosen, and it may have left the
        // journal since the table was filled. In that case the list is reread to show this, and no
        // file is written.
        const std::optional<NamedNorms> set = namedNorms(reader_, name);
        if (!set) {
            showSets();
            tell(QStringLiteral("Набора «%1» в журнале уже нет.").arg(name));
            return;
        }
        // A write failure arrives as a value in the result, so attempt() would not report it; its
        // reason is shown here.
        if (const OutputResult written = writeWholeFile(path, belbin::analysis::normsCsv(set->norms, ';'));
            written.failure()) {
            tell(written.failure()->reason);
            return;
        }
        tell(QStringLiteral("Записано: %1").arg(path));
    });
}

// There is one note for the whole dialog and each call replaces its text, so the last message of
// an action is the one that stays.
void NormsDialog::tell(const QString& text) {
    note_->setText(text);
}

// Only JournalError is turned into a message. Other exceptions pass through to the caller, which
// for the buttons is Qt's signal delivery, so an action should not let them out.
void NormsDialog::attempt(const std::function<void()>& action) {
    try {
        action();
    } catch (const journal::JournalError& error) {
        tell(error.reason());
    }
}

} // namespace conductor
