#include "net/NetMgr.h"

#include "data/UserData.h"
#include "engine/app/AppContext.h"

namespace game {
namespace {

struct NetMgrState {
    bool _isLogoutReport = false;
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

}  // namespace game
