#pragma once
// The game's start-up as a program: the registry, the app context with the services of the
// layers above the framework, the first scene "LogoScene", and the main loop on the real clock
// until the game asks to quit (or, with --seconds N, for N seconds; headless runs default to a
// few seconds, long enough for the start-up to reach the menu scene).
namespace game {

// headless: no window and no sound device (the null backends). Returns the process exit code.
int RunGame(int argc, char** argv, bool headless);

}  // namespace game
