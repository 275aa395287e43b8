// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A recording fake of the desktop for the window tests: every call is logged in order as a short text
// ("activateKeyboardLayout 00000419"), and the two check bitmaps are tiny pictures of different colours.
// The About command is the real Alt+Space menu of the X11 desktop, and its callback is also kept so that
// a test can choose the command directly.

#include "desktop/AltSpaceMenu.h"
#include "desktop/Desktop.h"

#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testing_ui {

inline constexpr std::uint32_t TickColour = 0xFF008000;
inline constexpr std::uint32_t EmptyBoxColour = 0xFFFFFFFF;
// The bottom-left pixel: the background that a transparent picture leaves out.
inline constexpr std::uint32_t BitmapBackground = 0xFFC0C0C0;

struct DesktopLog {
    std::vector<std::string> calls;
    std::function<void()> onAbout;

    bool contains(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
};

class FakeDesktop final : public desktop::Desktop {
public:
    FakeDesktop(std::shared_ptr<DesktopLog> log, QWidget& window) : log_(std::move(log)), window_(window) {}

    void takeOverScreen() override { record("takeOverScreen"); }
    void releaseScreen() override { record("releaseScreen"); }
    void activateKeyboardLayout(std::string_view layoutId) override {
        record("activateKeyboardLayout " + std::string(layoutId));
    }
    void addAboutCommand(std::function<void()> onAbout) override {
        record("addAboutCommand");
        log_->onAbout = onAbout;
        new desktop::AltSpaceMenu(window_, std::move(onAbout)); // a child of the window
    }
    void takeInputFocus() override { record("takeInputFocus"); }
    void movePointerTo(std::uint16_t x, std::uint16_t y) override {
        record("movePointerTo " + std::to_string(x) + " " + std::to_string(y));
    }
    void playSound(std::string_view resourceName) override { record("playSound " + std::string(resourceName)); }
    desktop::Bitmap loadBitmap(std::string_view resourceName) override {
        record("loadBitmap " + std::string(resourceName));
        const std::uint32_t colour = resourceName == desktop::TickBitmap ? TickColour : EmptyBoxColour;
        return {2, 2, {colour, colour, BitmapBackground, colour}};
    }

private:
    void record(std::string call) { log_->calls.push_back(std::move(call)); }

    std::shared_ptr<DesktopLog> log_;
    QWidget& window_;
};

// A factory for MainWindow that hands it a fake recording into the given log.
inline auto fakeDesktopFactory(std::shared_ptr<DesktopLog> log) {
    return [log](QWidget& window) -> std::unique_ptr<desktop::Desktop> {
        return std::make_unique<FakeDesktop>(log, window);
    };
}

} // namespace testing_ui
