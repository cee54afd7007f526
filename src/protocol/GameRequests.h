#pragma once
// The bodies of the game requests beyond the session's, and the rows of their replies, as
// records: the field names are the JSON keys, in the order the client writes them. The server
// reads a body with ReadStrict (Messages.h); a missing key keeps the field's default.
//
// Every reply carries "success" (a JSON boolean); a refusal of the game's rules (not enough
// coins, a reward claimed already, a level of another player) is a success code with "success"
// false and a short "reason" text, so that the screen that asked shows its own message. A body
// that cannot be read is refused with the bad-request code.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Json.h"
#include "engine/json/Record.h"

namespace protocol {

// {"uid"} alone: the player's lists, the notice, the mails, the questionnaire, the shop, the
// channel table, the server time.
struct PlayerRequest {
    int uid = -1;

    template <class M>
    static void Map(M& m) {
        m.Field("uid", &PlayerRequest::uid);
    }
};

// "level/one" {"id"}: what the client sends. The server reads it as a LevelRequest without "uid".
struct LevelOneRequest {
    int id = -1;

    template <class M>
    static void Map(M& m) {
        m.Field("id", &LevelOneRequest::id);
    }
};

// "level/delete" and "level/challenge" {"id", "uid"}.
struct LevelRequest {
    int id = -1;
    int uid = -1;

    template <class M>
    static void Map(M& m) {
        m.Field("id", &LevelRequest::id).Field("uid", &LevelRequest::uid);
    }
};

// "level/addcollect", "level/deletecollect", "level/mygrade", "level/like": {"lid", "uid"}.
struct LevelRefRequest {
    int lid = -1;
    int uid = -1;

    template <class M>
    static void Map(M& m) {
        m.Field("lid", &LevelRefRequest::lid).Field("uid", &LevelRefRequest::uid);
    }
};

// "level/recommend" and "level/hotlist" {"uid", "page", "totalpage"}; "level/newlist" adds
// "startid": 0 for the first page, then the id of the last level the client holds, so that the
// pages do not shift when levels are published meanwhile. Pages count from 1; "totalpage" is
// the client's copy of the server's count and is not read.
struct PageRequest {
    int uid = -1;
    int page = 1;
    int totalpage = 0;
    std::optional<int> startid;

    template <class M>
    static void Map(M& m) {
        m.Field("uid", &PageRequest::uid).Field("page", &PageRequest::page);
        m.Field("totalpage", &PageRequest::totalpage).Field("startid", &PageRequest::startid);
    }
    engine::Json ToJson() const;  // "startid" left out when absent
};

// "level/lastlist": the ids of the player's recent community levels (at most three).
struct LastLevelsRequest {
    std::vector<int> levels;

    template <class M>
    static void Map(M& m) {
        m.Field("levels", &LastLevelsRequest::levels);
    }
};

// The periods of the rankings ("index").
namespace period {
inline constexpr int kAll = 1;
inline constexpr int kWeek = 2;
inline constexpr int kDay = 3;
}  // namespace period

// "level/popularrank", "level/hardrank", "player/passrank".
struct RankRequest {
    int uid = -1;
    int index = period::kDay;

    template <class M>
    static void Map(M& m) {
        m.Field("uid", &RankRequest::uid).Field("index", &RankRequest::index);
    }
};

// "level/pass": a community level passed in "step" operations, liked during this play or not.
struct PassRequest {
    int id = -1;
    int uid = -1;
    std::string username;
    int step = 0;
    bool islike = false;
    bool isdouble = false;  // a doubled reward: never granted

    template <class M>
    static void Map(M& m) {
        m.Field("id", &PassRequest::id).Field("uid", &PassRequest::uid).Field("username", &PassRequest::username);
        m.Field("step", &PassRequest::step).Field("islike", &PassRequest::islike);
        m.Field("isdouble", &PassRequest::isdouble);
    }
};

// The upload of "level/create": a multipart form of the part "json" (this record, enciphered as
// every body), the file part "config" (the level file, ObjectStore.h) and the file part "big"
// (the level's picture, PNG).
struct PublishRecord {
    int uid = -1;
    std::string name;
    std::string templateId;  // "template": the level's template type id
    std::string username;
    bool isfree = true;
    std::string md5;  // the level's fingerprint, 32 lower-case hex digits
    int frame = 0;
    int mat = 0;

    template <class M>
    static void Map(M& m) {
        m.Field("uid", &PublishRecord::uid).Field("name", &PublishRecord::name);
        m.Field("template", &PublishRecord::templateId).Field("username", &PublishRecord::username);
        m.Field("isfree", &PublishRecord::isfree).Field("md5", &PublishRecord::md5);
        m.Field("frame", &PublishRecord::frame).Field("mat", &PublishRecord::mat);
    }
};

namespace upload {
inline constexpr std::string_view kConfigPart = "config";
inline constexpr std::string_view kConfigFile = "config.txt";
inline constexpr std::string_view kConfigType = "text/xml";
inline constexpr std::string_view kPicturePart = "big";
inline constexpr std::string_view kPictureFile = "big.png";
inline constexpr std::string_view kPictureType = "image/png";
}  // namespace upload

// One element of the "level/putachieve" body (a JSON array of them).
struct AchievementUpload {
    int id = 0;  // the server's row id; 0 for a record it has not seen
    std::string aid;
    int uid = -1;
    int step = 0;
    int total = 0;  // the client's copy; the server's table decides
    bool isfocus = false;

    template <class M>
    static void Map(M& m) {
        m.Field("id", &AchievementUpload::id).Field("aid", &AchievementUpload::aid).Field("uid", &AchievementUpload::uid);
        m.Field("step", &AchievementUpload::step).Field("total", &AchievementUpload::total);
        m.Field("isfocus", &AchievementUpload::isfocus);
    }
};

// "level/award".
struct AwardRequest {
    int uid = -1;
    std::string aid;

    template <class M>
    static void Map(M& m) {
        m.Field("uid", &AwardRequest::uid).Field("aid", &AwardRequest::aid);
    }
};

// "player/update" from the profile: the worn title and seal (-1 none), the avatar, and the ids
// of the shown achievements joined with "-".
struct ProfileUpdateRequest {
    int uid = -1;
    int title = -1;
    int stamp = -1;
    int head = 0;
    std::string achieve;

    template <class M>
    static void Map(M& m) {
        m.Field("uid", &ProfileUpdateRequest::uid).Field("title", &ProfileUpdateRequest::title);
        m.Field("stamp", &ProfileUpdateRequest::stamp).Field("head", &ProfileUpdateRequest::head);
        m.Field("achieve", &ProfileUpdateRequest::achieve);
    }
};

// "player/update" of the chapter progress: the body that has "section".
struct ChapterUpdateRequest {
    int uid = -1;
    std::string section;

    template <class M>
    static void Map(M& m) {
        m.Field("uid", &ChapterUpdateRequest::uid).Field("section", &ChapterUpdateRequest::section);
    }
};

// "player/passcraft": an official level passed; "status" is its stars + 1, or 0 without stars.
struct PassCraftRequest {
    int uid = -1;
    std::string section;
    int target = 0;  // the content set: 0 main, 1 expansion
    int index = 0;   // the stage number of the level
    int status = 0;

    template <class M>
    static void Map(M& m) {
        m.Field("uid", &PassCraftRequest::uid).Field("section", &PassCraftRequest::section);
        m.Field("target", &PassCraftRequest::target).Field("index", &PassCraftRequest::index);
        m.Field("status", &PassCraftRequest::status);
    }
};

// "player/mailprize": the mail ids in decimal joined by ",".
struct MailRewardRequest {
    int uid = -1;
    std::string mid;

    template <class M>
    static void Map(M& m) {
        m.Field("uid", &MailRewardRequest::uid).Field("mid", &MailRewardRequest::mid);
    }
};

// One element of the "player/putquiz" body (a JSON array, one per question in order).
struct QuestAnswer {
    int gid = -1;        // the player's id
    int questionid = 0;  // from 1
    std::string account;  // the channel number followed by the player's id
    std::string answers;  // the chosen options from 1, ascending, joined by ","
    std::string other_answer;

    template <class M>
    static void Map(M& m) {
        m.Field("gid", &QuestAnswer::gid).Field("questionid", &QuestAnswer::questionid);
        m.Field("account", &QuestAnswer::account).Field("answers", &QuestAnswer::answers);
        m.Field("other_answer", &QuestAnswer::other_answer);
    }
};

// What "player/cost" buys ("type").
namespace cost {
inline constexpr int kMap = 1;            // "index" the stage number, "target" the content set
inline constexpr int kTemplate = 2;       // "index" the template's id in the template table
inline constexpr int kResetSchedule = 3;  // "index" the content set whose progress starts again
inline constexpr int kRename = 4;         // "new" the new name
inline constexpr int kExchange = 5;       // "expend" the coins turned into wood
inline constexpr int kMaterial = 6;       // "index" the wood material's position in its table
inline constexpr int kFrame = 7;          // "index" the paper frame's position in its table
}  // namespace cost

struct CostRequest {
    int uid = -1;
    int type = 0;
    std::optional<int> index;
    std::optional<int> target;
    std::optional<std::string> newName;  // "new"
    std::optional<int> expend;

    template <class M>
    static void Map(M& m) {
        m.Field("uid", &CostRequest::uid).Field("type", &CostRequest::type).Field("index", &CostRequest::index);
        m.Field("target", &CostRequest::target).Field("new", &CostRequest::newName);
        m.Field("expend", &CostRequest::expend);
    }
    engine::Json ToJson() const;  // absent keys left out
};

// "player/bind": another platform's account bound to this player. "uid" and "platform" are the
// numbers as text.
struct BindRequest {
    std::string code;
    std::string uid;
    std::string atype;
    std::string platform;

    template <class M>
    static void Map(M& m) {
        m.Field("code", &BindRequest::code).Field("uid", &BindRequest::uid).Field("atype", &BindRequest::atype);
        m.Field("platform", &BindRequest::platform);
    }
};

// The reply's "msg".
namespace bind {
inline constexpr int kBound = 1;
inline constexpr int kAlreadyBound = 2;
inline constexpr int kOtherPlayer = 3;  // the account is bound to another player
}  // namespace bind

// The reward kinds of mails, achievements and the questionnaire.
namespace reward {
inline constexpr int kCoin = 1;
inline constexpr int kWood = 2;
inline constexpr int kTemplate = 3;  // the value is a template's position in its table, from 0
inline constexpr int kTitle = 4;     // the value is a title's id
inline constexpr int kSeal = 5;      // the value is a seal's id
}  // namespace reward

struct RewardItem {
    int kind = 0;
    int value = 0;
};
// A mail's "reward" text: kind, value, kind, value … joined by ","; "" is none. nullopt for a
// text that is not such pairs of integers.
std::optional<std::vector<RewardItem>> ParseRewardText(std::string_view text);
std::string RewardText(const std::vector<RewardItem>& items);

// One published level as the lists give it. "path" is the level's place in the object store
// (kStoreLevels + path + ".txt" and ".png"); "grade" the best results, each "player:steps:name",
// joined by "|", best first; "status" 1 listed, 0 removed; "time" "yyyy-MM-dd HH:mm:ss".
struct LevelRow {
    int id = 0;
    std::string name;
    int uid = 0;
    std::string uname;
    std::string path;
    int frame = 0;
    int mat = 0;
    int like = 0;
    std::string grade;
    int dare = 0;  // players who tried it
    int pass = 0;  // players who passed it
    int report = 0;
    std::string templateId;  // "template"
    std::string time;
    int status = 1;

    template <class M>
    static void Map(M& m) {
        m.Field("id", &LevelRow::id).Field("name", &LevelRow::name).Field("uid", &LevelRow::uid);
        m.Field("uname", &LevelRow::uname).Field("path", &LevelRow::path).Field("frame", &LevelRow::frame);
        m.Field("mat", &LevelRow::mat).Field("like", &LevelRow::like).Field("grade", &LevelRow::grade);
        m.Field("dare", &LevelRow::dare).Field("pass", &LevelRow::pass).Field("report", &LevelRow::report);
        m.Field("template", &LevelRow::templateId).Field("time", &LevelRow::time);
        m.Field("status", &LevelRow::status);
    }
};

namespace level_status {
inline constexpr int kRemoved = 0;
inline constexpr int kListed = 1;
}  // namespace level_status

// One entry of a level's "grade" text.
struct GradeEntry {
    std::int64_t player = 0;
    int steps = 0;
    std::string name;
};
// ":" and "|" in a name are written as " ", so that the text always splits back.
std::string GradeText(const std::vector<GradeEntry>& best);

// The rows of the rankings, in rank order.
struct PopularRankRow {
    int id = 0;  // the level
    int uid = 0;
    std::string name;
    std::string uname;
    int players = 0;

    template <class M>
    static void Map(M& m) {
        m.Field("id", &PopularRankRow::id).Field("uid", &PopularRankRow::uid).Field("name", &PopularRankRow::name);
        m.Field("uname", &PopularRankRow::uname).Field("players", &PopularRankRow::players);
    }
};

struct HardRankRow {
    int id = 0;
    int uid = 0;
    std::string name;
    std::string uname;
    int hard = 0;  // of a hundred players who tried it, how many have not passed it

    template <class M>
    static void Map(M& m) {
        m.Field("id", &HardRankRow::id).Field("uid", &HardRankRow::uid).Field("name", &HardRankRow::name);
        m.Field("uname", &HardRankRow::uname).Field("hard", &HardRankRow::hard);
    }
};

struct StrengthRankRow {
    int id = 0;  // the player
    std::string uname;
    int pass = 0;

    template <class M>
    static void Map(M& m) {
        m.Field("id", &StrengthRankRow::id).Field("uname", &StrengthRankRow::uname).Field("pass", &StrengthRankRow::pass);
    }
};

// One achievement of the player, as "level/getachieve" and "level/putachieve" give it.
struct AchievementRow {
    int id = 0;
    std::string aid;
    int uid = 0;
    int step = 0;
    int total = 0;
    bool iscomplete = false;
    bool isfocus = false;
    bool isaward = false;
    std::string time;  // when it was completed; "" before

    template <class M>
    static void Map(M& m) {
        m.Field("id", &AchievementRow::id).Field("aid", &AchievementRow::aid).Field("uid", &AchievementRow::uid);
        m.Field("step", &AchievementRow::step).Field("total", &AchievementRow::total);
        m.Field("iscomplete", &AchievementRow::iscomplete).Field("isfocus", &AchievementRow::isfocus);
        m.Field("isaward", &AchievementRow::isaward).Field("time", &AchievementRow::time);
    }
};

// One mail of "player/mails". "text" writes a line break as backslash and "n"; "reward" is a
// reward text (ParseRewardText); "status" 1 once its reward was taken.
struct MailRow {
    int id = 0;
    std::string title;
    std::string text;
    std::string time;
    std::string reward;
    int status = 0;

    template <class M>
    static void Map(M& m) {
        m.Field("id", &MailRow::id).Field("title", &MailRow::title).Field("text", &MailRow::text);
        m.Field("time", &MailRow::time).Field("reward", &MailRow::reward).Field("status", &MailRow::status);
    }
};

// The public profile of a player ("player/info"): nothing of the account, the coins or the
// progress.
struct PlayerProfile {
    int id = 0;
    std::string name;
    std::string adress;  // the region text
    int head = 0;
    int title = -1;
    std::string titles;
    int stamp = -1;
    std::string stamps;
    std::string achieve;
    std::string frame;
    std::string material;
    int small = 0, pub = 0, pass = 0, challenge = 0, win = 0, top = 0;

    template <class M>
    static void Map(M& m) {
        m.Field("id", &PlayerProfile::id).Field("name", &PlayerProfile::name).Field("adress", &PlayerProfile::adress);
        m.Field("head", &PlayerProfile::head).Field("title", &PlayerProfile::title);
        m.Field("titles", &PlayerProfile::titles).Field("stamp", &PlayerProfile::stamp);
        m.Field("stamps", &PlayerProfile::stamps).Field("achieve", &PlayerProfile::achieve);
        m.Field("frame", &PlayerProfile::frame).Field("material", &PlayerProfile::material);
        m.Field("small", &PlayerProfile::small).Field("pub", &PlayerProfile::pub).Field("pass", &PlayerProfile::pass);
        m.Field("challenge", &PlayerProfile::challenge).Field("win", &PlayerProfile::win).Field("top", &PlayerProfile::top);
    }
};

// One product of the catalogue ("player/entity": an object keyed "0", "1", … of these).
struct ShopGoods {
    std::string name;
    int price = 0;
    std::string intro;
    std::string thumb;  // a picture's URL
    std::string link;
    std::vector<std::string> images;  // pictures' URLs

    template <class M>
    static void Map(M& m) {
        m.Field("name", &ShopGoods::name).Field("price", &ShopGoods::price).Field("intro", &ShopGoods::intro);
        m.Field("thumb", &ShopGoods::thumb).Field("link", &ShopGoods::link).Field("images", &ShopGoods::images);
    }
};

// One question of the questionnaire ("player/quiz" gives the array of them as JSON text).
// "type" "1" one choice, "2" up to "limit" choices; "skip" the next question's number, one per
// option or one for all, [-1] on the last question; "other" the free answer's label, "" none.
struct Question {
    std::string quiz;
    std::vector<std::string> option;
    std::string type = "1";
    int limit = 1;
    std::vector<int> skip;
    std::string other;

    template <class M>
    static void Map(M& m) {
        m.Field("quiz", &Question::quiz).Field("option", &Question::option).Field("type", &Question::type);
        m.Field("limit", &Question::limit).Field("skip", &Question::skip).Field("other", &Question::other);
    }
};

// The progress text "section": per content set in order, chapter × 10 + level in decimal, joined
// by "-" ("123-4": chapter 12 level 3, then chapter 0 level 4). Chapters run 0 to 99, levels 0 to
// 9. nullopt for a text of another form.
struct SectionPlace {
    static constexpr int kMaxChapter = 99;
    static constexpr int kMaxLevel = 9;
    int chapter = 0;
    int level = 0;
    friend bool operator==(const SectionPlace&, const SectionPlace&) = default;
};
std::optional<std::vector<SectionPlace>> ParseSection(std::string_view text);
// nullopt for no places, or a place the text cannot carry: a level of 10 would read back as the
// next chapter, a chapter of 100 as no text at all.
std::optional<std::string> SectionText(const std::vector<SectionPlace>& places);

}  // namespace protocol
