#pragma once
// The handlers of the endpoint table (Endpoints.cpp).
#include <optional>
#include <string>
#include <string_view>

#include "engine/log/Log.h"
#include "protocol/Messages.h"
#include "server/Endpoints.h"
#include "server/Levels.h"

namespace server::handlers {

// The body read strictly into its record; none (logged under `tag`) when a value has the wrong
// kind: the handler then refuses it as a bad request.
template <class R>
std::optional<R> ReadBody(const engine::Json& body, std::string_view tag) {
    std::string why;
    auto record = protocol::ReadStrict<R>(body, why);
    if (!record) engine::Log("[" + std::string(tag) + "] bad body: " + why);
    return record;
}

inline Reply BadRequest() { return Reply::Refuse(protocol::codes::kBadRequest); }

// The refusal of an action on a level that does not exist or was removed (under the level-gone
// code); none when it is listed.
inline std::optional<Reply> RefuseUnlisted(const std::optional<Level>& level, std::int64_t player) {
    if (!level) return Reply::Gone("no-such-level", player);
    if (!level->listed()) return Reply::Gone("removed", player);
    return std::nullopt;
}

// The session endpoints.
Reply Login(Services& services, const RequestContext& request);
Reply DeviceLogin(Services& services, const RequestContext& request);
Reply Logout(Services& services, const RequestContext& request);
Reply Version(Services& services, const RequestContext& request);
Reply PlayerInit(Services& services, const RequestContext& request);

// Levels: publishing, one level, removing, playing.
Reply PublishLevel(Services& services, const RequestContext& request);
Reply LevelOne(Services& services, const RequestContext& request);
Reply DeleteLevel(Services& services, const RequestContext& request);
Reply ChallengeLevel(Services& services, const RequestContext& request);
Reply PassLevel(Services& services, const RequestContext& request);
Reply MyGrade(Services& services, const RequestContext& request);
Reply PraiseLevel(Services& services, const RequestContext& request);

// The community: lists, collections, rankings.
Reply PublishedLevels(Services& services, const RequestContext& request);
Reply CollectedLevels(Services& services, const RequestContext& request);
Reply RecommendLevels(Services& services, const RequestContext& request);
Reply HotLevels(Services& services, const RequestContext& request);
Reply NewLevels(Services& services, const RequestContext& request);
Reply LastLevels(Services& services, const RequestContext& request);
Reply CollectLevel(Services& services, const RequestContext& request);
Reply UncollectLevel(Services& services, const RequestContext& request);
Reply PopularRank(Services& services, const RequestContext& request);
Reply HardRank(Services& services, const RequestContext& request);
Reply StrengthRank(Services& services, const RequestContext& request);

// Achievements.
Reply UploadAchievements(Services& services, const RequestContext& request);
Reply GetAchievements(Services& services, const RequestContext& request);
Reply AchievementReward(Services& services, const RequestContext& request);

// The player.
Reply UpdatePlayer(Services& services, const RequestContext& request);
Reply PassCraft(Services& services, const RequestContext& request);
Reply ServerTime(Services& services, const RequestContext& request);
Reply PlayerInfo(Services& services, const RequestContext& request);
Reply CostCoin(Services& services, const RequestContext& request);
Reply BindThirdParty(Services& services, const RequestContext& request);

// The server's content: notice, mails, questionnaire, catalogue, channel table.
Reply Notice(Services& services, const RequestContext& request);
Reply Mails(Services& services, const RequestContext& request);
Reply MailReward(Services& services, const RequestContext& request);
Reply Questionnaire(Services& services, const RequestContext& request);
Reply SubmitQuestionnaire(Services& services, const RequestContext& request);
Reply EntityShop(Services& services, const RequestContext& request);
Reply ChannelConfig(Services& services, const RequestContext& request);

}  // namespace server::handlers
