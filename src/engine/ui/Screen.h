#pragma once
// The size of the screen the UI is laid out for, in pixels. The window backend sets it when the
// window opens or changes; tests set it to the phone sizes they need. A phone in portrait is the
// default, as the game is made for one.
namespace engine::ui {

class Screen {
public:
    static constexpr int kDefaultWidth = 1080;
    static constexpr int kDefaultHeight = 1920;

    static int width();
    static int height();
    // Sizes below one pixel are taken as one, so no scale or division downstream sees zero.
    static void SetSize(int width, int height);
    static void Reset() { SetSize(kDefaultWidth, kDefaultHeight); }
};

}  // namespace engine::ui
