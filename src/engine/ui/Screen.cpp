/*
 * Holds one screen size for the whole program; a change is not announced, readers see it when they
 * next ask.
 */
#include "engine/ui/Screen.h"

#include <algorithm>

namespace engine::ui {

namespace {
int gWidth = Screen::kDefaultWidth;
int gHeight = Screen::kDefaultHeight;
}  // namespace

int Screen::width() { return gWidth; }
int Screen::height() { return gHeight; }

void Screen::SetSize(int width, int height) {
    gWidth = std::max(1, width);
    gHeight = std::max(1, height);
}

}  // namespace engine::ui
