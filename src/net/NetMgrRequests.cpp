// The game requests beyond the session's: the endpoints' addresses, and one request function per
// operation of the levels, the community, the achievements, the player's things and the coin
// spending. Each is an ordinary exchange (held, resent and handled by the error table).
#include <fmt/format.h>

#include "data/UserData.h"
#include "engine/json/Record.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "framework/managers/GlobalMgr.h"
#include "net/NetMgr.h"
#include "net/ThirdPartySDK.h"
#include "protocol/Endpoints.h"

namespace game {
namespace {

namespace paths = protocol::paths;
namespace cost = protocol::cost;

// Read anew for each request, so a body built after a login carries the id that login left in
// UserData.
int PlayerId() { return UserData::Get().userId; }

// Falls back to 0 when there is no GlobalMgr instance, so a request can still be built then.
int CurrentContentSet() {
    GlobalMgr* global = GlobalMgr::Instance();
    return global ? global->dlcType : 0;
}

// Returns a view of one of NetMgr's constants. A body that needs a std::string makes its own copy,
// as BindThirdParty does.
std::string_view PlatformNumber() {
    return engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer ? NetMgr::kPlatformIPhone
                                                                                    : NetMgr::kPlatformAndroid;
}

// Puts the separator between ids and none at the ends: "3", "7", "12" with '-' give "3-7-12". An
// empty list gives an empty text.
std::string Joined(const std::vector<std::string>& ids, char separator) {
    std::string text;
    for (const std::string& id : ids) {
        // The test looks at the text so far, not at the position. An empty first id therefore adds
        // no separator: "", "5" gives "5", while "5", "" gives "5-".
        if (!text.empty()) text += separator;
        text += id;
    }
    return text;
}

// The part common to the coin requests: who pays and for what. The other fields keep their
// defaults, and each CostCoin function sets just those its type uses before calling ToJson.
protocol::CostRequest Cost(int type) {
    protocol::CostRequest body;
    body.uid = PlayerId();
    body.type = type;
    return body;
}

// A request that is not sent still owes its caller the one null, and not inside the call: every
// other failure reaches the caller from the exchange, after the call has returned.
engine::Task CallBackWithNone(NetMgr::ReplyCallback callback) {
    // The wait puts the callback in a later frame, so the caller can finish its own set-up before
    // the null arrives.
    co_await engine::NextFrame();
    callback.Invoke(engine::Json());
}

}  // namespace

// Addresses ----------------------------------------------------------------------------------------

std::string NetMgr::LoginUrl() { return Url(paths::kDeviceLogin); }
// Each of these functions asks Url at the moment of the request and keeps nothing, so no address
// is cached on this side.
std::string NetMgr::LoginCorvaneUrl() { return Url(paths::kLogin); }
std::string NetMgr::LogoutUrl() { return Url(paths::kLogout); }
std::string NetMgr::InitPlayerInfoUrl() { return Url(paths::kPlayerInit); }
std::string NetMgr::PublishLevelUrl() { return Url(paths::kLevelCreate); }
std::string NetMgr::GetLevelDataUrl() { return Url(paths::kLevelOne); }
std::string NetMgr::DeleteLevelUrl() { return Url(paths::kLevelDelete); }
std::string NetMgr::ChallengeLevelUrl() { return Url(paths::kLevelChallenge); }
std::string NetMgr::PassLevelUrl() { return Url(paths::kLevelPass); }
std::string NetMgr::PublishedLevelsUrl() { return Url(paths::kPublishedLevels); }
std::string NetMgr::CollectedLevelsUrl() { return Url(paths::kCollectedLevels); }
std::string NetMgr::RecommendLevelsUrl() { return Url(paths::kRecommendLevels); }
std::string NetMgr::HotLevelsUrl() { return Url(paths::kHotLevels); }
std::string NetMgr::NewLevelsUrl() { return Url(paths::kNewLevels); }
std::string NetMgr::LastLevelsUrl() { return Url(paths::kLastLevels); }
std::string NetMgr::PopularRankUrl() { return Url(paths::kPopularRank); }
std::string NetMgr::HardRankUrl() { return Url(paths::kHardRank); }
std::string NetMgr::StrengthRankUrl() { return Url(paths::kStrengthRank); }
std::string NetMgr::CollectLevelUrl() { return Url(paths::kCollectLevel); }
std::string NetMgr::UncollectLevelUrl() { return Url(paths::kUncollectLevel); }
std::string NetMgr::UploadAchievementUrl() { return Url(paths::kUploadAchievement); }
std::string NetMgr::GetAchievementUrl() { return Url(paths::kGetAchievement); }
std::string NetMgr::GetAchievementRewardUrl() { return Url(paths::kAchievementReward); }
// Two requests share this address: UpdatePlayerInfo sends the profile and UpdateChapterData the
// progress. Their bodies differ, so a change of path affects both.
std::string NetMgr::UpdatePlayerInfoUrl() { return Url(paths::kUpdatePlayer); }
std::string NetMgr::PassCraftUrl() { return Url(paths::kPassCraft); }
std::string NetMgr::GetServerTimeUrl() { return Url(paths::kServerTime); }
std::string NetMgr::GetMyGradeUrl() { return Url(paths::kMyGrade); }
std::string NetMgr::PraiseUrl() { return Url(paths::kPraise); }
std::string NetMgr::NoticeUrl() { return Url(paths::kNotice); }
std::string NetMgr::MailsUrl() { return Url(paths::kMails); }
std::string NetMgr::GetMailRewardUrl() { return Url(paths::kMailReward); }
std::string NetMgr::QuestionnaireUrl() { return Url(paths::kQuestionnaire); }
std::string NetMgr::SubmitQuestionnaireUrl() { return Url(paths::kSubmitQuestionnaire); }
std::string NetMgr::EntityShopUrl() { return Url(paths::kEntityShop); }
std::string NetMgr::GetPlayerInfoUrl() { return Url(paths::kPlayerInfo); }
std::string NetMgr::GetChannelConfigUrl() { return Url(paths::kChannelConfig); }
// All seven CostCoin functions post here. The type in the body, set by Cost, tells the purchases
// apart.
std::string NetMgr::CostCoinUrl() { return Url(paths::kCostCoin); }
std::string NetMgr::BindUrl() { return Url(paths::kBind); }

// Published levels ---------------------------------------------------------------------------------

void NetMgr::RequestLevelData(int levelId, ReplyCallback callback) {
    // The body holds the level id alone. Unlike the other requests on a single level, this one
    // does not say which player asks.
    StartRequest(GetLevelDataUrl(), engine::ToJson(protocol::LevelOneRequest{levelId}), std::move(callback),
                 "RequestLevelData", /*holds=*/true);
}

// Names the level and the player together, in that order. Both are ints, so exchanging them would
// compile and address another level.
void NetMgr::DeleteLevel(int levelId, ReplyCallback callback) {
    StartRequest(DeleteLevelUrl(), engine::ToJson(protocol::LevelRequest{levelId, PlayerId()}), std::move(callback),
                 "DeleteLevel", /*holds=*/true);
}

void NetMgr::ChallengeLevel(int levelId, ReplyCallback callback) {
    StartRequest(ChallengeLevelUrl(), engine::ToJson(protocol::LevelRequest{levelId, PlayerId()}), std::move(callback),
                 "ChallengeLevel", /*holds=*/true);
}

// Reports a finished level together with the player's name, the step count and whether the level
// is praised. The name is read from UserData at the call, so a rename has to be stored there first
// to be sent.
void NetMgr::PassLevel(int levelId, int step, bool praise, ReplyCallback callback) {
    // Filled by position, with two bools side by side at the end: praise comes from the caller,
    // isdouble is fixed to false.
    protocol::PassRequest body{levelId, PlayerId(), UserData::Get().userName, step, praise, /*isdouble=*/false};
    StartRequest(PassLevelUrl(), engine::ToJson(body), std::move(callback), "PassLevel", /*holds=*/true);
}

// This request and those for praising, collecting and uncollecting use LevelRefRequest, where
// deleting and challenging use LevelRequest. Both are built from the same two values, but they are
// separate types and not to be merged on that ground alone.
void NetMgr::RequestMyGrade(int levelId, ReplyCallback callback) {
    StartRequest(GetMyGradeUrl(), engine::ToJson(protocol::LevelRefRequest{levelId, PlayerId()}), std::move(callback),
                 "RequestMyGrade", /*holds=*/true);
}

void NetMgr::PraiseLevel(int levelId, ReplyCallback callback) {
    StartRequest(PraiseUrl(), engine::ToJson(protocol::LevelRefRequest{levelId, PlayerId()}), std::move(callback),
                 "PraiseLevel", /*holds=*/true);
}

// Collecting and uncollecting send equal bodies. The address alone decides which of the two
// happens, so the URL function and the method must stay paired.
void NetMgr::CollectLevel(int levelId, ReplyCallback callback) {
    StartRequest(CollectLevelUrl(), engine::ToJson(protocol::LevelRefRequest{levelId, PlayerId()}),
                 std::move(callback), "CollectLevel", /*holds=*/true);
}

void NetMgr::UncollectLevel(int levelId, ReplyCallback callback) {
    StartRequest(UncollectLevelUrl(), engine::ToJson(protocol::LevelRefRequest{levelId, PlayerId()}),
                 std::move(callback), "UncollectLevel", /*holds=*/true);
}

// The community's lists and rankings ---------------------------------------------------------------

void NetMgr::RequestPublishedLevels(ReplyCallback callback) {
    // The player's own list: the body has the player id and no page, so there is no page for the
    // caller to ask for.
    StartRequest(PublishedLevelsUrl(), engine::ToJson(protocol::PlayerRequest{PlayerId()}), std::move(callback),
                 "RequestPublishedLevels", /*holds=*/true);
}

void NetMgr::RequestCollectedLevels(ReplyCallback callback) {
    StartRequest(CollectedLevelsUrl(), engine::ToJson(protocol::PlayerRequest{PlayerId()}), std::move(callback),
                 "RequestCollectedLevels", /*holds=*/true);
}

// The page numbers go out as given, with no range check here. The last field is the start id,
// which this list does not use: std::nullopt marks it as absent, where a number such as 0 would be
// a value.
void NetMgr::RequestRecommendLevels(int curPage, int maxPage, ReplyCallback callback) {
    StartRequest(RecommendLevelsUrl(), protocol::PageRequest{PlayerId(), curPage, maxPage, std::nullopt}.ToJson(),
                 std::move(callback), "RequestRecommendLevels", /*holds=*/true);
}

void NetMgr::RequestHotLevels(int curPage, int maxPage, ReplyCallback callback) {
    StartRequest(HotLevelsUrl(), protocol::PageRequest{PlayerId(), curPage, maxPage, std::nullopt}.ToJson(),
                 std::move(callback), "RequestHotLevels", /*holds=*/true);
}

// The one paged list that passes a start id. It comes from the caller on each call, and nothing is
// remembered here between pages.
void NetMgr::RequestNewLevels(int curPage, int maxPage, int startId, ReplyCallback callback) {
    StartRequest(NewLevelsUrl(), protocol::PageRequest{PlayerId(), curPage, maxPage, startId}.ToJson(),
                 std::move(callback), "RequestNewLevels", /*holds=*/true);
}

// The caller's Json is the whole body. No player id or page is added, so whatever the endpoint
// needs has to be in it already.
void NetMgr::RequestLastLevels(const engine::Json& data, ReplyCallback callback) {
    StartRequest(LastLevelsUrl(), data, std::move(callback), "RequestLastLevels", /*holds=*/true);
}

// The three rankings take the same body and differ by address. The rank type is passed on
// unchecked, after the player id; both are ints, so their order matters.
void NetMgr::RequestPopularRankData(int rankType, ReplyCallback callback) {
    StartRequest(PopularRankUrl(), engine::ToJson(protocol::RankRequest{PlayerId(), rankType}), std::move(callback),
                 "RequestPopularRankData", /*holds=*/true);
}

void NetMgr::RequestHardRankData(int rankType, ReplyCallback callback) {
    StartRequest(HardRankUrl(), engine::ToJson(protocol::RankRequest{PlayerId(), rankType}), std::move(callback),
                 "RequestHardRankData", /*holds=*/true);
}

void NetMgr::RequestStrengthRankData(int rankType, ReplyCallback callback) {
    StartRequest(StrengthRankUrl(), engine::ToJson(protocol::RankRequest{PlayerId(), rankType}), std::move(callback),
                 "RequestStrengthRankData", /*holds=*/true);
}

// Achievements -------------------------------------------------------------------------------------

void NetMgr::UploadAchievement(const engine::Json& data, ReplyCallback callback) {
    // Sent exactly as the caller built it. Unlike the two achievement requests below, it gets no
    // player id from here.
    StartRequest(UploadAchievementUrl(), data, std::move(callback), "UploadAchievement", /*holds=*/true);
}

void NetMgr::RequestAchievement(ReplyCallback callback) {
    StartRequest(GetAchievementUrl(), engine::ToJson(protocol::PlayerRequest{PlayerId()}), std::move(callback),
                 "RequestAchievement", /*holds=*/true);
}

// Asks for one achievement's reward. The id stays a text, as in the list that UpdatePlayerInfo
// joins.
void NetMgr::RequestAchievementReward(const std::string& achievementId, ReplyCallback callback) {
    StartRequest(GetAchievementRewardUrl(), engine::ToJson(protocol::AwardRequest{PlayerId(), achievementId}),
                 std::move(callback), "RequestAchievementReward", /*holds=*/true);
}

// The player ---------------------------------------------------------------------------------------

void NetMgr::UpdatePlayerInfo(ReplyCallback callback) {
    const UserData& user = UserData::Get();
    // Filled by position. The achievements travel as one text with '-' between the ids, so an id
    // that itself contained '-' could not be told from two.
    protocol::ProfileUpdateRequest body{user.userId, user.userCurTitle, user.userCurStamp, user.head,
                                        Joined(user.userCurAchi, '-')};
    StartRequest(UpdatePlayerInfoUrl(), engine::ToJson(body), std::move(callback), "UpdatePlayerInfo", /*holds=*/true);
}

// The progress text is parsed first and only checked: the parsed result is dropped and the
// caller's own text is sent. A text that does not parse never reaches the server.
void NetMgr::UpdateChapterData(const std::string& section, ReplyCallback callback) {
    if (!protocol::ParseSection(section)) {
        engine::LogError(fmt::format("[UpdateChapterData] \"{}\" is not a progress text; nothing is sent", section));
        // The callback moves into a task instead of being invoked here. The return that follows
        // matters, because the moved callback must not also be handed to StartRequest.
        engine::StartTask(*this, CallBackWithNone(std::move(callback)));
        return;
    }
    StartRequest(UpdatePlayerInfoUrl(), engine::ToJson(protocol::ChapterUpdateRequest{PlayerId(), section}),
                 std::move(callback), "UpdateChapterData", /*holds=*/true);
}

// Reports a craft level's result along with the progress text. It keeps the same contract as
// UpdateChapterData: a text that does not parse is logged, nothing is sent, and the callback gets
// its null in a later frame.
void NetMgr::PassCraft(const std::string& section, int index, int status, ReplyCallback callback) {
    if (!protocol::ParseSection(section)) {
        engine::LogError(fmt::format("[PassCraft] \"{}\" is not a progress text; nothing is sent", section));
        engine::StartTask(*this, CallBackWithNone(std::move(callback)));
        return;
    }
    // The content set is read here and not passed in, so the report belongs to the one selected at
    // the call. It stands between section and index, and the three numbers in a row are told apart
    // by position alone.
    protocol::PassCraftRequest body{PlayerId(), section, CurrentContentSet(), index, status};
    StartRequest(PassCraftUrl(), engine::ToJson(body), std::move(callback), "PassCraft", /*holds=*/true);
}

void NetMgr::RequestServerTime(ReplyCallback callback) {
    StartRequest(GetServerTimeUrl(), engine::ToJson(protocol::PlayerRequest{PlayerId()}), std::move(callback),
                 "RequestServerTime", /*holds=*/true);
}

void NetMgr::RequestPlayerInfo(int userId, ReplyCallback callback) {
    // The player looked at, not the one asking.
    StartRequest(GetPlayerInfoUrl(), engine::ToJson(protocol::PlayerRequest{userId}), std::move(callback),
                 "RequestPlayerInfo", /*holds=*/true);
}

// Links a third-party code to the current player. The reply goes to the callback, and nothing in
// UserData is changed here.
void NetMgr::BindThirdParty(const std::string& thirdCode, ReplyCallback callback) {
    // The player id goes out as text here, where most bodies carry it as a number. The third field
    // comes from ThirdPartySDK, the fourth from the device platform.
    protocol::BindRequest body{thirdCode, std::to_string(PlayerId()), ThirdPartySDK::Platform(),
                               std::string(PlatformNumber())};
    StartRequest(BindUrl(), engine::ToJson(body), std::move(callback), "BindThirdParty", /*holds=*/true);
}

// Content ------------------------------------------------------------------------------------------

void NetMgr::RequestNotice(ReplyCallback callback) {
    StartRequest(NoticeUrl(), engine::ToJson(protocol::PlayerRequest{PlayerId()}), std::move(callback), "RequestNotice",
                 /*holds=*/true);
}

void NetMgr::RequestMails(ReplyCallback callback) {
    StartRequest(MailsUrl(), engine::ToJson(protocol::PlayerRequest{PlayerId()}), std::move(callback), "RequestMails",
                 /*holds=*/true);
}

// Takes the mail ids as one ready-made text and neither splits nor checks it. The separator
// between several ids is therefore the caller's affair.
void NetMgr::RequestMailReward(const std::string& mailIds, ReplyCallback callback) {
    StartRequest(GetMailRewardUrl(), engine::ToJson(protocol::MailRewardRequest{PlayerId(), mailIds}),
                 std::move(callback), "RequestMailReward", /*holds=*/true);
}

void NetMgr::RequestQuestionnaire(ReplyCallback callback) {
    StartRequest(QuestionnaireUrl(), engine::ToJson(protocol::PlayerRequest{PlayerId()}), std::move(callback),
                 "RequestQuestionnaire", /*holds=*/true);
}

// The body is a bare array with one element per answer, in the caller's order. No player id is put
// around it.
void NetMgr::SubmitQuestionnaire(const std::vector<protocol::QuestAnswer>& answers, ReplyCallback callback) {
    // Made an array explicitly, so an empty list of answers is sent as [] and not as null.
    engine::Json body = engine::Json::array();
    for (const protocol::QuestAnswer& answer : answers) body.push_back(engine::ToJson(answer));
    StartRequest(SubmitQuestionnaireUrl(), body, std::move(callback), "SubmitQuestionnaire", /*holds=*/true);
}

void NetMgr::RequestEntityShopData(ReplyCallback callback) {
    StartRequest(EntityShopUrl(), engine::ToJson(protocol::PlayerRequest{PlayerId()}), std::move(callback),
                 "RequestEntityShopData", /*holds=*/true);
}

// Coin spending ------------------------------------------------------------------------------------

void NetMgr::CostCoinByUnlockMap(int index, ReplyCallback callback) {
    // The one purchase that sets target: it carries the current content set, so an index is read
    // together with the set it belongs to.
    protocol::CostRequest body = Cost(cost::kMap);
    body.index = index;
    body.target = CurrentContentSet();
    StartRequest(CostCoinUrl(), body.ToJson(), std::move(callback), "CostCoinByUnlockMap", /*holds=*/true);
}

// An index is enough here. The target stays unset, unlike for a map.
void NetMgr::CostCoinByUnlockTemplate(int index, ReplyCallback callback) {
    protocol::CostRequest body = Cost(cost::kTemplate);
    body.index = index;
    StartRequest(CostCoinUrl(), body.ToJson(), std::move(callback), "CostCoinByUnlockTemplate", /*holds=*/true);
}

void NetMgr::CostCoinByResetSchedule(int index, ReplyCallback callback) {
    protocol::CostRequest body = Cost(cost::kResetSchedule);
    body.index = index;
    StartRequest(CostCoinUrl(), body.ToJson(), std::move(callback), "CostCoinByResetSchedule", /*holds=*/true);
}

// Sends the new name and no index. The name is not checked here; CheckNickname is a separate call
// that the caller has to make beforehand.
void NetMgr::CostCoinByRename(const std::string& newName, ReplyCallback callback) {
    protocol::CostRequest body = Cost(cost::kRename);
    body.newName = newName;
    StartRequest(CostCoinUrl(), body.ToJson(), std::move(callback), "CostCoinByRename", /*holds=*/true);
}

// Sends an amount in place of an index. It goes out as given, with no check against the player's
// coins or its sign.
void NetMgr::CostCoinByExchange(int expend, ReplyCallback callback) {
    protocol::CostRequest body = Cost(cost::kExchange);
    body.expend = expend;
    StartRequest(CostCoinUrl(), body.ToJson(), std::move(callback), "CostCoinByExchange", /*holds=*/true);
}

// Built like the template purchase: the same index field, with the type alone saying that it
// counts materials.
void NetMgr::CostCoinByUnlockMaterial(int index, ReplyCallback callback) {
    protocol::CostRequest body = Cost(cost::kMaterial);
    body.index = index;
    StartRequest(CostCoinUrl(), body.ToJson(), std::move(callback), "CostCoinByUnlockMaterial", /*holds=*/true);
}

void NetMgr::CostCoinByUnlockFrame(int index, ReplyCallback callback) {
    protocol::CostRequest body = Cost(cost::kFrame);
    body.index = index;
    StartRequest(CostCoinUrl(), body.ToJson(), std::move(callback), "CostCoinByUnlockFrame", /*holds=*/true);
}

}  // namespace game
