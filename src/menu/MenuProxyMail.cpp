/*
 * Requests the mail list and, once a reply reports success, stores its data for the menu and
 * prompts a new popup check.
 */
#include "data/GameConfigs.h"
#include "engine/platform/Clock.h"
#include "menu/MenuNames.h"
#include "menu/MenuProxy.h"
#include "net/NetMgr.h"

namespace game {

void MenuProxy::RequestMailList() {
    if (NetMgr* net = NetMgr::Instance())
        net->RequestMails(NetMgr::ReplyCallback(*lifetime_, [this](const engine::Json& reply) { GetMailCallBack(reply); }));
}

void MenuProxy::GetMailCallBack(const engine::Json& reply) {
    if (!reply.is_object() || reply.value("success", false) != true) return;
    auto data = reply.find("data");
    // Success without "data" replaces the old list with null.
    GameConfigs::Get().mailJsonData = data == reply.end() ? engine::Json() : *data;
    // Set before the notification, so its receivers find the new hour.
    mailHour = engine::Clock::Now().hour;
    SendNotification(kCheckPopupStateNotification);
}

}  // namespace game
