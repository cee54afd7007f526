// The endpoints of a signed-in player.
#include "engine/log/Log.h"
#include "protocol/Messages.h"
#include "server/Clock.h"
#include "server/Database.h"
#include "server/Handlers.h"
#include "server/Levels.h"
#include "server/Replies.h"
#include "server/Store.h"

namespace server::handlers {

Reply PlayerInit(Services& s, const RequestContext& r) {
    std::string why;
    if (!protocol::ReadStrict<protocol::PlayerInitRequest>(r.body, why)) {
        engine::Log("[PlayerInit] bad body: " + why);
        return Reply::Refuse(protocol::codes::kBadRequest);
    }
    return s.db.Read([&](Connection& c) -> Reply {
        auto player = FindPlayer(c, *r.player);
        if (!player) return Reply::Refuse(protocol::codes::kSessionExpired);
        engine::Json reply = PlayerReply(c, *player);
        reply["pubnum"] = PublishedSince(c, player->id, DayStart(r.now));
        return Reply::Ok(std::move(reply), player->id);
    });
}

}  // namespace server::handlers
