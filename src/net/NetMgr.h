#pragma once
// The game server's and the publisher's web services as the game uses them. So far: the
// once-per-login guard of the anti-addiction logout report, the logout report of the quit
// dialog, and the start-up's version flow.
#include <functional>

#include "engine/core/Object.h"

namespace game {

class NetMgr {
public:
    // Nothing for an adult account that is not a guest, or when the report of this login has
    // started already; otherwise marks it started. The report's request joins with the web
    // services' client.
    static void LogoutReport();
    // Whether the logout report of this login has started.
    static bool IsLogoutReport();
    // A publisher login starts a new round: the next sign-out reports again.
    static void ClearLogoutReport();

    // "player/logout" when the player quits; the quit goes on at once and nothing waits for a
    // reply. The request joins with the game-server client.
    static void QuitGame();

    // The version flow travels on the game server's client, which installs itself here; without
    // one the build's fixed server address serves and no version is asked.
    struct VersionClient {
        // The server-information fetch: calls back once with its success, unless the owner died.
        std::function<void(engine::OwnerToken owner, std::function<void(bool)> done)> getVersionConfig;
        // The "setting/version" request, which reports its own failure.
        std::function<void()> getNowVersion;
    };
    static void SetVersionClient(VersionClient client);
    // Whether a server-information fetch can be made.
    static bool CanGetVersionConfig();
    // Calls back with false at once when no fetch can be made.
    static void GetVersionConfig(engine::OwnerToken owner, std::function<void(bool)> done);
    static void GetNowVersion();
};

}  // namespace game
