#pragma once

#include "Desktop.h"
#include "SoundPlayer.h"

class QWidget;

namespace desktop {

// The desktop on Linux with X11: full screen instead of a hidden taskbar, XKB groups for the keyboard
// layouts, Alt+Space for the system menu, and the sounds and bitmaps from the program's Qt resources.
class X11Desktop final : public Desktop {
public:
    explicit X11Desktop(QWidget& window);

    void takeOverScreen() override;
    void releaseScreen() override;
    void activateKeyboardLayout(std::string_view layoutId) override;
    void addAboutCommand(std::function<void()> onAbout) override;
    void movePointerTo(std::uint16_t x, std::uint16_t y) override;
    void playSound(std::string_view resourceName) override;
    Bitmap loadBitmap(std::string_view resourceName) override;

private:
    QWidget& window_;
    SoundPlayer sound_;
};

} // namespace desktop
