// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CheckImage.h"

#include "desktop/Desktop.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPixmap>

#include <cstring>

namespace {

class AccessibleCheckImage : public QAccessibleWidget {
public:
    explicit AccessibleCheckImage(CheckImage* image) : QAccessibleWidget(image, QAccessible::Button) {}

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            static_cast<CheckImage*>(widget())->press();
        }
    }
};

QAccessibleInterface* accessibleCheckImage(const QString& className, QObject* object) {
    auto* image = qobject_cast<CheckImage*>(object);
    return className == QLatin1String("CheckImage") && image ? new AccessibleCheckImage(image) : nullptr;
}

} // namespace

CheckImage::CheckImage(QWidget* parent) : QLabel(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleCheckImage);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setScaledContents(true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CheckImage::showBitmap(const desktop::Bitmap& bitmap) {
    setPixmap(QPixmap::fromImage(withBackgroundTransparent(imageOf(bitmap))));
}

void CheckImage::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

// The platform delivers the second press of a double click as a double click; by default it would count
// as a press of its own, and its release would take back the first click.
void CheckImage::mouseDoubleClickEvent(QMouseEvent* event) {
    pressed_ = false;
    event->accept();
}

void CheckImage::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    const bool clickedHere =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (clickedHere) {
        Q_EMIT clicked();
    }
}

// A transparent picture leaves out every pixel of the colour of its bottom-left pixel.
QImage withBackgroundTransparent(QImage image) {
    if (image.isNull()) {
        return image;
    }
    const QRgb background = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == background) {
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
            }
        }
    }
    return image;
}

QImage imageOf(const desktop::Bitmap& bitmap) {
    const auto pixelCount = static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height);
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.pixels.size() < pixelCount) {
        return {};
    }
    QImage image(bitmap.width, bitmap.height, QImage::Format_ARGB32);
    for (int y = 0; y < bitmap.height; ++y) {
        const auto rowStart = static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width);
        // Format_ARGB32 keeps each pixel as one 0xAARRGGBB word, as the bitmap does.
        std::memcpy(image.scanLine(y), bitmap.pixels.data() + rowStart,
                    static_cast<std::size_t>(bitmap.width) * sizeof(std::uint32_t));
    }
    return image;
}
