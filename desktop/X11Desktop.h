// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "desktop/Desktop.h"
#include "desktop/SoundOutput.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace desktop {

// The desktop on Linux with X11: full screen instead of a hidden taskbar, XKB groups for the keyboard
// layouts, Alt+Space for the system menu, the input focus set by the program in a bare X session, and the sounds and
// bitmaps from the program's Qt resources. The sounds play through the module belbin_sound, loaded once the window has
// been painted for the first time: a sound asked for before then waits for it. An XKB group holds for the whole
// display, not for the window alone: the group locked when the program started is locked again when the window
// releases the screen, however it closes.
class X11Desktop final : public Desktop {
public:
    explicit X11Desktop(QWidget& window);

    void takeOverScreen() override;
    void releaseScreen() override;
    void activateKeyboardLayout(std::string_view layoutId) override;
    void addAboutCommand(std::function<void()> onAbout) override;
    void takeInputFocus() override;
    void movePointerTo(std::uint16_t x, std::uint16_t y) override;
    void playSound(std::string_view resourceName) override;
    Bitmap loadBitmap(std::string_view resourceName) override;

private:
    void loadSoundModuleAndPlayPending();
    void coverScreen();

    QWidget& window_;
    std::unique_ptr<SoundOutput> sound_;
    bool soundModuleLoaded_ = false; // tried, whether it loaded or not
    QString pendingSound_;
    std::optional<unsigned> keyboardGroupAtStart_;
    std::unique_ptr<QObject> soundModuleLoad_; // waits for the window's first frame
    std::unique_ptr<QObject> screenFollow_;    // while the screen is taken over: its geometry changes
};

} // namespace desktop
