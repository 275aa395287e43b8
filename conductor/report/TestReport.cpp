#include "TestReport.h"

#include "ChartPainter.h"
#include "ChartTitle.h"
#include "JournalError.h"
#include "Questionnaire.h"
#include "RolePreferences.h"
#include "StatementRoles.h"
#include "TestRecord.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>

#include <algorithm>
#include <functional>
#include <span>
#include <vector>

namespace conductor {

namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const QSize ChartSize(1002, 457); // the layout of the station's chart
const QColor RuleColour(0xa0, 0xa0, 0xa0);
const QColor ShadeColour(0xe6, 0xe6, 0xe6);

constexpr double TitlePoints = 16;
constexpr double HeadingPoints = 12.5;
constexpr double SubheadingPoints = 10.5;
constexpr double BodyPoints = 10;
constexpr double TablePoints = 9;
constexpr double FooterPoints = 8;

QFont reportFont(double points, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// A piece of text in a block, placed across a share of the page's width.
struct Cell {
    QString text{};
    double from = 0; // 0 is the left margin, 1 the right one
    double to = 1;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool struck = false;
};

// One unit of the flowing report: it is never split between pages.
struct Block {
    std::vector<Cell> cells{};
    QFont font = reportFont(BodyPoints);
    double spaceBefore = 0; // points, dropped at the top of a page
    double padding = 0;     // points round each cell's text
    bool shaded = false;
    bool ruled = false;                       // a thin line along its bottom
    bool keepWithNext = false;                // a heading goes to the next page with what it heads
    double heightPerWidth = 0;                // a drawing: its height for the page's width
    std::function<void(QPainter&)> drawing{}; // in ChartSize units
};

Block paragraph(const QString& text, QFont font = reportFont(BodyPoints), double spaceBefore = 3) {
    return {.cells = {Cell{.text = text}}, .font = font, .spaceBefore = spaceBefore};
}

Block heading(const QString& text, double points = HeadingPoints, double spaceBefore = 14) {
    Block block = paragraph(text, reportFont(points, true), spaceBefore);
    block.keepWithNext = true;
    return block;
}

Block tableRow(std::vector<Cell> cells, bool header = false) {
    return {.cells = std::move(cells),
            .font = reportFont(TablePoints, header),
            .padding = 2,
            .shaded = header,
            .ruled = true,
            .keepWithNext = header};
}

// --- what the report says ----------------------------------------------------------------------------------

QString durationText(const std::optional<int>& seconds) {
    if (!seconds) {
        return QStringLiteral("—");
    }
    return QStringLiteral("%1 мин %2 с").arg(*seconds / 60).arg(*seconds % 60);
}

QString roleName(int role) {
    return fromUtf8(questionnaire::roleName(role));
}

int totalOf(const belbin::RoleScores& totals, int role) {
    return totals[static_cast<std::size_t>(role - 1)];
}

// Roles in ranked order, those of one total joined: "А, Б — 15; В — 10".
QString rolesByTotal(std::span<const int> roles, const belbin::RoleScores& totals) {
    QStringList groups;
    QStringList names;
    for (std::size_t i = 0; i < roles.size(); ++i) {
        names << roleName(roles[i]);
        const int total = totalOf(totals, roles[i]);
        if (i + 1 == roles.size() || totalOf(totals, roles[i + 1]) != total) {
            groups << QStringLiteral("%1 — %2").arg(names.join(QStringLiteral(", "))).arg(total);
            names.clear();
        }
    }
    return groups.isEmpty() ? QStringLiteral("нет") : groups.join(QStringLiteral("; "));
}

void addIdentity(std::vector<Block>& blocks, const journal::StoredTest& test) {
    const auto line = [&](const QString& label, const QString& value) {
        Block block = tableRow({Cell{.text = label, .to = 0.28}, Cell{.text = value, .from = 0.28}});
        block.font = reportFont(BodyPoints);
        block.ruled = false;
        block.padding = 1;
        blocks.push_back(block);
    };
    line(QStringLiteral("Код"), test.code);
    line(QStringLiteral("Фамилия"), test.surname);
    line(QStringLiteral("Дата"), test.dateText);
    line(QStringLiteral("Начало"), test.startText);
    line(QStringLiteral("Окончание"), test.complete ? test.endText : QStringLiteral("тест не завершен"));
    line(QStringLiteral("Продолжительность"), durationText(test.durationSeconds));
    line(QStringLiteral("Станция"), test.station);
}

chart::ChartData chartData(const journal::StoredTest& test, const belbin::RoleScores& totals) {
    chart::ChartData data;
    data.title.append(chart::chartTitleLine(
        belbin::resultTitle(test.code.toStdString(), test.surname.toStdString(), test.dateText.toStdString())));
    for (int role = 1; role <= Roles; ++role) {
        data.bars.append(chart::Bar{static_cast<double>(role), static_cast<double>(totalOf(totals, role)),
                                    fromUtf8(questionnaire::roleShortName(role))});
    }
    data.decimalSeparator = QStringLiteral(",");
    return data;
}

void addResult(std::vector<Block>& blocks, const journal::StoredTest& test, const belbin::RoleScores& totals) {
    Block chartBlock{.spaceBefore = 10, .heightPerWidth = static_cast<double>(ChartSize.height()) / ChartSize.width()};
    const chart::ChartData data = chartData(test, totals);
    chartBlock.drawing = [data](QPainter& painter) { chart::drawRoleChart(painter, ChartSize, data); };
    blocks.push_back(chartBlock);

    blocks.push_back(heading(QStringLiteral("Итоги по ролям")));
    const Cell role{.to = 0.5};
    const Cell points{.from = 0.5, .to = 0.6, .alignment = Qt::AlignRight};
    const Cell share{.from = 0.6, .to = 0.71, .alignment = Qt::AlignRight};
    const Cell preference{.from = 0.73, .to = 1};
    const auto row = [&](const QString& a, const QString& b, const QString& c, const QString& d) {
        return std::vector<Cell>{{a, role.from, role.to, role.alignment},
                                 {b, points.from, points.to, points.alignment},
                                 {c, share.from, share.to, share.alignment},
                                 {d, preference.from, preference.to, preference.alignment}};
    };
    blocks.push_back(tableRow(
        row(QStringLiteral("Роль"), QStringLiteral("Баллы"), QStringLiteral("Доля"), QStringLiteral("")), true));
    const belbin::analysis::RolePreferences preferences = belbin::analysis::rolePreferences(totals);
    const std::span<const int> least = preferences.leastPreferred();
    int sum = 0;
    for (const int total : totals) {
        sum += total;
    }
    for (int r = 1; r <= Roles; ++r) {
        QString mark;
        if (preferences.prefers(r)) {
            mark = QStringLiteral("предпочитаемая");
        } else if (std::find(least.begin(), least.end(), r) != least.end()) {
            mark = QStringLiteral("наименее предпочитаемая");
        }
        const int total = totalOf(totals, r);
        blocks.push_back(
            tableRow(row(roleName(r), QString::number(total),
                         chart::markText(total, sum, chart::MarksStyle::Percentages, QStringLiteral(",")), mark)));
    }
    blocks.push_back(paragraph(QStringLiteral("Предпочитаемые роли: %1.").arg(preferredRolesText(totals)),
                               reportFont(BodyPoints), 8));
    blocks.push_back(paragraph(QStringLiteral("Наименее предпочитаемые роли: %1.").arg(rolesByTotal(least, totals))));
}

void addRoleDescriptions(std::vector<Block>& blocks) {
    blocks.push_back(heading(QStringLiteral("Описание ролей")));
    bool headingNext = true; // a role's name comes first and after each empty line
    for (const std::string_view line : questionnaire::roleDescriptions()) {
        const QString text = fromUtf8(line).trimmed();
        if (text.isEmpty()) {
            headingNext = true;
            continue;
        }
        blocks.push_back(headingNext ? heading(text, SubheadingPoints, 8) : paragraph(text));
        headingNext = false;
    }
}

std::vector<Cell> answerCells(const QString& position, const QString& statement, const QString& role,
                              const QString& points, const QString& struck) {
    return {{position, 0, 0.04, Qt::AlignLeft},
            {statement, 0.04, 0.63, Qt::AlignLeft},
            {role, 0.64, 0.79, Qt::AlignLeft},
            {points, 0.79, 0.87, Qt::AlignRight},
            {struck, 0.88, 1, Qt::AlignLeft}};
}

const journal::StoredTopic* answersOf(const journal::StoredTest& test, int topic) {
    const auto found = std::find_if(test.topics.begin(), test.topics.end(),
                                    [topic](const journal::StoredTopic& stored) { return stored.topic == topic; });
    return found == test.topics.end() ? nullptr : &*found;
}

void addAnswers(std::vector<Block>& blocks, const journal::StoredTest& test) {
    blocks.push_back(heading(QStringLiteral("Ответы по темам")));
    blocks.push_back(paragraph(QStringLiteral("Вычеркнутые испытуемым утверждения перечеркнуты и отмечены в последнем "
                                              "столбце: их баллы не засчитываются.")));
    for (int topic = 1; topic <= Topics; ++topic) {
        blocks.push_back(heading(fromUtf8(questionnaire::topicTitle(topic)), SubheadingPoints, 10));
        const journal::StoredTopic* answers = answersOf(test, topic);
        if (answers == nullptr) {
            blocks.push_back(paragraph(QStringLiteral("Тема не пройдена.")));
            continue;
        }
        blocks.push_back(tableRow(answerCells(QStringLiteral("№"), QStringLiteral("Утверждение"),
                                              QStringLiteral("Роль"), QStringLiteral("Баллы"), QString()),
                                  true));
        for (int position = 1; position <= Positions; ++position) {
            const auto index = static_cast<std::size_t>(position - 1);
            const bool struck = answers->struck[index];
            Block row = tableRow(answerCells(
                QString::number(position), fromUtf8(questionnaire::statement(topic, position)),
                fromUtf8(questionnaire::roleShortName(roleOfStatement(topic, position))),
                QString::number(answers->points[index]), struck ? QStringLiteral("вычеркнуто") : QString()));
            row.cells[1].struck = struck;
            blocks.push_back(row);
        }
    }
}

std::vector<Block> reportBlocks(const journal::StoredTest& test) {
    std::vector<Block> blocks;
    blocks.push_back(paragraph(QStringLiteral("Результат теста ролей в команде"), reportFont(TitlePoints, true), 0));
    blocks.back().spaceBefore = 0;
    Block gap = paragraph(QString(), reportFont(4), 0);
    blocks.push_back(gap);
    addIdentity(blocks, test);
    if (test.totals) {
        addResult(blocks, test, *test.totals);
    } else {
        blocks.push_back(paragraph(QStringLiteral("Тест не завершен: пройдено тем — %1 из %2, итогов нет.")
                                       .arg(test.topics.size())
                                       .arg(Topics),
                                   reportFont(BodyPoints, true), 10));
    }
    addRoleDescriptions(blocks);
    addAnswers(blocks, test);
    return blocks;
}

// --- laying the blocks out on pages ------------------------------------------------------------------------

struct Placement {
    int page = 1;
    QRectF rect; // in the device's units, from the top left of the page's printable area
};

class ReportPages {
public:
    explicit ReportPages(QPagedPaintDevice& device)
        : device_(device), unit_(device.logicalDpiY() / 72.0), width_(device.width()),
          footerHeight_(QFontMetricsF(reportFont(FooterPoints), &device).height() + 6 * unit_),
          bodyHeight_(device.height() - footerHeight_) {}

    std::vector<Placement> place(const std::vector<Block>& blocks) const {
        std::vector<double> heights;
        heights.reserve(blocks.size());
        for (const Block& block : blocks) {
            heights.push_back(heightOf(block));
        }
        std::vector<Placement> placements;
        int page = 1;
        double top = 0;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            double space = top > 0 ? blocks[i].spaceBefore * unit_ : 0;
            double needed = space + heights[i];
            // A heading, and the header row of a table after it, stay with the first line they head.
            for (std::size_t next = i; blocks[next].keepWithNext && next + 1 < blocks.size(); ++next) {
                needed += blocks[next + 1].spaceBefore * unit_ + heights[next + 1];
            }
            if (top > 0 && top + needed > bodyHeight_) {
                ++page;
                top = 0;
                space = 0;
            }
            placements.push_back({page, QRectF(0, top + space, width_, heights[i])});
            top += space + heights[i];
        }
        return placements;
    }

    // Returns the number of pages, 0 when the device could not be painted on.
    int paint(const std::vector<Block>& blocks, const QString& footer) {
        const std::vector<Placement> placements = place(blocks);
        const int pages = placements.empty() ? 0 : placements.back().page;
        QPainter painter;
        int current = 0;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (placements[i].page != current) {
                if (current > 0 && shown(current)) {
                    paintFooter(painter, footer, current, pages);
                }
                current = placements[i].page;
                if (shown(current) && !startPage(painter)) {
                    return 0;
                }
            }
            if (shown(current)) {
                paintBlock(painter, blocks[i], placements[i].rect);
            }
        }
        if (current > 0 && shown(current)) {
            paintFooter(painter, footer, current, pages);
        }
        return pages;
    }

private:
    bool shown(int page) const {
        const QPageRanges ranges = device_.pageRanges();
        return ranges.isEmpty() || ranges.contains(page);
    }

    bool startPage(QPainter& painter) {
        if (!painter.isActive()) {
            return painter.begin(&device_);
        }
        return device_.newPage();
    }

    QRectF textRect(const Block& block, const Cell& cell, const QRectF& rect) const {
        const double padding = block.padding * unit_;
        const double left = rect.left() + cell.from * rect.width() + padding;
        const double right = rect.left() + cell.to * rect.width() - padding;
        return QRectF(left, rect.top() + padding, std::max(right - left, 1.0), rect.height() - 2 * padding);
    }

    double heightOf(const Block& block) const {
        if (block.drawing) {
            return width_ * block.heightPerWidth;
        }
        const QFontMetricsF metrics(block.font, &device_);
        double height = metrics.height();
        for (const Cell& cell : block.cells) {
            const QRectF room = textRect(block, cell, QRectF(0, 0, width_, 1e9));
            const QRectF needed =
                metrics.boundingRect(QRectF(room.topLeft(), QSizeF(room.width(), 1e9)), flags(cell), cell.text);
            height = std::max(height, needed.height());
        }
        return height + 2 * block.padding * unit_;
    }

    static int flags(const Cell& cell) { return static_cast<int>(cell.alignment | Qt::AlignTop) | Qt::TextWordWrap; }

    void paintBlock(QPainter& painter, const Block& block, const QRectF& rect) const {
        if (block.shaded) {
            painter.fillRect(rect, ShadeColour);
        }
        if (block.drawing) {
            painter.save();
            painter.setViewport(rect.toRect());
            painter.setWindow(QRect(QPoint(), ChartSize));
            block.drawing(painter);
            painter.restore();
        }
        painter.setPen(Qt::black);
        for (const Cell& cell : block.cells) {
            QFont font = block.font;
            font.setStrikeOut(cell.struck);
            painter.setFont(font);
            painter.drawText(textRect(block, cell, rect), flags(cell), cell.text);
        }
        if (block.ruled) {
            painter.setPen(QPen(RuleColour, 0.5 * unit_));
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        }
    }

    void paintFooter(QPainter& painter, const QString& footer, int page, int pages) const {
        const QRectF rect(0, device_.height() - footerHeight_ + 6 * unit_, width_, footerHeight_ - 6 * unit_);
        painter.setPen(QPen(RuleColour, 0.5 * unit_));
        painter.drawLine(QPointF(0, rect.top() - 3 * unit_), QPointF(width_, rect.top() - 3 * unit_));
        painter.setPen(Qt::black);
        painter.setFont(reportFont(FooterPoints));
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop, footer);
        painter.drawText(rect, Qt::AlignRight | Qt::AlignTop, QStringLiteral("Страница %1 из %2").arg(page).arg(pages));
    }

    QPagedPaintDevice& device_;
    double unit_; // device units per point
    double width_;
    double footerHeight_;
    double bodyHeight_;
};

journal::JournalError writeFailed(const QString& path, const QString& reason) {
    return journal::JournalError(journal::JournalError::Kind::WriteFailed,
                                 QStringLiteral("не удается записать %1: %2").arg(path, reason));
}

} // namespace

void prepareReportPage(QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 15, 15, 12),
                                     QPageLayout::Millimeter));
}

int paintTestReport(QPagedPaintDevice& device, const journal::StoredTest& test) {
    ReportPages pages(device);
    return pages.paint(reportBlocks(test),
                       QStringLiteral("Код: %1 · Тест ролей в команде от %2").arg(test.code, test.dateText));
}

void writeTestReportPdf(const journal::StoredTest& test, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw writeFailed(path, file.errorString());
    }
    {
        QPdfWriter pdf(&file);
        pdf.setCreator(QStringLiteral("VELTJournal"));
        pdf.setTitle(QStringLiteral("Результат теста ролей в команде"));
        prepareReportPage(pdf);
        if (paintTestReport(pdf, test) == 0) {
            file.cancelWriting();
            throw writeFailed(path, QStringLiteral("не удалось нарисовать страницы"));
        }
    } // the writer finishes the file when it goes
    if (!file.commit()) {
        throw writeFailed(path, file.errorString());
    }
}

bool printTestReport(const journal::StoredTest& test, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    prepareReportPage(printer);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("Печать результата теста"));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&test](QPrinter* target) { paintTestReport(*target, test); });
    return preview.exec() == QDialog::Accepted;
}

QString preferredRolesText(const belbin::RoleScores& totals) {
    const belbin::analysis::RolePreferences preferences = belbin::analysis::rolePreferences(totals);
    return rolesByTotal(preferences.preferred(), totals);
}

} // namespace conductor
