// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/X11Desktop.h"

#include "desktop/AltSpaceMenu.h"
#include "desktop/FirstFrameWatch.h"
#include "desktop/SoundModule.h"
#include "desktop/X11InputFocus.h"
#include "desktop/X11Keyboard.h"

#include <QCursor>
#include <QImage>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <array>
#include <span>

namespace desktop {

namespace {

struct NamedResource {
    std::string_view name;
    const char* path;
};

constexpr std::array Sounds{
    NamedResource{StartSound, ":/sounds/ID_START.wav"},
    NamedResource{FinishSound, ":/sounds/ID_FINISH.wav"},
};

constexpr std::array Bitmaps{
    NamedResource{TickBitmap, ":/bitmaps/CHECKBOX.bmp"},
    NamedResource{EmptyBoxBitmap, ":/bitmaps/UNCHECKBOX.bmp"},
};

QString latin1(std::string_view text) {
    return QLatin1String(text.data(), static_cast<qsizetype>(text.size()));
}

// Resource names do not depend on case (the Windows program asks for "ID_start"); empty when unknown.
QString resourcePath(std::span<const NamedResource> resources, std::string_view name) {
    for (const auto& resource : resources) {
        if (latin1(resource.name).compare(latin1(name), Qt::CaseInsensitive) == 0) {
            return QString::fromLatin1(resource.path);
        }
    }
    return {};
}

Bitmap bitmapOf(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    Bitmap bitmap{argb.width(), argb.height(), {}};
    bitmap.pixels.reserve(static_cast<std::size_t>(argb.width()) * static_cast<std::size_t>(argb.height()));
    for (int y = 0; y < argb.height(); ++y) {
        // Format_ARGB32 keeps each pixel as one 0xAARRGGBB word.
        const auto* row = reinterpret_cast<const std::uint32_t*>(argb.constScanLine(y));
        bitmap.pixels.insert(bitmap.pixels.end(), row, row + argb.width());
    }
    return bitmap;
}

} // namespace

// The audio libraries take longer to load than the rest of the start-up. The start sound, asked for before
// the window is first shown, plays asynchronously anyway: it waits for the module, loaded right after the
// window's first frame, and starts a moment later.
X11Desktop::X11Desktop(QWidget& window)
    : window_(window), keyboardGroupAtStart_(lockedX11KeyboardGroup()),
      soundModuleLoad_(std::make_unique<FirstFrameWatch>(window, [this] { loadSoundModuleAndPlayPending(); })) {}

// A window manager sizes a full-screen window, also when the screen's resolution changes; without one, the
// window must take the screen's size itself, and again whenever the screen changes it.
void X11Desktop::takeOverScreen() {
    coverScreen();
    window_.setWindowState(window_.windowState() | Qt::WindowFullScreen);
    screenFollow_ = std::make_unique<QObject>();
    if (QScreen* screen = window_.screen()) {
        QObject::connect(screen, &QScreen::geometryChanged, screenFollow_.get(), [this] { coverScreen(); });
    }
}

void X11Desktop::coverScreen() {
    if (const QScreen* screen = window_.screen()) {
        window_.setGeometry(screen->geometry());
    }
}

void X11Desktop::releaseScreen() {
    screenFollow_.reset();
    window_.setWindowState(window_.windowState() & ~Qt::WindowFullScreen);
    if (keyboardGroupAtStart_) {
        lockX11KeyboardGroup(*keyboardGroupAtStart_);
    }
}

void X11Desktop::activateKeyboardLayout(std::string_view layoutId) {
    activateX11KeyboardLayout(layoutId);
}

void X11Desktop::addAboutCommand(std::function<void()> onAbout) {
    new AltSpaceMenu(window_, std::move(onAbout)); // a child of the window, which deletes it
}

void X11Desktop::takeInputFocus() {
    // A window that has no native window yet cannot be shown: it needs no focus.
    if (window_.windowHandle() != nullptr && window_.internalWinId() != 0) {
        takeX11InputFocusWithoutWindowManager(window_.internalWinId());
    }
}

void X11Desktop::movePointerTo(std::uint16_t x, std::uint16_t y) {
    QCursor::setPos(window_.screen(), x, y);
}

void X11Desktop::playSound(std::string_view resourceName) {
    const QString path = resourcePath(Sounds, resourceName);
    if (path.isEmpty()) {
        return;
    }
    if (!soundModuleLoaded_) {
        pendingSound_ = path; // a later sound replaces it, as it would replace one playing
    } else if (sound_) {
        sound_->play(path);
    }
}

void X11Desktop::loadSoundModuleAndPlayPending() {
    sound_ = loadSoundModule();
    soundModuleLoaded_ = true;
    if (sound_ && !pendingSound_.isEmpty()) {
        sound_->play(pendingSound_);
    }
    pendingSound_.clear();
}

Bitmap X11Desktop::loadBitmap(std::string_view resourceName) {
    const QString path = resourcePath(Bitmaps, resourceName);
    if (path.isEmpty()) {
        return {};
    }
    const QImage image(path);
    return image.isNull() ? Bitmap{} : bitmapOf(image);
}

} // namespace desktop
