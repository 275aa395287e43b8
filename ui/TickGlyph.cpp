// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TickGlyph.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>

namespace {

// The tick's design, on a square of 20 x 20 units: a polyline with round joins and ends, 3 units wide.
constexpr double DesignUnits = 20.0;
constexpr double StrokeUnits = 3.0;
constexpr std::array<QPointF, 3> TickPoints{QPointF(4, 10), QPointF(8, 15), QPointF(16, 4)};

class TickIconEngine final : public QIconEngine {
public:
    explicit TickIconEngine(const QColor& colour) : colour_(colour) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        // Square, in the middle of the rectangle asked for.
        const double side = std::min(rect.width(), rect.height());
        const double unit = side / DesignUnits;
        const QPointF origin(rect.x() + (rect.width() - side) / 2.0, rect.y() + (rect.height() - side) / 2.0);
        QPainterPath tick(origin + TickPoints[0] * unit);
        for (std::size_t point = 1; point < TickPoints.size(); ++point) {
            tick.lineTo(origin + TickPoints[point] * unit);
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(colour_, StrokeUnits * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPath(tick);
        painter->restore();
    }

    // QIconEngine's own pixmap leaves the ground as the new pixmap has it, black on X11.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new TickIconEngine(colour_); }

private:
    QColor colour_;
};

} // namespace

QIcon tickGlyph(const QColor& colour) {
    return QIcon(new TickIconEngine(colour));
}
