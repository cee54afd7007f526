/*
 * Builds the refusal replies and the body that login and player-init share, reading the latter
 * through the caller's connection.
 */
#include "server/Replies.h"

#include "server/Achievements.h"
#include "server/Content.h"

namespace server {

// The body carries the refusal as "success" false with the reason, and `refusal` keeps the same
// reason outside the body.
Reply Reply::No(std::string_view reason, std::optional<std::int64_t> player) {
    Reply reply = Ok({{"success", false}, {"reason", std::string(reason)}}, player);
    reply.refusal = std::string(reason);
    return reply;
}

Reply Reply::Gone(std::string_view reason, std::optional<std::int64_t> player) {
    Reply reply = No(reason, player);
    reply.code = std::string(protocol::codes::kLevelGone);
    return reply;
}

engine::Json PlayerReply(Connection& c, const Player& player, engine::Json data) {
    // The versions of the tables the game caches: it asks for one when its copy is of another.
    data["cver"] = ContentOf(c, content::kChannel).version;
    data["nver"] = ContentOf(c, content::kNotice).version;
    // Read once and used twice, so "qver" and "isquiz" speak of the same quiz: the player counts
    // as having answered only for this version.
    const std::int64_t quizVersion = ContentOf(c, content::kQuiz).version;
    data["qver"] = quizVersion;
    engine::Json user = UserPart(player);
    user["isquiz"] = QuizAnswered(c, player.id, quizVersion) ? 1 : 0;
    return engine::Json{
        {"success", true},
        {"data", std::move(data)},
        {"user", std::move(user)},
        {"achieves", AchievementsJson(c, player.id)},
        {"goods", engine::Json::array()},
        {"global", GlobalPart(c)},
        {"quiz", engine::Json::object()},
    };
}

}  // namespace server
