#include "server/Replies.h"

#include "server/Achievements.h"

namespace server {

Reply Reply::No(std::string_view reason, std::optional<std::int64_t> player) {
    Reply reply = Ok({{"success", false}, {"reason", std::string(reason)}}, player);
    reply.refusal = std::string(reason);
    return reply;
}

engine::Json PlayerReply(Connection& c, const Player& player, engine::Json data) {
    // The versions of the tables the game caches (channels, notices, questionnaire); nothing
    // here changes them yet.
    data["cver"] = 1;
    data["nver"] = 1;
    data["qver"] = 1;
    return engine::Json{
        {"success", true},
        {"data", std::move(data)},
        {"user", UserPart(player)},
        {"achieves", AchievementsJson(c, player.id)},
        {"goods", engine::Json::array()},
        {"global", GlobalPart(c)},
        {"quiz", engine::Json::object()},
    };
}

}  // namespace server
