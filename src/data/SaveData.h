#pragma once
// The player's local save record: progress per content set, achievement progress, copies of
// server content kept by version, one-time tip flags, read mails and recent community levels.
// One record per device, belonging to one player id; written whole to "save.dat" after every
// change. Every field is always written: the reader refuses a file that lacks any top-level key.
#include <map>
#include <string>
#include <vector>

#include "engine/json/Json.h"
#include "engine/json/OrderedMap.h"
#include "engine/json/Record.h"

namespace game {

// One achievement's progress as the server keeps it.
struct AchItem {
    int id = -1;  // the server's record id
    std::string aid;
    int uid = 0;
    int step = 0;
    int total = 0;
    bool iscomplete = false;
    bool isfocus = false;  // pinned on the profile
    bool isaward = false;  // reward collected
    std::string time;      // completion time as the server sends it
    template <class M>
    static void Map(M& m) {
        m.Field("id", &AchItem::id).Field("aid", &AchItem::aid).Field("uid", &AchItem::uid);
        m.Field("step", &AchItem::step).Field("total", &AchItem::total).Field("iscomplete", &AchItem::iscomplete);
        m.Field("isfocus", &AchItem::isfocus).Field("isaward", &AchItem::isaward).Field("time", &AchItem::time);
    }
};

struct AchievementData {
    engine::OrderedMap<AchItem> userData;  // by achievement id, in table order
    std::vector<std::string> userAppend;      // ids whose progress still has to be uploaded
    template <class M>
    static void Map(M& m) {
        m.Field("userData", &AchievementData::userData).Field("userAppend", &AchievementData::userAppend);
    }
};

// Progress of one content set. The per-stage lists are indexed by stage number (from 1; entry 0
// is never set) and always have the same length: 100 in a new record, 200 or more once the
// server's star string has been applied.
struct CraftData {
    static constexpr int kNewStageCount = 100;

    int mainTitleIdx = 0;  // chapter reached
    int subTitleIdx = 0;   // level reached within that chapter
    std::vector<int> subMapUnlock = std::vector<int>(kNewStageCount, 0);   // 1: blueprint map unlocked
    std::vector<int> subTitleStar = std::vector<int>(kNewStageCount, 0);   // stars won, 0 to 3
    std::vector<int> subTitleFiled = std::vector<int>(kNewStageCount, 0);  // failed finishes
    int curCollectId = 2;                // showroom piece shown last
    std::vector<int> unlockCID;          // showroom pieces unlocked, not yet presented
    std::vector<int> totalUnlockCID;     // every showroom piece unlocked
    int entryFlag = 0;                   // 1 once the player has progress in this set
    int helpIdx = 0;                     // highest hint picture reached
    template <class M>
    static void Map(M& m) {
        m.Field("mainTitleIdx", &CraftData::mainTitleIdx).Field("subTitleIdx", &CraftData::subTitleIdx);
        m.Field("subMapUnlock", &CraftData::subMapUnlock).Field("subTitleStar", &CraftData::subTitleStar);
        m.Field("subTitleFiled", &CraftData::subTitleFiled).Field("curCollectId", &CraftData::curCollectId);
        m.Field("unlockCID", &CraftData::unlockCID).Field("totalUnlockCID", &CraftData::totalUnlockCID);
        m.Field("entryFlag", &CraftData::entryFlag).Field("helpIdx", &CraftData::helpIdx);
    }

    // Makes the three per-stage lists at least `count` long (new entries 0), all the same length.
    void EnsureStageCount(std::size_t count);
};

struct SaveData {
    // Content sets: the main set and the expansion.
    static constexpr int kContentSetCount = 2;

    int dlcType = 0;  // current content set
    std::string lastModifyGuid;
    int uid = -1;
    std::string code;
    std::string codeType = "imei";
    int noticeVer = 0;
    std::string noticeData;
    int channelVer = 0;
    std::string channelData;
    int customTipFlag = 0;
    int qaTipFlag = 0;
    int levelTipFlag = 0;
    int dlcTipFlag = 0;
    int stampStyle = 0;
    int vsHelpQuest = 0;
    int makeHelpQuest = 0;
    int quizVer = -1;
    std::string quizJson;
    int u18PlayTime = 0;
    int guidePlayTime = 0;
    std::string lastGuideDatePlay;
    std::string lastU18DatePlay;
    int losers = 0;
    AchievementData achData;
    std::vector<CraftData> craftData;  // by content set; empty in a bare record
    std::vector<int> readMailID;
    std::vector<int> recentChallenge{-1, -1, -1};
    std::vector<int> passLevels;
    std::vector<int> G211;
    std::vector<int> G201;
    std::vector<int> G701;
    std::vector<int> X401;
    std::vector<int> X402;
    std::vector<int> X403;
    // Account id per sign-in platform; an object of texts, keys in this order.
    engine::Json thirdPartyIds = DefaultThirdPartyIds();

    static engine::Json DefaultThirdPartyIds();

    template <class M>
    static void Map(M& m) {
        m.Field("dlcType", &SaveData::dlcType).Field("lastModifyGuid", &SaveData::lastModifyGuid);
        m.Field("uid", &SaveData::uid).Field("code", &SaveData::code).Field("codeType", &SaveData::codeType);
        m.Field("noticeVer", &SaveData::noticeVer).Field("noticeData", &SaveData::noticeData);
        m.Field("channelVer", &SaveData::channelVer).Field("channelData", &SaveData::channelData);
        m.Field("customTipFlag", &SaveData::customTipFlag).Field("qaTipFlag", &SaveData::qaTipFlag);
        m.Field("levelTipFlag", &SaveData::levelTipFlag).Field("dlcTipFlag", &SaveData::dlcTipFlag);
        m.Field("stampStyle", &SaveData::stampStyle).Field("vsHelpQuest", &SaveData::vsHelpQuest);
        m.Field("makeHelpQuest", &SaveData::makeHelpQuest).Field("quizVer", &SaveData::quizVer);
        m.Field("quizJson", &SaveData::quizJson).Field("u18PlayTime", &SaveData::u18PlayTime);
        m.Field("guidePlayTime", &SaveData::guidePlayTime).Field("lastGuideDatePlay", &SaveData::lastGuideDatePlay);
        m.Field("lastU18DatePlay", &SaveData::lastU18DatePlay).Field("losers", &SaveData::losers);
        m.Field("achData", &SaveData::achData).Field("craftData", &SaveData::craftData);
        m.Field("readMailID", &SaveData::readMailID).Field("recentChallenge", &SaveData::recentChallenge);
        m.Field("passLevels", &SaveData::passLevels).Field("G211", &SaveData::G211).Field("G201", &SaveData::G201);
        m.Field("G701", &SaveData::G701).Field("X401", &SaveData::X401).Field("X402", &SaveData::X402);
        m.Field("X403", &SaveData::X403).Field("thirdPartyIds", &SaveData::thirdPartyIds);
    }

    // A record read from a file is outside input: mends what the rest of the game indexes
    // without checking (a content set index, the per-set progress entries and their per-stage
    // lists, star counts, the three recent-level slots, the platform-id object), with a warning
    // per kind of damage. True when anything was mended.
    bool Repair();
};

}  // namespace game
