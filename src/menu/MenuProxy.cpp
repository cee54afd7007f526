#include "menu/MenuProxy.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "data/DataNames.h"
#include "data/GameConfigs.h"
#include "data/GameSettingData.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/app/Provided.h"
#include "engine/log/Log.h"
#include "engine/platform/Random.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/screens/VUIMgr.h"
#include "framework/util/UtilText.h"
#include "framework/screens/ScreenNames.h"
#include "net/NetMgr.h"

namespace game {

namespace {

constexpr std::string_view kReportFailedLog = "通关验证失败";
constexpr std::string_view kReportPassedLog = "通关验证成功";

// The stage index of an entry: where its values sit in the per-level lists.
std::optional<std::size_t> StageOf(int level) {
    const auto& stages = GlobalData::Get().stageIdToId;
    auto it = stages.find(level);
    if (it == stages.end() || it->second < 0) return std::nullopt;
    return static_cast<std::size_t>(it->second);
}

int StarsAt(const CraftData& set, std::size_t stage) {
    return stage < set.subTitleStar.size() ? set.subTitleStar[stage] : 0;
}

bool IsCarvingLevel(int level) {
    const auto& levels = GlobalData::Get().configArray;
    return levels && std::find(levels->begin(), levels->end(), level) != levels->end();
}

// A reply's integer, written as a number or as decimal text.
std::optional<std::int64_t> IntegerOf(const engine::Json& value) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max())
            return std::nullopt;
        return value.get<std::int64_t>();
    }
    if (!value.is_string()) return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() == start || text.size() - start > 18) return std::nullopt;
    if (!std::all_of(text.begin() + static_cast<std::ptrdiff_t>(start), text.end(),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoll(text);
}

// The request layer's reply "success": only the boolean true counts.
bool Succeeded(const engine::Json& reply) {
    if (!reply.is_object()) return false;
    auto it = reply.find("success");
    return it != reply.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

MenuProxy::MenuProxy(std::string proxyName) : Proxy(std::move(proxyName)) {}

void MenuProxy::OnRemove() {
    engine::Withdraw<LanguageSwitchLists>(this);
    engine::Withdraw<ITipContentSource>(this);
    engine::Withdraw<IChapterProgress>(this);
    lifetime_.reset();
}

void MenuProxy::OnRegister() {
    if (!lifetime_) lifetime_ = std::make_unique<engine::Object>();
    engine::Provide<LanguageSwitchLists>(this);
    engine::Provide<ITipContentSource>(this);
    engine::Provide<IChapterProgress>(this);
    menuState = MenuStateEnum::Title;
    pageIdx = 0;
    lastPageIdx = -1;
    newMapId = -1;
    finishBack = false;
    boderFlag = false;
    subLockFlag = false;
    mainLockFlag = false;
    starUpFlag = false;
    endFlag = false;
    tapFlag = false;
    // After a back-to-top reset the menu may come up before anything loaded the texts.
    const engine::Json& texts = GameConfigs::Get().analysisConfig;
    if (!texts.is_object() || texts.empty()) GameConfigs::InitNormalConfig();
}

std::string MenuProxy::GetTipContent() {
    if (tipsArray.empty()) {
        const auto& chapters = GameConfigs::Get().mainConfig;
        if (chapters.empty()) return {};
        // Chapters past the 22nd share the last chapter's tips.
        int chapter = UserData::Get().mapId;
        if (chapter > 21 || chapter >= static_cast<int>(chapters.size())) chapter = static_cast<int>(chapters.size()) - 1;
        if (chapter < 0) chapter = 0;
        tipsArray = chapters[static_cast<std::size_t>(chapter)].tipId;
        if (tipsArray.empty()) return {};
    }
    const int pick = engine::Random::Default().Range(0, static_cast<int>(tipsArray.size()));
    std::string tip = tipsArray[static_cast<std::size_t>(pick)];
    tipsArray.erase(tipsArray.begin() + pick);
    return tip;
}

std::string MenuProxy::CurrentPageName() const {
    if (pageIdx < 0 || pageIdx >= static_cast<int>(pageNames.size())) return std::string(kInvalidPageName);
    return pageNames[static_cast<std::size_t>(pageIdx)];
}

void MenuProxy::PageIndexAdd() {
    lastPageIdx = pageIdx;
    pageIdx = pageIdx + 1 >= static_cast<int>(pageNames.size()) ? 0 : pageIdx + 1;
}

void MenuProxy::PageIndexSub() {
    lastPageIdx = pageIdx;
    pageIdx = pageIdx - 1 < 0 ? static_cast<int>(pageNames.size()) - 1 : pageIdx - 1;
}

void MenuProxy::PageIndexSet(int idx) {
    lastPageIdx = pageIdx;
    pageIdx = std::clamp(idx, 0, static_cast<int>(pageNames.size()) - 1);
}

std::string MenuProxy::NumberToChinese(int num) {
    const engine::SystemLanguage language = GameSettingData::LanguageValue();
    const bool chinese =
        language == engine::SystemLanguage::Chinese || language == engine::SystemLanguage::ChineseTraditional;
    // The numerals below are written for two digits; a larger number would read wrongly (100
    // as "一百零十"), so it keeps its digits, as do 0 and negative numbers.
    if (!chinese || num < 1 || num > 99) return std::to_string(num);
    static constexpr std::string_view kUnits[] = {"十", "百", "千"};
    const std::string digits = std::to_string(num);
    const int n = static_cast<int>(digits.size());
    std::string out;
    for (int i = 0; i < n; ++i) {
        const char digit = digits[static_cast<std::size_t>(i)];
        if (n > 1 && i == n - 1 && digit == '0') break;
        // "十二", not "一十二".
        if (!(n == 2 && i == 0 && digit == '1')) out += Util::NumberToChinese(std::string_view(&digit, 1));
        const int unit = n - i - 2;
        if (unit >= 0 && unit <= 2) out += kUnits[unit];
    }
    return out;
}

bool MenuProxy::SaveTitleRate(int level, int rate) {
    const auto stage = StageOf(level);
    if (!stage) {
        engine::LogError(fmt::format("[MenuProxy.SaveTitleRate] entry {} has no stage; its result is not recorded", level));
        return false;
    }
    // A finish gives 0 to 3 stars; anything else must not reach the record or the server.
    rate = std::clamp(rate, 0, 3);
    CraftData& set = UserData::Get().curCraftData();
    if (StarsAt(set, *stage) >= rate) return false;
    set.EnsureStageCount(*stage + 1);
    set.subTitleStar[*stage] = rate;
    starUpFlag = true;
    if (rate < 1) return false;
    set.subMapUnlock[*stage] = 1;
    return true;
}

void MenuProxy::NextTitleIdx() {
    UserData& user = UserData::Get();
    CraftData& set = user.curCraftData();
    const auto& chapters = GameConfigs::Get().mainConfig;
    const int chapterCount = static_cast<int>(chapters.size());
    // A replay of a completed chapter, or of an entry behind the frontier.
    if (user.mapId < set.mainTitleIdx) return;
    if (user.subMapId < set.subTitleIdx) return;
    if (user.mapId < 0 || user.mapId >= chapterCount) {
        engine::LogError(fmt::format("[MenuProxy.NextTitleIdx] chapter {} does not exist ({} chapters); nothing advances",
                                     user.mapId, chapterCount));
        return;
    }
    user.subMapId += 1;
    if (user.subMapId >= static_cast<int>(chapters[static_cast<std::size_t>(user.mapId)].configId.size())) user.mapId += 1;
    if (set.mainTitleIdx < user.mapId) {
        set.mainTitleIdx = user.mapId;
        set.subTitleIdx = 0;
        user.subMapId = 0;
        finishBack = true;
        mainLockFlag = true;
        if (user.mapId == chapterCount) {
            endFlag = true;
            if (GlobalMgr* global = GlobalMgr::Instance()) global->rushGame = true;
        }
    } else if (set.subTitleIdx < user.subMapId) {
        set.subTitleIdx = user.subMapId;
        subLockFlag = true;
    }
}

void MenuProxy::SaveAllData(bool update) {
    if (update) {
        const GlobalMgr* global = GlobalMgr::Instance();
        if (global && IsCarvingLevel(global->nowLevel))
            PassCraftData();
        else
            UpdateChapterData();
    }
    UserData::SaveGameData();
}

void MenuProxy::PassCraftData() {
    const GlobalMgr* global = GlobalMgr::Instance();
    NetMgr* net = NetMgr::Instance();
    if (!global || !net || !lifetime_) return;
    const auto stage = StageOf(global->nowLevel);
    if (!stage) {
        engine::LogError(fmt::format("[MenuProxy.PassCraftData] entry {} has no stage; no level report is sent",
                                     global->nowLevel));
        return;
    }
    const int stars = StarsAt(UserData::Get().curCraftData(), *stage);
    // The server reads 1 as a pass without stars, which a finish never reports.
    const int status = stars >= 1 ? stars + 1 : 0;
    net->PassCraft(GetSectionFormat(), static_cast<int>(*stage), status,
                   NetMgr::ReplyCallback(*lifetime_, [this](const engine::Json& reply) { PassCraftCallBack(reply); }));
}

void MenuProxy::UpdateChapterData() {
    NetMgr* net = NetMgr::Instance();
    if (!net || !lifetime_) return;
    net->UpdateChapterData(GetSectionFormat(), NetMgr::ReplyCallback(*lifetime_, [this](const engine::Json& reply) {
                               UpdateChapterCallBack(reply);
                           }));
}

void MenuProxy::PassCraftCallBack(const engine::Json& reply) {
    // Nothing yet: the request layer holds the report and calls again with the reply once a
    // resend goes through; that call opens the page.
    if (reply.is_null()) return;
    // A refusal or a reply that cannot be applied still ends the finish: the page opens with the
    // local result and no coins, so the player is not left on a finished level.
    getCost = 0;
    if (!Succeeded(reply)) {
        engine::LogWarning(kReportFailedLog);
        OpenResultPage();
        return;
    }
    const auto coin = IntegerOf(reply.value("coin", engine::Json()));
    const auto add = IntegerOf(reply.value("add", engine::Json()));
    const auto index = IntegerOf(reply.value("index", engine::Json()));
    const auto status = IntegerOf(reply.value("status", engine::Json()));
    const engine::Json section = reply.value("section", engine::Json());
    if (!coin || !add || !index || !status || !section.is_string() || *coin < 0 || *index < 0 ||
        *coin > std::numeric_limits<int>::max() || *add > std::numeric_limits<int>::max() ||
        *add < std::numeric_limits<int>::min()) {
        engine::LogError(fmt::format("[MenuProxy.PassCraftCallBack] the reply cannot be applied: {}", reply.dump()));
        OpenResultPage();
        return;
    }
    // The places and stars first: a section that cannot be read refuses the reply before the
    // coins are taken, so a reply is applied whole or not at all. A status of 0 or less is a
    // level without stars.
    const std::string statusText = std::to_string(std::max<std::int64_t>(*status, 0));
    if (!UserData::SectionToTitle(section.get_ref<const std::string&>(), std::to_string(*index), statusText)) {
        engine::LogError(fmt::format("[MenuProxy.PassCraftCallBack] the reply's progress cannot be read: {}", reply.dump()));
        OpenResultPage();
        return;
    }
    engine::Log(kReportPassedLog);
    UserData::Get().curCoin = static_cast<int>(*coin);
    getCost = static_cast<int>(*add);
    engine::Log(fmt::format("获得代币:{}", *add));
    OpenResultPage();
}

void MenuProxy::OpenResultPage() {
    if (VUIMgr* ui = VUIMgr::Instance()) ui->Show(kWinPanelName, UIType::PopUp);
}

void MenuProxy::UpdateChapterCallBack(const engine::Json& reply) {
    if (reply.is_null()) return;
    if (!Succeeded(reply)) {
        engine::LogWarning(kReportFailedLog);
        return;
    }
    const engine::Json section = reply.value("section", engine::Json());
    if (!section.is_string()) {
        engine::LogError(fmt::format("[MenuProxy.UpdateChapterCallBack] the reply has no section: {}", reply.dump()));
        return;
    }
    engine::Log(kReportPassedLog);
    UserData::SectionToTitle(section.get_ref<const std::string&>());
}

std::string MenuProxy::GetSectionFormat() {
    std::string out;
    const auto& sets = UserData::Get().saveData.craftData;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        // The chapter's digits, then the entry's, read as one number: no leading zeros.
        std::string part = std::to_string(sets[i].mainTitleIdx) + std::to_string(sets[i].subTitleIdx);
        const std::size_t first = part.find_first_not_of('0');
        part = first == std::string::npos ? "0" : part.substr(first);
        if (i > 0) out += '-';
        out += part;
    }
    return out;
}

int MenuProxy::GetStarCount(int chapter) {
    const auto& chapters = GameConfigs::Get().mainConfig;
    if (chapter < 0 || chapter >= static_cast<int>(chapters.size())) return 0;
    const CraftData& set = UserData::Get().curCraftData();
    int total = 0;
    for (int entry : chapters[static_cast<std::size_t>(chapter)].configId) {
        if (!IsCarvingLevel(entry)) continue;  // a chapter-complete entry has no stars
        if (const auto stage = StageOf(entry)) total += StarsAt(set, *stage);
    }
    return total;
}

int MenuProxy::GetLevelCount(bool includeDlc) const { return chapterCount[0] + (includeDlc ? chapterCount[1] : 0); }

bool MenuProxy::TakeFinishBack() {
    if (!finishBack) return false;
    finishBack = false;
    UserData::Get().mapId -= 1;
    return true;
}

void MenuProxy::RefreshUIChange() {
    RefreshLanguageSwitches();
    SendNotification(kSetLayoutSpacingNotification);
}

}  // namespace game
