// joinery-server: the game's local server. Runs in the foreground until SIGINT or SIGTERM; prints
// one line, "listening on http://127.0.0.1:PORT/", once it accepts requests (scripts read it).
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <pthread.h>

#include "server/GameServer.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string why;
    bool help = false;
    auto config = server::ParseCommandLine(args, why, help);
    if (!config) {
        if (!help) std::fprintf(stderr, "joinery-server: %s\n", why.c_str());
        std::fputs(server::kUsage, help ? stdout : stderr);
        return help ? 0 : 2;
    }

    // The signals are taken by sigwait below; blocked before any thread starts, so that no worker
    // thread is interrupted by one.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto server = server::GameServer::Open(std::move(*config), why);
    if (!server || !server->Start(why)) {
        std::fprintf(stderr, "joinery-server: %s\n", why.c_str());
        return 1;
    }
    std::printf("listening on %s\n", server->BaseUrl().c_str());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    std::fprintf(stderr, "joinery-server: stopping (%s)\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
    server->Stop();
    return 0;
}
