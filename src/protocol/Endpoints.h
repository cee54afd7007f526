#pragma once
// The paths of the game server. Game endpoints are appended to the base URL, which ends with "/";
// the server-information file hangs from the host's root.
#include <string_view>

namespace protocol::paths {

inline constexpr std::string_view kLogin = "user/login";         // the publisher account's login
inline constexpr std::string_view kDeviceLogin = "user/loginfn";  // the device account's login
inline constexpr std::string_view kPlayerInit = "player/init";
inline constexpr std::string_view kLogout = "player/logout";
inline constexpr std::string_view kChannel = "player/channel";  // the channel table
inline constexpr std::string_view kVersion = "setting/version";  // no body, no token

// The publisher sign-in that the desktop SDK asks, appended to the SDK's "server" base address:
// a raw JSON body (PublisherSignInRequest), a plain JSON answer (PublisherSignInAnswer).
inline constexpr std::string_view kPublisherSignIn = "publisher/signin";

// GET; a plain JSON object: client versions as decimal text (optionally + "_ios") and "default",
// each the game server's base address without the final "/".
inline constexpr std::string_view kServerInfo = "/qorvel/corvane/server_info.dis";
inline constexpr std::string_view kServerInfoDefault = "default";

}  // namespace protocol::paths

// The endpoints of the levels, the community and the player's own things: game requests like the
// ones above (a session, the body enciphered under its key). "level/create" takes the three-part
// upload (LevelUpload in GameRequests.h); "level/putachieve" and "player/putquiz" take a JSON
// array as their whole body.
namespace protocol::paths {

inline constexpr std::string_view kLevelCreate = "level/create";
inline constexpr std::string_view kLevelOne = "level/one";
inline constexpr std::string_view kLevelDelete = "level/delete";
inline constexpr std::string_view kLevelChallenge = "level/challenge";
inline constexpr std::string_view kLevelPass = "level/pass";
inline constexpr std::string_view kPublishedLevels = "level/publishlist";
inline constexpr std::string_view kCollectedLevels = "level/collectlist";
inline constexpr std::string_view kRecommendLevels = "level/recommend";
inline constexpr std::string_view kHotLevels = "level/hotlist";
inline constexpr std::string_view kNewLevels = "level/newlist";
inline constexpr std::string_view kLastLevels = "level/lastlist";
inline constexpr std::string_view kPopularRank = "level/popularrank";
inline constexpr std::string_view kHardRank = "level/hardrank";
inline constexpr std::string_view kStrengthRank = "player/passrank";
inline constexpr std::string_view kCollectLevel = "level/addcollect";
inline constexpr std::string_view kUncollectLevel = "level/deletecollect";
inline constexpr std::string_view kUploadAchievement = "level/putachieve";
inline constexpr std::string_view kGetAchievement = "level/getachieve";
inline constexpr std::string_view kAchievementReward = "level/award";
inline constexpr std::string_view kMyGrade = "level/mygrade";
inline constexpr std::string_view kPraise = "level/like";
inline constexpr std::string_view kUpdatePlayer = "player/update";  // the profile, or the chapter progress
inline constexpr std::string_view kPassCraft = "player/passcraft";
inline constexpr std::string_view kServerTime = "player/gettime";
inline constexpr std::string_view kNotice = "player/notice";
inline constexpr std::string_view kMails = "player/mails";
inline constexpr std::string_view kMailReward = "player/mailprize";
inline constexpr std::string_view kQuestionnaire = "player/quiz";
inline constexpr std::string_view kSubmitQuestionnaire = "player/putquiz";
inline constexpr std::string_view kEntityShop = "player/entity";
inline constexpr std::string_view kPlayerInfo = "player/info";  // "uid" names the player looked at
inline constexpr std::string_view kChannelConfig = "player/channel";
inline constexpr std::string_view kCostCoin = "player/cost";
inline constexpr std::string_view kBind = "player/bind";

// The object store: plain GETs under the host the login reply's "oss" names (ObjectStore.h).
// A published level's files are its row's "path" under kStoreLevels, + ".txt" and + ".png".
inline constexpr std::string_view kStoreLevels = "/level/";

// The publisher's web services (PublisherServices.h), each appended to its service's host.
inline constexpr std::string_view kWallowLoginReport = "/gameproxy/api/wallow/login_report";    // form
inline constexpr std::string_view kWallowLogoutReport = "/gameproxy/api/wallow/logout_report";  // form
inline constexpr std::string_view kNicknameCheck = "/common/sensitive/detection/nickname";     // raw JSON
inline constexpr std::string_view kTextCheck = "/common/sensitive/detection/text";             // raw JSON

}  // namespace protocol::paths
