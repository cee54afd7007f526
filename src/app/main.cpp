// The game's entry point: a window when the machine has a display (or --headless to run without
// one for a few seconds, as the tests and CI do). --demo runs the rendering demo instead of the
// game (RunGame reads it, with --seconds).
#include <cstdlib>
#include <string_view>

#include "app/GameMain.h"

int main(int argc, char** argv) {
    bool headless = std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--headless") headless = true;
    return game::RunGame(argc, argv, headless);
}
