#include "net/NetMgr.h"

#include "data/UserData.h"
#include "engine/app/AppContext.h"
#include "engine/log/Log.h"

namespace game {
namespace {

struct NetMgrState {
    bool _isLogoutReport = false;
    NetMgr::VersionClient versionClient;
};

NetMgrState& State() {
    if (auto* context = engine::AppContext::Current()) return context->Service<NetMgrState>();
    static NetMgrState processState;
    return processState;
}

}  // namespace

void NetMgr::LogoutReport() {
    const UserData& user = UserData::Get();
    if ((!user.isGuest && user.adult == 1) || State()._isLogoutReport) return;
    State()._isLogoutReport = true;
}

bool NetMgr::IsLogoutReport() { return State()._isLogoutReport; }

void NetMgr::ClearLogoutReport() { State()._isLogoutReport = false; }

void NetMgr::QuitGame() {
    engine::LogWarning("[NetMgr.QuitGame] no game-server client yet; the logout report is not sent");
}

void NetMgr::SetVersionClient(VersionClient client) { State().versionClient = std::move(client); }

bool NetMgr::CanGetVersionConfig() { return static_cast<bool>(State().versionClient.getVersionConfig); }

void NetMgr::GetVersionConfig(engine::OwnerToken owner, std::function<void(bool)> done) {
    // A copy: the fetch may install another client while it runs.
    auto fetch = State().versionClient.getVersionConfig;
    if (!fetch) {
        if (done) done(false);
        return;
    }
    fetch(std::move(owner), std::move(done));
}

void NetMgr::GetNowVersion() {
    auto request = State().versionClient.getNowVersion;
    if (request) request();
}

}  // namespace game
