// SPDX-License-Identifier: GPL-3.0-or-later
#include "chart/RoleChart.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// A chart to a screen reader, which reads its name and the description that lists the totals. The commands
// of the chart (its actions, as the context menu offers them) are its accessible actions by their texts.
class AccessibleChart : public QAccessibleWidget {
public:
    explicit AccessibleChart(RoleChart* chart) : QAccessibleWidget(chart, QAccessible::Chart) {}

    QStringList actionNames() const override {
        QStringList names;
        for (const QAction* action : widget()->actions()) {
            names.append(action->text());
        }
        return names;
    }
    QString localizedActionName(const QString& name) const override { return name; }
    QString localizedActionDescription(const QString& name) const override { return name; }
    QStringList keyBindingsForAction(const QString& name) const override {
        const QAction* action = actionNamed(name);
        return action && !action->shortcut().isEmpty() ? QStringList{action->shortcut().toString()} : QStringList();
    }
    // Later, from the event loop: the action may open a dialog, and the screen reader waits for the answer.
    void doAction(const QString& name) override {
        if (QAction* action = actionNamed(name)) {
            QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
        }
    }

private:
    QAction* actionNamed(const QString& name) const {
        for (QAction* action : widget()->actions()) {
            if (action->text() == name) {
                return action;
            }
        }
        return nullptr;
    }
};

QAccessibleInterface* accessibleChart(const QString& className, QObject* object) {
    auto* chart = qobject_cast<RoleChart*>(object);
    return className == QLatin1String("RoleChart") && chart ? new AccessibleChart(chart) : nullptr;
}

} // namespace

RoleChart::RoleChart(QWidget* parent) : QWidget(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleChart);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void RoleChart::clearTitle() {
    data_.title.clear();
    update();
}

void RoleChart::addTitleLine(const chart::TitleLine& line) {
    data_.title.append(line);
    update();
}

QStringList RoleChart::titleLines() const {
    QStringList lines;
    for (const chart::TitleLine& line : data_.title) {
        lines.append(line.text());
    }
    return lines;
}

void RoleChart::clear() {
    data_.bars.clear();
    data_.secondBars.clear();
    data_.legend.clear();
    update();
}

void RoleChart::setSecondSeries(const QList<chart::Bar>& bars, const QStringList& legend) {
    data_.secondBars = bars;
    data_.legend = bars.isEmpty() ? QStringList() : legend;
    update();
}

void RoleChart::addBar(double x, double y, const QString& label) {
    // Kept in ascending x, so that painting from the first bar to the last lets each bar hide the one behind.
    const auto place = std::upper_bound(data_.bars.begin(), data_.bars.end(), x,
                                        [](double x, const chart::Bar& bar) { return x < bar.x; });
    data_.bars.insert(place, chart::Bar{x, y, label});
    update();
}

QStringList RoleChart::barLabels() const {
    QStringList labels;
    for (const chart::Bar& bar : data_.bars) {
        labels.append(bar.label);
    }
    return labels;
}

void RoleChart::setMarksStyle(chart::MarksStyle style) {
    data_.marks = style;
    update();
}

void RoleChart::setDecimalSeparator(const QString& separator) {
    data_.decimalSeparator = separator;
    update();
}

void RoleChart::setDesignedSize(QSize size) {
    designedSize_ = size;
    update();
}

// Drawn at the designed size through a scaled painter: lines and text stay sharp at any size.
void RoleChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QSize drawn = designedSize();
    if (drawn != size() && !drawn.isEmpty()) {
        painter.scale(static_cast<double>(width()) / drawn.width(), static_cast<double>(height()) / drawn.height());
    }
    chart::drawRoleChart(painter, drawn, drawnData());
}

void RoleChart::mousePressEvent(QMouseEvent* event) {
    Q_EMIT mouseDown(event->button());
}

chart::ChartData RoleChart::drawnData() const {
    chart::ChartData data = data_;
    data.frame = {.light = palette().color(QPalette::Light), .shadow = palette().color(QPalette::Dark)};
    return data;
}
