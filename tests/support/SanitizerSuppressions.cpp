// The leak checker of the sanitizer build reads these for every test program: SDL's D-Bus
// connection and Mesa's driver keep a few allocations for the life of the process (their
// one-time set-up), which are not ours to free. The function is only looked up by the sanitizer runtime.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libSDL2-2.0.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libEGL_mesa.so\n";
}
