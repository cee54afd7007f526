#pragma once
// The menu page of TitlePagesFixture with what a level's way out and back touches: a chapter
// list of the fixture's own cells (main set: rows of three chapter items, then the end border
// "boderBackEnd"; expansion: one cell per chapter, named by its index), a level strip with a cell
// per entry named by its id, a chapter map board, the map layer's states "DownMapR" and "Null"
// (1 s each), stand-ins of the level scenes, and a recorder of the notifications the return
// sends. Every clip lasts 10 s, so a clip that was played reads as playing for a while.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "carving/CarvingNames.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/render/Material.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollRect.h"
#include "framework/effects/ImagePropety.h"
#include "menu/DLCellView.h"
#include "menu/LevelCellView.h"
#include "menu/MenuChapterNames.h"
#include "menu/SubCellView.h"
#include "menu/TitlePagesFixture.h"
#include "support/LogCapture.h"

namespace menu_test {

// Hears the notifications the return sends to the screens below the menu.
class ReturnListener : public engine::mvc::Mediator {
public:
    explicit ReturnListener(std::vector<std::string>& heard) : Mediator("TestReturnListener", {}), heard_(heard) {}
    std::vector<std::string> ListNotificationInterests() const override {
        return {std::string(game::kDestroyToolMediatorNotification), std::string(game::kReloadLocalLevelNotification),
                std::string(game::kChapterPassClosedNotification)};
    }
    void HandleNotification(const engine::mvc::Notification& n) override { heard_.push_back(n.name); }

private:
    std::vector<std::string>& heard_;
};

inline engine::Json ClipJson(const std::string& name, float length = 10.f) {
    return engine::Json{{"name", name}, {"length", length}, {"tracks", engine::Json::array()}};
}

class MenuReturnFixture : public TitlePagesFixture, public engine::ui::IListViewDataSource {
protected:
    MenuReturnFixture() {
        engine::Json controller = MenuController();
        for (const char* state : {"DownMap", "DownMapR", "Null"}) {
            controller["clips"].push_back(ClipJson(state, 1.f));
            controller["layers"][3]["states"].push_back({{"name", state}, {"clip", state}});
        }
        page->mainAnimator->SetController(controller);
        for (std::string_view scene : {game::kWoodSceneName, game::kOvankSceneName, game::kCustomSceneName})
            context->scenes().RegisterScene(std::string(scene), [scene](engine::SceneId) {
                GameObject::Create("Level of " + std::string(scene));
            });
        context->facade().RegisterMediator(std::make_shared<ReturnListener>(heard));
        // The scripted server answers a chapter report with a bare success.
        chapterReports = std::make_unique<testing_support::ExpectLog>(
            engine::LogLevel::Error, "[MenuProxy.UpdateChapterCallBack] the reply has no section", 0);
        BuildList();
        BuildStrip();
        Rect("Text", &page->btn_done->transform(), {0, 0}, {100, 40})->AddComponent<engine::ui::Text>();
        auto caption = Rect("Image", page->mainAnimator->transform().Find("VideoPlayer"), {540, 900}, {10, 50});
        Rect("Text", &caption->transform(), {0, 0}, {10, 50})->AddComponent<engine::ui::Text>();
    }

    // The chapter list ----------------------------------------------------------------------------

    // The main set's wall as the game lays it out: the front border (2500), rows of three
    // chapters (400 each, named from 0), the end border (2700 once every chapter is done, else
    // 1130); the expansion one cell per chapter.
    int Rows() const { return (static_cast<int>(GameConfigs::Get().mainConfig.size()) + 2) / 3; }
    int GetNumberOfCells(engine::ui::ListView&) override {
        return Set() == 1 ? static_cast<int>(GameConfigs::Get().mainConfig.size()) : Rows() + 2;
    }
    float GetCellSize(engine::ui::ListView&, int index) override {
        if (Set() == 1) return 1080.f;
        if (index == 0) return 2500.f;
        if (index == Rows() + 1) return GlobalMgr::Instance()->rushGame ? 2700.f : 1130.f;
        return 400.f;
    }
    Ref<engine::ui::ListViewCell> GetCellView(engine::ui::ListView& list, int index) override {
        if (Set() == 1) return ExpansionCell(list, index);
        if (index == Rows() + 1) return EndBorder(list);
        auto go = FreshCell(list, index == 0 ? "BoderFront" : std::to_string(index - 1));
        auto cell = go->AddComponent<game::LevelCellView>();
        for (int i = 0; i < 3; ++i) {
            auto item = GameObject::Create(std::to_string(i), &go->transform());
            Group(item);
            for (const char* child : {"Image", "bg", "Mask", "Text_lock", "FinishFlag", "Finish", "smoke", "Lock"})
                GameObject::Create(child, &item->transform());
            for (const char* child : {"LockImgFlag", "par_line"}) GameObject::Create(child, item->transform().Find("Lock"));
            Clips(item, {"CellView_ani01", std::string(game::kItemPerfectClip), std::string(game::kItemUnlockClip)});
            // The item of the chapter reached, as the list's fill names it.
            if (index > 0 && 3 * (index - 1) + i == Main().mainTitleIdx)
                menu->nextMapAni = item->GetComponent<engine::ClipPlayer>();
        }
        return cell;
    }
    Ref<engine::ui::ListViewCell> EndBorder(engine::ui::ListView& list) {
        auto go = FreshCell(list, "Border");
        auto cell = go->AddComponent<game::LevelCellView>();
        auto border = GameObject::Create(std::string(game::kBoderBackEndName), &go->transform());
        Clips(border, {"boderBackEnd_run"});
        menu->endMapAni = border->GetComponent<engine::ClipPlayer>();
        go->SetName(std::string(game::kBoderBackEndName));
        return cell;
    }
    Ref<engine::ui::ListViewCell> ExpansionCell(engine::ui::ListView& list, int index) {
        auto go = FreshCell(list, std::to_string(index));
        auto cell = go->AddComponent<game::DLCellView>();
        cell->configIdx = GameConfigs::Get().mainConfig.at(static_cast<std::size_t>(index)).configId.front();
        Clips(go, {"CellSub_ani01", std::string(game::kDlcFinishClip), std::string(game::kDlcReachedClip)});
        // "Content/Level/Star/k": the stars sit three levels down.
        auto content = GameObject::Create("Content", &go->transform());
        auto level = GameObject::Create("Level", &content->transform());
        auto stars = GameObject::Create("Star", &level->transform());
        for (int k = 0; k < 3; ++k) {
            auto star = GameObject::Create(std::to_string(k), &stars->transform());
            Clips(star, {std::string(game::kStarClip)});
        }
        return cell;
    }
    // Cells are made anew each time; a recycled one goes, so that names stay unique.
    static Ref<GameObject> FreshCell(engine::ui::ListView& list, const std::string& name) {
        while (auto old = list.DequeueCell("")) engine::Destroy(&old->gameObject());
        return GameObject::Create(name, list.container());
    }
    // The expansion's shape: each chapter one level, then its chapter-complete entry (id + 1).
    static void UseExpansionTable() {
        SetChapters({{3101, 3102}, {3201, 3202}, {3301, 3302}, {3401, 3402}});
        GlobalData::Get().configArray = {3101, 3201, 3301, 3401};
    }
    void BuildList() {
        auto listObject = Full("List", &page->levelPage->transform());
        Group(listObject);
        listObject->AddComponent<engine::ui::ScrollRect>()->movementType =
            engine::ui::ScrollRect::MovementType::Clamped;
        page->scroller = listObject->AddComponent<engine::ui::ListView>();
        page->scroller->scrollDirection = engine::ui::ListViewDirection::Horizontal;
        page->scroller->SetDataSource(this, *owner);
        page->scroller->ReloadData(false);
    }
    void ReloadList() {
        page->scroller->ClearAll();
        page->scroller->ReloadData(false);
    }

    // The level strip and the map board ----------------------------------------------------------

    void BuildStrip() {
        auto strip = Full("SubScroller", &page->levelPage->transform());
        page->subScroller = strip->AddComponent<engine::ui::ScrollRect>();
        auto content = Full("Content", &strip->transform());
        page->subScroller->content = Ref<engine::ui::RectTransform>(engine::ui::AsRectTransform(&content->transform()));
    }
    // A level cell per entry of the chapter, as the map's rebuild makes them: every chapter but
    // the first has none for its chapter-complete entry.
    void FillStrip(int chapter) {
        auto* content = &page->subScroller->content->transform();
        std::vector<int> ids = GameConfigs::Get().mainConfig.at(static_cast<std::size_t>(chapter)).configId;
        if (chapter != 0) ids.pop_back();
        for (int id : ids) {
            auto cell = GameObject::Create(std::to_string(id), content);
            cell->AddComponent<game::SubCellView>();
            Clips(cell, {"CellSub_ani01", std::string(game::kLevelUnlockClip), std::string(game::kLevelPassedClip)});
            for (const char* child : {"Star", "FinishFlag", "Finish", "Lock"}) GameObject::Create(child, &cell->transform());
            GameObject::Create("par_line", cell->transform().Find("Lock"));
            for (int k = 0; k < 3; ++k) {
                auto star = GameObject::Create(std::to_string(k), cell->transform().Find("Star"));
                Clips(star, {std::string(game::kStarClip)});
                GameObject::Create("Toggle", &star->transform());
                GameObject::Create("ToggleFlag", &star->transform())->SetActive(false);
            }
        }
    }
    Ref<GameObject> StripCell(int id) {
        auto* at = page->subScroller->content->transform().Find(std::to_string(id));
        return at ? Ref<GameObject>(&at->gameObject()) : Ref<GameObject>();
    }

    // A chapter map board under enterBoard: its glow outline carries the mask component and a
    // material with the tint. `withOutline` false leaves the outline out.
    Ref<GameObject> BuildBoard(bool withOutline = true) {
        auto board = Full(std::string(game::kEnterBoardName), &page->enterBoard->transform());
        auto map = Full("Map", &board->transform());
        Full("MainView", &map->transform());
        auto glow = Full("Glow", &map->transform());
        if (withOutline) {
            auto outline = Full("outline", &glow->transform());
            auto image = outline->AddComponent<engine::ui::Image>();
            image->material = std::make_shared<engine::Material>("UI/Mask");
            image->material->SetColor(game::kTintProperty, engine::Color(0.2f, 0.4f, 0.6f, 0.5f));
            outline->AddComponent<game::ImagePropetyMask>();
        }
        menu->menuState = MenuProxy::MenuStateEnum::TitleMap;
        page->curPage = board;
        return board;
    }

    // Helpers -----------------------------------------------------------------------------------

    static void Clips(const Ref<GameObject>& go, const std::vector<std::string>& names) {
        auto player = go->AddComponent<engine::ClipPlayer>();
        for (const auto& name : names)
            if (auto clip = engine::AnimationClip::FromJson(ClipJson(name))) player->AddClip(*clip);
    }
    static bool ClipPlaying(const Ref<GameObject>& go, std::string_view clip) {
        auto player = go ? go->GetComponent<engine::ClipPlayer>() : Ref<engine::ClipPlayer>();
        return player && player->IsPlaying(clip);
    }
    Ref<GameObject> ListItem(const std::string& path) {
        auto* at = page->scroller->transform().Find(path);
        return at ? Ref<GameObject>(&at->gameObject()) : Ref<GameObject>();
    }
    static int Set() { return GlobalMgr::Instance()->dlcType; }
    static CraftData& Expansion() { return UserData::Get().saveData.craftData[1]; }
    // The main set's table grown to `chapters` chapters (copies of the last one).
    static void GrowTable(int chapters) {
        auto& table = GameConfigs::Get().mainConfig;
        table.resize(static_cast<std::size_t>(chapters), table.back());
    }
    static void UseSet(int set) {
        GlobalMgr::Instance()->dlcType = set;
        UserData::Get().saveData.dlcType = set;
    }
    std::string ActiveScene() { return context->scenes().GetActiveScene().name; }
    bool Loaded(std::string_view scene) { return context->scenes().IsLoaded(scene); }
    // Loads a level scene as the launch leaves it: additive and active.
    void EnterScene(std::string_view scene) {
        context->scenes().LoadScene(scene, engine::LoadSceneMode::Additive);
        context->world().SetActiveScene(context->scenes().GetSceneByName(scene).id);
        Step();
    }
    int Heard(std::string_view name) const {
        return static_cast<int>(std::count(heard.begin(), heard.end(), std::string(name)));
    }

    std::vector<std::string> heard;
    std::unique_ptr<testing_support::ExpectLog> chapterReports;
};

}  // namespace menu_test
