/*
 * Answers the menu's questions about the content set in use by joining the config tables, the save
 * record and the set's runtime bundle. Star and title lookups first turn an entry id into a stage
 * number, while template and sprite lookups go through the bundle that ResMgr hands out. Missing
 * data gives an empty, zero or null result, and a template or atlas absent from the bundle is also
 * logged, with FirstReport deciding whether a warning is due.
 */
#include "menu/ChapterContent.h"

#include "data/GameSettingData.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/assets/Atlas.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/Template.h"
#include "engine/log/Log.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/managers/ResMgr.h"
#include "framework/screens/UtilPopup.h"
#include "framework/util/MethodExtendValue.h"
#include "menu/MenuChapterNames.h"
#include "menu/TemplateChildren.h"

namespace game::chapters {

int CurrentSet() {
    // The set whose bundle DLCRuntime opens; the save record keeps the same number.
    if (auto* global = GlobalMgr::Instance()) return global->dlcType;
    return UserData::Get().saveData.dlcType;
}

bool ExpansionOffered() { return MethodExtend::TryGetString(GlobalData::Get().loginData.global, "14") == "1"; }

bool ChineseTexts() { return GameSettingData::IsChineseLanguage(); }

std::string_view ByLanguage(std::string_view chinese, std::string_view latin) { return ChineseTexts() ? chinese : latin; }

std::string_view ListCellTemplate() {
    return CurrentSet() == 1 ? kCellViewAsset : ByLanguage(kCellViewAsset, kCellViewLatinAsset);
}

const ChapterConfig* Chapter(int index) {
    const auto& table = GameConfigs::Get().mainConfig;
    if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return nullptr;
    return &table[static_cast<std::size_t>(index)];
}

int ChapterCount() { return static_cast<int>(GameConfigs::Get().mainConfig.size()); }

namespace {

// -1 marks an entry without a stage; callers test for it before using the number as an index or a
// key.
int StageOf(int entryId) {
    const auto& stages = GlobalData::Get().stageIdToId;
    const auto it = stages.find(entryId);
    return it == stages.end() ? -1 : it->second;
}

std::shared_ptr<engine::Bundle> ContentBundle() {
    ResMgr* res = ResMgr::Instance();
    return res ? res->DLCRuntime() : nullptr;
}

}  // namespace

int EntryStars(int entryId) {
    // Stars are indexed by stage, not by entry id: an entry mapped to stage 4 reads item 4, and a
    // list of only four items gives 0.
    const int stage = StageOf(entryId);
    const auto& stars = UserData::Get().curCraftData().subTitleStar;
    return stage >= 0 && static_cast<std::size_t>(stage) < stars.size() ? stars[static_cast<std::size_t>(stage)] : 0;
}

std::string StageTitle(int entryId) {
    const int stage = StageOf(entryId);
    const engine::Json& rows = GameConfigs::Get().stageConfig;
    if (stage < 0 || !rows.is_object()) return {};
    // The stage table is a JSON object keyed by the stage number as decimal text, so stage 12 is
    // looked up as "12".
    const auto row = rows.find(std::to_string(stage));
    if (row == rows.end() || !row->is_object()) return {};
    const auto title = row->find("title");
    if (title == row->end() || !title->is_string()) return {};
    return Util::Words(title->get_ref<const std::string&>());
}

bool HasContentTemplate(std::string_view templateName) {
    auto bundle = ContentBundle();
    // An asset of that name but of another kind counts as absent, so RequireContentTemplate warns
    // about it as well.
    return bundle && bundle->Contains(templateName) && bundle->KindOf(templateName) == engine::Template::kAssetKind;
}

bool RequireContentTemplate(std::string_view templateName) {
    if (HasContentTemplate(templateName)) return true;
    const std::string bundle = ResMgr::DLCRuntimeName(CurrentSet());
    // The key holds the kind, bundle and template, so the same template missing from another set's
    // bundle is a separate report.
    if (FirstReport("template\n" + bundle + "\n" + std::string(templateName)))
        engine::LogWarning("[MenuPageMediator] the bundle \"" + bundle + "\" has no template \"" +
                           std::string(templateName) + "\"; what it shows is left out");
    return false;
}

engine::Ref<engine::GameObject> InstantiateContent(std::string_view templateName, engine::Transform* parent) {
    if (!RequireContentTemplate(templateName)) return {};
    auto bundle = ContentBundle();
    auto made = bundle ? bundle->LoadAsset<engine::Template>(templateName) : nullptr;
    // The name has passed the check, yet the load can still give null; the result is then an empty
    // reference.
    return made ? made->Instantiate(parent) : engine::Ref<engine::GameObject>();
}

std::shared_ptr<engine::Sprite> ContentSprite(std::string_view atlasName, std::string_view spriteName) {
    auto bundle = ContentBundle();
    ResMgr* res = ResMgr::Instance();
    if (!bundle || !res) return nullptr;
    if (!bundle->Contains(atlasName)) {
        if (FirstReport("atlas\n" + bundle->name() + "\n" + std::string(atlasName)))
            engine::LogWarning("[MenuPageMediator] the bundle \"" + bundle->name() + "\" has no atlas \"" +
                               std::string(atlasName) + "\"; the templates' pictures stay");
        return nullptr;
    }
    std::shared_ptr<engine::Atlas> atlas;
    // The callback captures a local by reference, so it has to run before RequestAtlas returns;
    // the next line already reads the result.
    res->RequestAtlas(atlasName, [&atlas](std::shared_ptr<engine::Atlas> found) { atlas = std::move(found); });
    return atlas ? atlas->GetSprite(spriteName) : nullptr;
}

void ShowChild(const engine::GameObject& root, std::string_view path, std::string_view templateName, bool show) {
    if (engine::Transform* at = FindNamed(root, path, templateName)) at->gameObject().SetActive(show);
}

}  // namespace game::chapters
