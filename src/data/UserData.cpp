/*
 * Carries the player's session values and save record from start through login and later progress
 * reports. InitSaveData fills the record from the file or starts a new one; AnalysisCraftJson then
 * replaces a record of another player, checks both progress strings, applies them and writes the
 * file. SectionToTitle shares the check and the section parsing but changes the record only in
 * memory. The static functions work on the record behind Get(), and curCraftData is the checked
 * way to the current content set's progress.
 */
#include "data/UserData.h"

#include <algorithm>
#include <charconv>

#include "data/ContextRecord.h"
#include "data/DataMgr.h"
#include "data/DataNames.h"
#include "data/GameConfigs.h"
#include "data/GameSettingData.h"
#include "data/GlobalData.h"
#include "engine/app/Provided.h"
#include "engine/loop/Time.h"
#include "engine/text/Split.h"
#include "framework/config/BundleVersion.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/util/UtilLighting.h"

namespace game {
namespace {

// An empty text passes, so callers handle empty pieces themselves: ApplySection pads them to zeros
// and ApplyStars skips them.
bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An empty text also gives -1, because from_chars finds no digit. Callers must treat -1 as "no
// usable number", as no all-digit text can produce it otherwise.
int DigitsValue(std::string_view digits) {
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return -1;  // too large for an int
    return value;
}

// Pieces of the section and star strings must be all digits before anything is applied, so a
// damaged reply never leaves half of its progress behind.
bool ValidatePieces(const std::vector<std::string_view>& pieces, std::string_view what, std::string_view method) {
    // Stops at the first bad piece. Callers run this on everything they received before the first
    // write to the record.
    for (auto piece : pieces)
        if (!AllDigits(piece)) {
            engine::LogError(fmt::format("[UserData.{}] {} piece \"{}\" is not numeric; progress not applied", method,
                                         what, piece));
            return false;
        }
    return true;
}

// Only adds entries, so existing progress stays. Growing the vector can move its entries, so a
// CraftData reference taken earlier must not be used afterwards.
void EnsureContentSets(SaveData& save) {
    if (save.craftData.size() < static_cast<std::size_t>(SaveData::kContentSetCount))
        save.craftData.resize(SaveData::kContentSetCount);
}

// Expects pieces that passed ValidatePieces and a record that went through EnsureContentSets; the
// digit arithmetic below checks nothing itself.
void ApplySection(const std::vector<std::string_view>& pieces) {
    auto& sets = UserData::Get().saveData.craftData;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i >= sets.size()) {
            engine::LogWarning(fmt::format("[UserData.SectionToTitle] section piece {} names no content set; ignored", i));
            continue;
        }
        std::string padded(pieces[i]);
        // Zeros go in front so that the last digit stays the level: "105" is chapter 10, level 5,
        // while "20" becomes "020", chapter 2, level 0. An empty piece becomes "000".
        if (padded.size() < 3) padded.insert(0, 3 - padded.size(), '0');
        sets[i].mainTitleIdx = (padded[0] - '0') * 10 + (padded[1] - '0');
        sets[i].subTitleIdx = padded[2] - '0';
    }
}

void ApplyStars(const std::vector<std::string_view>& pieces) {
    auto& sets = UserData::Get().saveData.craftData;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        std::string_view piece = pieces[i];
        // An empty piece leaves this set's stars and unlocked maps as they were instead of
        // clearing them.
        if (piece.empty()) continue;
        if (i >= sets.size()) {
            engine::LogWarning(fmt::format("[UserData.AnalysisCraftJson] star piece {} names no content set; ignored", i));
            continue;
        }
        // One more than the digits, because entry 0 is unused: 100 digits give the minimum of 200
        // entries, 250 digits give 251, and 1200 digits stop at 1000.
        std::size_t count = std::max(UserData::kServerStageCount, std::min(piece.size() + 1, UserData::kMaxStageCount));
        if (piece.size() + 1 > UserData::kMaxStageCount)
            engine::LogWarning(fmt::format("[UserData.AnalysisCraftJson] star piece {} has {} stages; those from {} on "
                                           "are ignored",
                                           i, piece.size(), UserData::kMaxStageCount));
        CraftData& set = sets[i];
        // Both lists start again from 0, so a stage the string no longer mentions loses its old
        // star and map values.
        set.subTitleStar.assign(count, 0);
        set.subMapUnlock.assign(count, 0);
        set.EnsureStageCount(count);  // the failure counts keep their values and match the length
        for (std::size_t k = 0; k < piece.size(); ++k) {
            std::size_t stage = k + 1;
            // Keeps the index inside the lists: with 1000 entries the last stage taken is 999.
            if (stage >= count) break;
            // '0' leaves the stage locked, '1' unlocks its map with no star, '3' gives two stars,
            // and anything above '4' is held at three.
            int digit = piece[k] - '0';
            if (digit > 0) set.subMapUnlock[stage] = 1;
            if (digit > 1) set.subTitleStar[stage] = std::min(digit - 1, 3);
        }
    }
}

void ApplySettings() {
    // The engine's only quality setting is the render scale, which SetQualityResolution sets.
    Util::SetQualityResolution(GameSettingData::VideoQuality());
    engine::Time::SetTargetFrameRate(GameSettingData::HighFrameFlag() ? 60 : 30);
    if (AudioVolumes* audio = engine::Provided<AudioVolumes>()) {
        audio->ChangeMusicVolume(GameSettingData::MusicFlag() ? 1.f : 0.f);
        audio->ChangeSoundVolume(GameSettingData::SoundFlag() ? 1.f : 0.f);
    }
}

}  // namespace

// The build's tcode is set on construction, so the fresh record in ResetUserData gets it again
// without copying.
UserData::UserData() : tCode(BundleVersion::Instance().tcode) {}

UserData& UserData::Get() { return ContextRecord<UserData>("UserData"); }

UserData::Corvane& UserData::Corvane::Get() { return ContextRecord<UserData::Corvane>("UserData.Corvane"); }

CraftData& UserData::curCraftData() {
    // The index is mended before the size check below, where a negative value cast to size_t would
    // turn into a huge number.
    if (saveData.dlcType < 0 || saveData.dlcType >= SaveData::kContentSetCount) {
        engine::LogError(fmt::format("[UserData.curCraftData] content set {} does not exist; the main set is current",
                                     saveData.dlcType));
        saveData.dlcType = 0;
    }
    // A bare record has an empty craftData, so this can happen before InitSaveData has run. The
    // returned reference points into this vector and ends with it when the save record is
    // replaced.
    if (saveData.craftData.size() <= static_cast<std::size_t>(saveData.dlcType)) {
        engine::LogWarning("[UserData.curCraftData] the save record has no progress entries yet; new ones added");
        EnsureContentSets(saveData);
    }
    return saveData.craftData[static_cast<std::size_t>(saveData.dlcType)];
}

void UserData::ResetUserData() {
    auto& corvane = Corvane::Get();
    corvane.gameCode.clear();
    corvane.sid.clear();
    corvane.account.clear();
    corvane.sign.clear();
    corvane.isReport = false;

    UserData& user = Get();
    // Everything not moved over explicitly falls back to its default, including userId and the
    // stored sign-in answer. A new field that must survive a logout needs its own line here.
    UserData fresh;
    fresh.saveData = std::move(user.saveData);
    fresh.userAdress = std::move(user.userAdress);
    fresh.idCard = std::move(user.idCard);
    fresh.curLoginStatus = LoginState::change;
    user = std::move(fresh);
}

void UserData::UpdateTemplateUnlockInfo(std::string_view unlockText) {
    UserData& user = Get();
    user.unlockInfo = std::string(unlockText);
    user.unlockDrawing.clear();
    // "1010" gives the ids "1" and "3"; any character other than '1' counts as locked.
    for (std::size_t p = 0; p < unlockText.size(); ++p)
        if (unlockText[p] == '1') user.unlockDrawing.push_back(std::to_string(p + 1));
}

void UserData::CheckLongText() {
    std::string language = GameSettingData::Language();
    bool compact = language == "Chinese" || language == "Japanese" || language == "ChineseSimplified" ||
                   language == "ChineseTraditional";
    Get().longTextFlag = !compact;
}

void UserData::InitSaveData() {
    DataMgr* files = DataMgr::Instance();
    std::optional<SaveData> read = files ? files->ReadGameData<SaveData>() : std::nullopt;
    UserData& user = Get();
    // Without a file manager there is no record to read either; the session then runs on a new
    // record, and SaveGameData logs that it was not written.
    if (!read) {
        ResetSaveData();
        // Set after the reset, which leaves uid at -1. TakeOverSaveRecord compares this id later
        // to decide whether the record belongs to the player.
        user.saveData.uid = user.userId;
        SaveGameData();
    } else {
        // Must come before the record is used: curCraftData and the star lookups index into these
        // lists.
        read->Repair();
        user.saveData = std::move(*read);
    }
    CheckLongText();
    ApplySettings();
    CraftData& set = user.curCraftData();
    user.helpIdx = set.helpIdx;
    user.mapId = set.mainTitleIdx;
    user.subMapId = set.subTitleIdx;
    // Sent last, when the language flag and the current chapter and level are already set.
    if (auto* context = engine::AppContext::Current()) context->facade().SendNotification(kSetLayoutSpacingNotification);
}

void UserData::ResetSaveData() {
    SaveData fresh;
    // A default SaveData has no progress entries, so they are added here. The uid stays -1 until
    // the caller sets it.
    for (int i = 0; i < SaveData::kContentSetCount; ++i) fresh.craftData.emplace_back();
    Get().saveData = std::move(fresh);
}

bool UserData::SaveGameData() {
    DataMgr* files = DataMgr::Instance();
    if (!files) {
        engine::LogError("[UserData.SaveGameData] no file manager; the save record was not written");
        return false;
    }
    return files->SaveGameData(Get().saveData);
}

bool UserData::TakeOverSaveRecord() {
    UserData& user = Get();
    // A record started before login carries uid -1, so the first login with a real id replaces it,
    // while a repeated login of the same player keeps it.
    if (user.saveData.uid == user.userId) return false;
    ResetSaveData();
    user.saveData.uid = user.userId;
    user.saveData.code = user.code;
    user.saveData.codeType = user.codeType;
    SaveGameData();
    return true;
}

bool UserData::AnalysisCraftJson(std::string_view section, std::string_view stars) {
    UserData& user = Get();
    // Has to precede the parsing, since it replaces the whole record and would wipe progress
    // applied before it. The replacement stands even if the strings are then refused.
    TakeOverSaveRecord();
    EnsureContentSets(user.saveData);
    auto sectionPieces = engine::SplitText(section, '-');
    auto starPieces = engine::SplitText(stars, '-');
    // Both strings are checked before either is applied, so a bad star piece also keeps the
    // section from being applied.
    if (!ValidatePieces(sectionPieces, "section", "AnalysisCraftJson") ||
        !ValidatePieces(starPieces, "star", "AnalysisCraftJson"))
        return false;
    ApplySection(sectionPieces);
    ApplyStars(starPieces);

    // Copied after the possible takeover, which puts the current content set back to 0.
    if (auto* global = GlobalMgr::Instance()) global->dlcType = user.saveData.dlcType;
    auto& sets = user.saveData.craftData;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        CraftData& set = sets[i];
        // Once set, the flag stays set even if the server reports chapter 0, level 0.
        if (set.mainTitleIdx != 0 || set.subTitleIdx != 0 || set.entryFlag != 0) {
            set.entryFlag = 1;
        } else {
            set.entryFlag = 0;
            if (i == 0) {
                // Both copies go back together; SaveHelpIdx keeps the higher one, so resetting
                // just one would bring the old index back.
                user.curCraftData().helpIdx = 0;
                user.helpIdx = 0;
            }
        }
    }
    // Chapters count from 0, so with 10 configured chapters a reached chapter of 10 lies past the
    // last one and sets the flag. It needs the section already applied.
    if (auto* global = GlobalMgr::Instance())
        global->rushGame = user.curCraftData().mainTitleIdx >= static_cast<int>(GameConfigs::Get().mainConfig.size());
    SaveGameData();
    return true;
}

bool UserData::SectionToTitle(std::string_view section, std::optional<std::string_view> index,
                              std::optional<std::string_view> status) {
    auto pieces = engine::SplitText(section, '-');
    if (!ValidatePieces(pieces, "section", "SectionToTitle")) return false;
    // Empty texts (the chapter report's reply) name no passed level.
    const bool passed = index && status && !index->empty() && !status->empty();
    // Checked before ApplySection, so a bad stage or status leaves chapter and level untouched
    // too.
    if (passed && (!AllDigits(*index) || !AllDigits(*status))) {
        engine::LogError(fmt::format("[UserData.SectionToTitle] stage \"{}\" or status \"{}\" is not numeric; progress "
                                     "not applied",
                                     *index, *status));
        return false;
    }
    UserData& user = Get();
    EnsureContentSets(user.saveData);
    ApplySection(pieces);
    if (!passed) return true;

    // The expansion's result page records the stars of its own levels; the server's star is
    // taken only while the main set is current, and only into the main set's list: its stage
    // number names a main-set level, and the expansion's level of the same number is another.
    if (user.saveData.dlcType != 0) return true;
    int stage = DigitsValue(*index);
    int statusValue = DigitsValue(*status);
    // Status "3" gives two stars; "0", "1" and a number too large for an int all give none.
    int stars = std::clamp(statusValue < 0 ? 0 : statusValue - 1, 0, 3);
    // Entry 0 is unused and the largest list has 1000 entries, so stages 1 to 999 are accepted.
    // The section applied above remains in force.
    if (stage <= 0 || static_cast<std::size_t>(stage) >= kMaxStageCount) {
        engine::LogWarning(fmt::format("[UserData.SectionToTitle] stage number {} is outside the stage lists; its stars "
                                       "are ignored",
                                       *index));
        return true;
    }
    CraftData& main = user.saveData.craftData[0];
    // Stage 250 needs 251 entries; lists already that long are left alone.
    main.EnsureStageCount(static_cast<std::size_t>(stage) + 1);
    main.subTitleStar[static_cast<std::size_t>(stage)] = stars;
    return true;
}

void UserData::SaveHelpIdx() {
    UserData& user = Get();
    CraftData& set = user.curCraftData();
    // The file is written only when the session is ahead: 5 against a stored 3 stores 5, while 3
    // against a stored 5 just raises the session value.
    if (set.helpIdx < user.helpIdx) {
        set.helpIdx = user.helpIdx;
        SaveGameData();
    } else {
        user.helpIdx = set.helpIdx;
    }
}

bool UserData::AllStarFinish(int chapter) {
    const auto& chapters = GameConfigs::Get().mainConfig;
    if (chapter < 0 || static_cast<std::size_t>(chapter) >= chapters.size()) {
        engine::LogError(fmt::format("[UserData.AllStarFinish] chapter {} does not exist", chapter));
        return false;
    }
    const GlobalData& global = GlobalData::Get();
    const auto& stars = Get().curCraftData().subTitleStar;
    int target = 0;
    int sum = 0;
    for (int levelId : chapters[static_cast<std::size_t>(chapter)].configId) {
        // Without a level list every level is skipped, both sums stay 0 and the chapter counts as
        // finished.
        if (!global.configArray ||
            std::find(global.configArray->begin(), global.configArray->end(), levelId) == global.configArray->end())
            continue;
        // Raised before the star lookup, so a level without a stage number or list entry counts as
        // unfinished instead of being left out.
        target += 3;
        auto stage = global.stageIdToId.find(levelId);
        if (stage != global.stageIdToId.end() && stage->second >= 0 &&
            static_cast<std::size_t>(stage->second) < stars.size())
            sum += stars[static_cast<std::size_t>(stage->second)];
    }
    // Four levels need 12; stars of 3, 3, 3 and 2 add up to 11 and fail. The comparison relies on
    // no entry exceeding three stars.
    return sum == target;
}

}  // namespace game
