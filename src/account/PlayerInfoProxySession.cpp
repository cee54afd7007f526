/*
 * Finishes the login chain with the achievement reply and handles the server-time request. The
 * handlers store nothing from the replies: they pass the outcome on as notifications, which other
 * parts of the game can act on.
 */
#include "account/PlayerInfoProxy.h"
#include "data/UserData.h"
#include "engine/log/Log.h"
#include "framework/screens/VUIMgr.h"
#include "net/NetMgr.h"
#include "net/NetNames.h"

namespace game {

void PlayerInfoProxy::GetAchievement() {
    NetMgr* net = NetMgr::Instance();
    if (!net || !lifetime_) return;
    net->RequestAchievement(NetMgr::ReplyCallback(*lifetime_, [this](const engine::Json& reply) { GetAchievementS2C(reply); }));
}

void PlayerInfoProxy::GetAchievementS2C(const engine::Json& reply) {
    // A null reply is only logged, as nothing below reads the list.
    if (reply.is_null()) engine::LogWarning("[PlayerInfoProxy] the achievement list did not come; the login ends without it");
    // Depends on the recorded login state and not on the reply, so a list that did not come does
    // not hold this notification back.
    if (UserData::Get().lastLoginStatus == LoginState::wait) SendNotification(kLoginSuccessNotification);
    SendNotification(kLoginCompleteNotification);
    if (VUIMgr* ui = VUIMgr::Instance(); ui && ui->IsActive(kLoginPanelName)) ui->Close(kLoginPanelName);
}

void PlayerInfoProxy::GetServerTimeC2S(bool login) {
    NetMgr* net = NetMgr::Instance();
    if (!net || !lifetime_) return;
    net->RequestServerTime(
        NetMgr::ReplyCallback(*lifetime_, [this, login](const engine::Json& reply) { GetServerTimeS2C(reply, login); }));
}

void PlayerInfoProxy::GetServerTimeS2C(const engine::Json& reply, bool login) {
    // The object test has to come first, because value() throws on JSON that is not an object,
    // null included.
    if (!reply.is_object() || reply.value("success", false) != true) return;
    if (!login) return;
    if (UserData::Get().adult != 1)
        engine::Log("[PlayerInfoProxy] a guest's or a minor's play-time notice is not shown yet; play begins");
    SendNotification(kTapToNextNotification);
}

}  // namespace game
