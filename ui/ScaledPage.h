// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one place where the designed page is scaled to the window: it keeps, for every control placed by
// hand, the geometry, font and icon size it was made with, and applies them scaled whenever the scale
// changes. Fonts are scaled as fonts (pixel or point sizes), so that text is drawn sharp at any size.

#include "ui/PageScale.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

// A font designed in pixels or points, with its character height scaled and rounded down.
QFont scaledFont(const pagescale::PageScale& scale, const QFont& designed);

class ScaledPage : public QObject {
    Q_OBJECT

public:
    // The panels are the page: their direct children are offset to where the page lies in the window.
    ScaledPage(QWidget& window, QList<QWidget*> panels);

    // Takes every control placed by hand inside the panels that it does not know yet, as it is now (its
    // designed geometry), and shows it at the current scale. Called once the controls are made, and again
    // whenever controls are added.
    void takeNewControls();
    void setScale(const pagescale::PageScale& scale);
    const pagescale::PageScale& scale() const { return scale_; }
    QFont scaledFont(const QFont& designed) const;

private:
    struct Designed {
        QRect geometry;
        bool onPage = false;
        std::optional<QFont> font;
        std::optional<QSize> iconSize;
    };

    void take(QWidget& control, bool onPage);
    void apply(QWidget& control, const Designed& designed) const;

    QWidget& window_;
    QFont windowFont_;
    QList<QWidget*> panels_;
    QHash<QWidget*, Designed> designed_;
    pagescale::PageScale scale_;
};
