#pragma once
// The title pages' page (TitlePagesFixture) with the chapter side added: the chapter list (a
// horizontal recycling list, spacing and padding 0), the level strip (its grid 380 a cell), the
// map board and the map's input group, and the menu animator's "DownMap" on layer 3. The game is
// started again over bundle roots of the fixture's own: small templates of the content sets'
// bundles laid under the packaged ones, and atlases for its chapter table over them:
//
//   dlc0/runtime  CellView, CellViewL   a chapter cell: items "0" "1" "2" stacked, the borders
//                 CellSub, CellSubL     a level cell
//                 Template, TemplateL   the map board
//                 Map1 … Map4           a chapter's map: Glow, Glow/outline, MainView, Seals/j
//   dlc1/runtime  CellView              an expansion chapter
//   dlc0/runtime  TitleIcon, SubIcon    (over the packaged ones) pictures of the table's chapters
//                                       and entries: n, n + "l"; "s" + id, + "a", + "s"
//
// (When the packaged bundles hold templates of those names, theirs are found first: the tests
// then run against the shipped content.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/GameConfigs.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/ListView.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "menu/ChapterTemplates.h"
#include "menu/LevelCellView.h"
#include "menu/MenuChapterNames.h"
#include "menu/SubCellView.h"
#include "menu/TitlePagesFixture.h"
#include "support/TempDir.h"

namespace menu_test {


// The menu animator with the map's states on layer 3.
inline Json ChapterMenuController() {
    Json controller = MenuController();
    for (const char* name : {"DownMap", "DownMapR"}) {
        controller["clips"].push_back({{"name", name}, {"length", 1.0}, {"tracks", Json::array()}});
        controller["layers"][3]["states"].push_back({{"name", name}, {"clip", name}});
    }
    return controller;
}

class ChapterListFixture : public TitlePagesFixture {
protected:
    ChapterListFixture() {
        WriteTemplates();
        // The game again: the atlases over the packaged bundles, the templates under them.
        mediator.reset();
        menu.reset();
        std::vector<std::string> roots = {atlases.str()};
        for (const std::string& root : context->bundles().roots()) roots.push_back(root);
        roots.push_back(templates.str());
        setup.roots = roots;
        MakeContext();
        context->world().SetActiveScene(context->world().CreateScene("Level"));
        Setup(Build(startup_flow::kBase));
        UserData::ResetSaveData();
        UserData::Get().userId = 1000;
        SetChapters({{101, 102, 103}, {201, 202, 299}, {301, 302, 303, 399}, {401, 499}});
        fake->SetDefault(Ok({{"success", true}}));
        menu = std::make_shared<MenuProxy>();
        context->facade().RegisterProxy(menu);
        game::RegisterMenuScenes(context->scenes());
        GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
        ui = game::VUIMgr::Instance();
        BuildPage();
        BuildChapterSide();
        GlobalMgr::Instance()->canvasWidth = 1080.f;
        mediator = std::make_shared<MenuPageMediator>(std::string(MenuPageMediator::kTypeName), Ref<GameObject>(pageObject));
        context->facade().RegisterMediator(mediator);
        BindInput();
    }

    // Atlases for the fixture's table (four chapters, entries 101 … 499).
    void WriteTemplates() {
        WriteChapterTemplates(templates.path(), 4, {4, {101, 102, 103, 201, 202, 299, 301, 302, 303, 399, 401, 499}},
                              atlases.path());
    }

    // The chapter list under the level page (1080 wide, 1200 high), the strip under the map
    // board, the board's input group, and the chapter list's title.
    void BuildChapterSide() {
        UIMenuPage& v = *page;
        v.mainAnimator->SetController(ChapterMenuController());
        engine::Transform* level = &v.levelPage->transform();
        auto scroller = Rect("Scroller", level, {540, 900}, {1080, 1200});
        auto* scrollRect = scroller->AddComponent<engine::ui::ScrollRect>().get();
        scroller->AddComponent<engine::ui::Image>()->color = {0, 0, 0, 0};
        Group(scroller);
        auto container = GameObject::Create("Container", &scroller->transform());
        scrollRect->content = Ref<engine::ui::RectTransform>(&engine::ui::EnsureRectTransform(*container));
        auto list = scroller->AddComponent<engine::ui::ListView>();
        list->scrollDirection = engine::ui::ListViewDirection::Horizontal;
        v.scroller = list;

        auto strip = Rect("SubScroller", &v.mainMenuCg->transform(), {540, 400}, {1080, 520});
        v.subScroller = strip->AddComponent<engine::ui::ScrollRect>();
        auto content = Rect("Content", &strip->transform(), {0, 260}, {4000, 520});
        engine::ui::AsRectTransform(&content->transform())->SetPivot({0, 0.5f});
        auto grid = content->AddComponent<engine::ui::GridLayoutGroup>();
        grid->cellSize = {360, 500};
        grid->spacing = {20, 0};
        grid->constraint = engine::ui::GridLayoutGroup::Constraint::FixedRowCount;
        grid->constraintCount = 1;
        v.subScroller->content = Ref<engine::ui::RectTransform>(engine::ui::AsRectTransform(&content->transform()));
        strip->SetActive(false);
        v.enterLevelCg = Group(Full("EnterLevel", &v.mainMenuCg->transform()));
        v.text_title = Full("Title", &v.mainMenuCg->transform())->AddComponent<engine::ui::Text>();
    }

    // The chapter list shown from its start, as the Crafting entry fills it.
    void ShowList() {
        page->scroller->ClearAll();
        page->scroller->ReloadData(false);
        Step();
    }
    // The list's cell view of a data index (none when it is not in view).
    template <class Cell = game::LevelCellView>
    Ref<Cell> ListCell(int index) {
        auto cell = page->scroller->GetCellViewAtDataIndex(index);
        auto* typed = dynamic_cast<Cell*>(cell.get());
        return typed ? Ref<Cell>(typed) : Ref<Cell>();
    }
    static bool Shown(const GameObject& root, const std::string& path) {
        engine::Transform* at = root.transform().Find(path);
        return at && at->gameObject().activeSelf();
    }
    // The strip's level cells, in order.
    std::vector<Ref<game::SubCellView>> StripCells() {
        std::vector<Ref<game::SubCellView>> out;
        engine::Transform& content = *page->subScroller->content;
        for (int i = 0; i < content.childCount(); ++i)
            if (auto* child = content.GetChild(i); child->gameObject().IsAlive())
                if (auto cell = child->gameObject().GetComponent<game::SubCellView>()) out.push_back(cell);
        return out;
    }
    // The map board on show.
    Ref<GameObject> Board() {
        engine::Transform* at = page->enterBoard->transform().Find(game::kEnterBoardName);
        return at ? Ref<GameObject>(&at->gameObject()) : Ref<GameObject>();
    }
    // Opens the map of chapter index m as a press on its item does, and lets it settle.
    void OpenMap(int m, bool levelBack = false) {
        mediator->ScrollMapDown(m + 1, levelBack);
        RunFor(3.5);
    }

    testing_support::TempDir templates{"joinery-chapters"};
    testing_support::TempDir atlases{"joinery-chapter-atlases"};
};

}  // namespace menu_test
