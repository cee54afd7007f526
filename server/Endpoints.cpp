/*
 * Maps each request path to the access it demands, the body it expects and the handler that serves
 * it. The table is constant and built at compile time; GameEndpoints exposes it whole and
 * FindEndpoint looks up one entry, so a caller can learn an endpoint's rules before running its
 * handler.
 */
#include "server/Endpoints.h"

#include "protocol/Endpoints.h"
#include "protocol/GameRequests.h"
#include "server/Handlers.h"

namespace server {
namespace {

namespace paths = protocol::paths;
namespace h = handlers;

// Used by the publishing entry, the only one with an upload body.
constexpr std::string_view kLevelParts[] = {protocol::upload::kConfigPart, protocol::upload::kPicturePart};

// Fields are given by position. Entries that stop after the handler take Endpoint's defaults for
// the rest; the publishing entry spells out Uid::session because its part list comes after that
// field. Three entries are open: the two logins and the version. Adding an endpoint takes one line
// here, and its path must differ from the others, since a lookup stops at the first match.
constexpr Endpoint kEndpoints[] = {
    {paths::kLogin, Access::open, Body::json, &h::Login},
    // No screen signs in with the device account; it is refused whatever it carries.
    {paths::kDeviceLogin, Access::open, Body::none, &h::DeviceLogin},
    {paths::kPlayerInit, Access::session, Body::json, &h::PlayerInit},
    {paths::kLogout, Access::session, Body::json, &h::Logout},
    {paths::kVersion, Access::open, Body::none, &h::Version},

    {paths::kLevelCreate, Access::session, Body::upload, &h::PublishLevel, Uid::session, kLevelParts},
    {paths::kLevelOne, Access::session, Body::json, &h::LevelOne},
    {paths::kLevelDelete, Access::session, Body::json, &h::DeleteLevel},
    {paths::kLevelChallenge, Access::session, Body::json, &h::ChallengeLevel},
    {paths::kLevelPass, Access::session, Body::json, &h::PassLevel},
    {paths::kMyGrade, Access::session, Body::json, &h::MyGrade},
    {paths::kPraise, Access::session, Body::json, &h::PraiseLevel},

    {paths::kPublishedLevels, Access::session, Body::json, &h::PublishedLevels},
    {paths::kCollectedLevels, Access::session, Body::json, &h::CollectedLevels},
    {paths::kRecommendLevels, Access::session, Body::json, &h::RecommendLevels},
    {paths::kHotLevels, Access::session, Body::json, &h::HotLevels},
    {paths::kNewLevels, Access::session, Body::json, &h::NewLevels},
    {paths::kLastLevels, Access::session, Body::json, &h::LastLevels},
    {paths::kCollectLevel, Access::session, Body::json, &h::CollectLevel},
    {paths::kUncollectLevel, Access::session, Body::json, &h::UncollectLevel},
    {paths::kPopularRank, Access::session, Body::json, &h::PopularRank},
    {paths::kHardRank, Access::session, Body::json, &h::HardRank},
    {paths::kStrengthRank, Access::session, Body::json, &h::StrengthRank},

    {paths::kUploadAchievement, Access::session, Body::array, &h::UploadAchievements},
    {paths::kGetAchievement, Access::session, Body::json, &h::GetAchievements},
    {paths::kAchievementReward, Access::session, Body::json, &h::AchievementReward},

    {paths::kUpdatePlayer, Access::session, Body::json, &h::UpdatePlayer},
    {paths::kPassCraft, Access::session, Body::json, &h::PassCraft},
    {paths::kServerTime, Access::session, Body::json, &h::ServerTime},
    // The "uid" names the player looked at, not the one asking.
    {paths::kPlayerInfo, Access::session, Body::json, &h::PlayerInfo, Uid::subject},
    {paths::kCostCoin, Access::session, Body::json, &h::CostCoin},
    {paths::kBind, Access::session, Body::json, &h::BindThirdParty},

    {paths::kNotice, Access::session, Body::json, &h::Notice},
    {paths::kMails, Access::session, Body::json, &h::Mails},
    {paths::kMailReward, Access::session, Body::json, &h::MailReward},
    {paths::kQuestionnaire, Access::session, Body::json, &h::Questionnaire},
    {paths::kSubmitQuestionnaire, Access::session, Body::array, &h::SubmitQuestionnaire},
    {paths::kEntityShop, Access::session, Body::json, &h::EntityShop},
    {paths::kChannelConfig, Access::session, Body::json, &h::ChannelConfig},
};

}  // namespace

// The span refers to the table itself, which lives as long as the program.
std::span<const Endpoint> GameEndpoints() { return kEndpoints; }

// Paths are compared whole and case-sensitively, so a query string or an extra trailing slash
// prevents a match.
const Endpoint* FindEndpoint(std::string_view path) {
    // Bound by reference, so the address returned is that of the table's entry and stays valid
    // after the call.
    for (const Endpoint& e : kEndpoints)
        if (e.path == path) return &e;
    // An unknown path gives null, which the caller has to check before using the entry.
    return nullptr;
}

}  // namespace server
