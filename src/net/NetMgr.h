#pragma once
// The publisher's web services as the game uses them. So far: the once-per-login guard of the
// anti-addiction logout report.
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
};

}  // namespace game
