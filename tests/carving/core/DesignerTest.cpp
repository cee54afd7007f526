// The designer's plan editor: the page in the designer scene of a developer build edits the
// level's solution plans and writes the record to the level's file after every change.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include <fmt/format.h>

#include "carving/CarvingFixture.h"
#include "carving/UISelectScenePanel.h"
#include "engine/json/Json.h"
#include "engine/json/Record.h"
#include "engine/physics/MeshCollider.h"
#include "engine/platform/Paths.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/config/BundleVersion.h"
#include "framework/screens/PointPanelCtrl.h"
#include "framework/screens/VUIMgr.h"
#include "framework/util/MethodExtendWidget.h"
#include "support/LogCapture.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Transform;
using game::GlobalMgr;
using Names = std::vector<std::string>;
using Record = game::ToolProxy::ConfigJson;

// Plays one level in the designer scene and checks that three views of its plans agree: the record
// in memory (proxy->configJson), the page's item list with the live block, and the level's JSON
// file. Apart from the table of allowed scenes, each test starts with PlayDesigner(), which fills
// page, proxy and view; the other helpers read those fields and must come after it. Changes go in
// through Select, Edit, Press and Remove or straight through the page's methods, and
// ExpectFileIsTheRecord() then compares file and record as JSON text. Tests drop the file before a
// change when they need to know that this very change did, or did not, write it.
constexpr int kLevel = 103;  // a 6 x 3 x 3 block
// These paths are relative to one plan item in the scroll list, so the same three serve each item
// through Field().
constexpr std::string_view kAngle1 = "Text_rotate/InputField1";
constexpr std::string_view kAngle2 = "Text_rotate2/InputField2";
constexpr std::string_view kDirection = "Text_direction/InputField3";

// Takes its argument by value so the caller's list keeps its order. Used where a rebuilt block may
// list the same cells in another order than the plan does.
Names Sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Fixture that holds the page under test and the helpers that act on it as the designer would. The
// build kind is fixed in the constructor, before a scene is loaded, because the page decides on
// designer mode while the level starts.
class DesignerTest : public carving_test::CarvingFixture {
protected:
    // The default argument lets TEST_F construct the fixture without arguments, while a derived
    // fixture can pass false to get a player build.
    explicit DesignerTest(bool developer = true) {
        engine::Paths::SetOverride(dataRoot.string());
        context->EmplaceService<game::BundleVersion>().isDebug = developer;
    }
    // The override is static state that would outlive this test, so it is cleared here for
    // whatever runs next in the process.
    ~DesignerTest() override { engine::Paths::ClearOverride(); }

    // The level in the designer scene, as the designer's level list opens it.
    void PlayDesigner(int level = kLevel) {
        // The level choice has to be in GlobalMgr before the scene loads. dlcType 0 also matches
        // the 0 that File() passes for its path.
        auto* global = GlobalMgr::Instance();
        global->dlcType = 0;
        global->nowLevel = level;
        ASSERT_TRUE(context->scenes().LoadScene(game::kLevelSceneName, engine::LoadSceneMode::Additive));
        context->scenes().SetActiveScene(game::kLevelSceneName);
        Step();
        // Looked up only after Step(), and built() is asserted because the helpers go on to use
        // the page's child objects. An ASSERT in a helper returns from the helper only; the
        // calling test goes on.
        page = Mediator();
        ASSERT_TRUE(page && page->built());
        proxy = Proxy();
        view = page->page();
    }

    // Fixed to kLevel whatever level PlayDesigner() was given, so the file helpers fit only tests
    // that play kLevel.
    std::filesystem::path File() const { return game::UISelectScenePanel::LevelFilePath(0, kLevel); }
    // The level's file as the record it holds; none without a readable one.
    std::optional<Record> FileRecord() const {
        // Each stage that can fail (reading, parsing, filling the record) gives nullopt, so one
        // ASSERT on the result covers them all. The level's own checks are not run here; tests
        // that need them call ToolProxyRecords::ParseLevel.
        auto text = engine::ReadTextFile(File().string());
        if (!text) return std::nullopt;
        auto json = engine::ParseJson(*text, "test");
        if (!json) return std::nullopt;
        Record record;
        if (!engine::FromJson(*json, record, "test")) return std::nullopt;
        return record;
    }
    // The file holds exactly the record being edited, and reads back to the same text.
    void ExpectFileIsTheRecord() const {
        auto record = FileRecord();
        ASSERT_TRUE(record) << File();
        // Comparing serialised text covers whatever fields the record writes, without listing them
        // here.
        EXPECT_EQ(engine::ToJsonText(*record), engine::ToJsonText(*proxy->configJson));
    }
    // Removing a file that does not exist is not an error for std::filesystem::remove, so this may
    // be called before the first write.
    void DropFile() const { std::filesystem::remove(File()); }

    Transform& Content() const { return view->scrollGroup->content->transform(); }
    // Items are found by name, and the name is the plan's zero-based index in decimal. A rebuilt
    // list must therefore renumber its items, or this finds the wrong one or none.
    Transform* Item(int i) const { return Content().Find(std::to_string(i)); }
    // Gives an empty Ref when the item or the path below it is missing, so callers can assert on
    // it. ItemTitle() has no such guard and needs an existing item.
    Ref<engine::ui::InputField> Field(int i, std::string_view path) const {
        Transform* item = Item(i);
        Transform* at = item ? item->Find(path) : nullptr;
        return at ? at->gameObject().GetComponent<engine::ui::InputField>() : Ref<engine::ui::InputField>();
    }
    std::string ItemTitle(int i) const { return Item(i)->Find("Text")->gameObject().GetComponent<engine::ui::Text>()->text; }
    // A click on the item as its button takes it.
    void Select(int i) const {
        ASSERT_TRUE(Item(i));
        auto button = Item(i)->gameObject().GetComponent<engine::ui::Button>();
        ASSERT_TRUE(button);
        button->onClick.Invoke();
    }
    // The designer types into a field and leaves it.
    void Edit(int i, std::string_view path, const std::string& text) const {
        auto field = Field(i, path);
        ASSERT_TRUE(field);
        // The text is put in the field before the event is raised, and without a change
        // notification, so onEndEdit is the one event the page gets. The order matters because the
        // page also reads the fields' own text, not just the argument of the event.
        field->SetTextWithoutNotify(text);
        field->onEndEdit.Invoke(text);
    }
    // A click on the button as the page's click dispatcher hears it.
    void Press(const Ref<engine::ui::Button>& button) const {
        ASSERT_TRUE(button);
        // Page buttons are heard through a PointerEventListener on the button's object, not
        // through onClick as list items are in Select(). A missing listener means the page did not
        // bind the button, and the message names which one.
        auto listener = button->gameObject().GetComponent<game::PointerEventListener>();
        ASSERT_TRUE(listener) << button->gameObject().name() << " is not bound";
        engine::ui::PointerEventData press;
        press.pointerPress = Ref<GameObject>(&button->gameObject());
        listener->OnPointerClick(press);
    }
    // Gives the message shown, or a marker when there is none. An active panel without a label
    // gives a different marker, so comparing with "<no tips>" tests whether the panel is up, not
    // what it says.
    std::string Tips() const {
        auto* ui = game::VUIMgr::Instance();
        if (!ui || !ui->IsActive("UITipsPanel")) return "<no tips>";
        auto ctrl = ui->allPages().at("UITipsPanel")->GetComponent<game::MessagePanelCtrl>();
        return ctrl && ctrl->textPoint ? ctrl->textPoint->text : "<no label>";
    }
    // Takes an earlier message down so that a later Tips() speaks for the next action alone.
    void CloseTips() const {
        if (auto* ui = game::VUIMgr::Instance(); ui && ui->IsActive("UITipsPanel"))
            ui->allPages().at("UITipsPanel")->SetActive(false);
    }
    static Names LiveNames() {
        // Empty slots of the grid list are skipped and the list's order is kept. Tests that
        // compare with a stored plan in exact order rely on that; the others sort both sides.
        Names names;
        for (const auto& cell : GlobalMgr::Instance()->gridList())
            if (cell) names.push_back(cell->name());
        return names;
    }
    // Cell (x, y, z) of the 6 x 3 x 3 block.
    static std::string At(int x, int y, int z) { return std::to_string(1 + x + 6 * y + 18 * z); }
    // Takes the named cells away as the player does.
    void Remove(const Names& names) const {
        // Removal acts on the selection, so the names must be selected first.
        page->SetSelectMode(names);
        page->SelectCubeRemove(false);
    }
    // Plans until there are `count`, each added from the block with one more cell taken away.
    void PlansUpTo(std::size_t count) {
        // Walks x along the row y = 2, z = 2, so each added plan differs from the one before by
        // one more missing cell. The row has six cells, At(0, 2, 2) = "49" to "54", which allows
        // six additions; a seventh would name "55", outside the block. Does nothing when the level
        // already has enough plans.
        int x = 0;
        while (proxy->configJson->WinDetail.size() < count) {
            Remove({At(x++, 2, 2)});
            page->OnAddPlanClick();
        }
    }

    // Set by PlayDesigner(). Reloading the level makes a new page and proxy, and these keep
    // pointing at the old ones until the test fetches them again.
    std::shared_ptr<game::ToolPageMediator> page;
    std::shared_ptr<game::ToolProxy> proxy;
    Ref<game::UIToolPage> view;
};

TEST_F(DesignerTest, PlayStartsOnPlanZeroWithTheDesignersPanels) {
    PlayDesigner();
    EXPECT_TRUE(proxy->isEditorMode);
    EXPECT_TRUE(view->scrollCanvasGroup->gameObject().activeSelf());
    EXPECT_TRUE(view->extendCanvasGroup->gameObject().activeSelf());
    const auto& plans = proxy->configJson->WinDetail;
    ASSERT_FALSE(plans.empty());
    EXPECT_EQ(Content().childCount(), static_cast<int>(plans.size()));
    EXPECT_EQ(proxy->currentPlan, 0);
    // Titles count from 1 and currentPlan from 0, so plan 0 reads as number 1.
    EXPECT_EQ(view->planTitle->text, "方案1");
    EXPECT_EQ(Sorted(LiveNames()), Sorted(plans[0].ObjIndex));
    EXPECT_TRUE(proxy->recordList.empty());
    EXPECT_TRUE(proxy->spliteTempObj.empty());
    // The level has to be ready for play at once, with no undo entries and input open.
    EXPECT_TRUE(proxy->canClickDown && proxy->canRaycast && proxy->canRemove);
    // The shortcut of debug builds selects through the same item.
    page->ClickFirstPlan();
    EXPECT_EQ(proxy->currentPlan, 0);
}

TEST_F(DesignerTest, TheDesignerRunsOnlyInTheDesignerSceneOfADeveloperBuild) {
    // Both conditions are needed: a scene that counts as the designer's, under its full or short
    // name, and a developer build. The rows turn off one at a time, and an empty scene name is
    // refused even in a developer build.
    const struct Row {
        std::string_view scene;
        bool developer, allowed;
    } rows[] = {
        {game::kLevelSceneName, true, true},   {game::kDesignerSceneShortName, true, true},
        {game::kLevelSceneName, false, false}, {game::kWoodSceneName, true, false},
        {game::kOvankSceneName, true, false},  {"", true, false},
    };
    for (const Row& row : rows) {
        // The service is put in place anew for each row, since DesignerAllowed() takes only the
        // scene name as argument and gets the build kind from the context.
        context->EmplaceService<game::BundleVersion>().isDebug = row.developer;
        EXPECT_EQ(game::ToolPageMediator::DesignerAllowed(row.scene), row.allowed) << row.scene << " " << row.developer;
    }
}

// The same fixture with the debug flag off, to show that loading the designer's scenes is not
// enough to get the editor.
class PlayerBuildDesignerTest : public DesignerTest {
protected:
    PlayerBuildDesignerTest() : DesignerTest(false) {}
};

TEST_F(PlayerBuildDesignerTest, TheDesignerSceneIsAPlainLevelAndItsListSceneStaysEmpty) {
    PlayDesigner();
    EXPECT_FALSE(proxy->isEditorMode);
    EXPECT_FALSE(view->scrollCanvasGroup->gameObject().activeSelf());
    EXPECT_FALSE(view->extendCanvasGroup->gameObject().activeSelf());
    // -1 stands for no selected plan, here and in the tests below.
    EXPECT_EQ(proxy->currentPlan, -1);
    ASSERT_TRUE(context->scenes().LoadScene(game::kLevelSelectSceneName));
    Step();
    EXPECT_FALSE(context->world().Find(std::string(game::kSelectScenePanelName)));
}

TEST_F(DesignerTest, TheLevelListSceneOpensTheDesignersListAndRestartReloadsTheLevel) {
    PlayDesigner();
    Remove({At(0, 0, 0)});
    page->OnAddPlanClick();
    Edit(0, kDirection, "Z");
    // Taken after both an added plan and a changed direction, so the reloaded record can match
    // only if both were in the file.
    const std::string written = engine::ToJsonText(*proxy->configJson);
    page->OnReStartClick();
    Step();
    EXPECT_EQ(context->scenes().GetActiveScene().name, game::kLevelSceneName);
    // The restart reloads the scene, so the page and its proxy are fetched again before they are
    // checked.
    page = Mediator();
    ASSERT_TRUE(page && page->built());
    proxy = Proxy();
    EXPECT_EQ(engine::ToJsonText(*proxy->configJson), written) << "the level goes on from its file";
    EXPECT_EQ(Sorted(LiveNames()), Sorted(proxy->configJson->WinDetail[0].ObjIndex)) << "a fresh block on plan 0";

    // A file the level's checks refuse is not used: the packaged record is edited instead.
    std::filesystem::remove(File());
    engine::AtomicWriteFile(File().string(), R"({"Index": 1, "WinDetail": []})");
    {
        // The expected error is scoped to this block, so the log line must come from the restart
        // that meets the bad file.
        testing_support::ExpectLog refused(engine::LogLevel::Error, "level refused");
        page->OnReStartClick();
        Step();
    }
    proxy = Proxy();
    ASSERT_TRUE(proxy && proxy->configJson);
    // Neither the earlier edits nor the bad file may survive: the text differs from the edited
    // record, and the plan list is not empty as it was in the file.
    EXPECT_NE(engine::ToJsonText(*proxy->configJson), written);
    EXPECT_FALSE(proxy->configJson->WinDetail.empty());

    page->OnReLevelClick();
    Step();
    EXPECT_EQ(context->scenes().GetActiveScene().name, game::kLevelSelectSceneName);
    EXPECT_TRUE(context->world().Find(std::string(game::kSelectScenePanelName)));
}

TEST_F(DesignerTest, AddingAPlanAppendsTheCurrentGridUnselectedAndRewritesTheFile) {
    PlayDesigner();
    const std::size_t before = proxy->configJson->WinDetail.size();
    Remove({At(0, 0, 1), At(1, 0, 1)});
    const Names grid = page->GetRecordScene();
    // Compares without sorting: the recorded scene must keep the grid's order, and the new plan
    // below is held to that same order.
    ASSERT_EQ(grid, LiveNames());
    // No file exists until the first change, so the one checked at the end was written by this
    // press.
    ASSERT_FALSE(std::filesystem::exists(File()));
    Press(view->btn_addPlan);
    EXPECT_TRUE(proxy->enableButtons) << "the latch is released at once";
    const auto& plans = proxy->configJson->WinDetail;
    ASSERT_EQ(plans.size(), before + 1);
    EXPECT_EQ(plans.back().ObjIndex, grid);
    EXPECT_EQ(plans.back().Angle1, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(plans.back().Angle2, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(plans.back().Direction, "X");
    EXPECT_EQ(proxy->currentPlan, 0) << "the new plan is not selected";
    EXPECT_EQ(view->planTitle->text, "方案1");
    EXPECT_EQ(LiveNames(), grid) << "the block stays as carved";
    // The new plan's index equals the old plan count. With one plan before, the new item is named
    // "1" and its title carries the number 2.
    const int added = static_cast<int>(before);
    ASSERT_EQ(Content().childCount(), added + 1);
    ASSERT_TRUE(Item(added));
    EXPECT_EQ(ItemTitle(added), fmt::format("方案{}", added + 1));
    EXPECT_EQ(Field(added, kAngle1)->text(), "0,0,0");
    EXPECT_EQ(Field(added, kAngle2)->text(), "0,0,0");
    EXPECT_EQ(Field(added, kDirection)->text(), "X");
    ExpectFileIsTheRecord();
    // The new item is wired as the built ones are.
    Select(added);
    EXPECT_EQ(proxy->currentPlan, added);
}

TEST_F(DesignerTest, RemovingThePlanInTheMiddleRenumbersAndRebuildsTheList) {
    PlayDesigner();
    PlansUpTo(3);
    // A reference to the record's own vector, so the sizes and elements below follow each removal.
    auto& plans = proxy->configJson->WinDetail;
    while (plans.size() > 3) {
        // A removal leaves no plan selected, so the selection is set again on each pass. Index 3
        // is the fourth plan, which trims the list from there until three remain.
        proxy->currentPlan = 3;
        page->OnRemovePlanClick();
    }
    ASSERT_EQ(plans.size(), 3u);
    // Tell the plans apart by their directions.
    Edit(0, kDirection, "y");
    Edit(1, kDirection, "z");
    Edit(2, kDirection, "-x");
    // Confirms that a direction typed in lower case is stored in upper case, which the field texts
    // after the rebuild depend on.
    ASSERT_EQ(plans[2].Direction, "-X");
    // Copies, not references: the removal moves the vector's elements, and a reference to plans[2]
    // would no longer name a valid plan.
    const auto first = plans[0], third = plans[2];
    Select(1);
    ASSERT_EQ(proxy->currentPlan, 1);
    Press(view->btn_removePlan);
    EXPECT_TRUE(proxy->enableButtons);
    ASSERT_EQ(plans.size(), 2u);
    EXPECT_EQ(engine::ToJsonText(plans[0]), engine::ToJsonText(first));
    // The old third plan moves from index 2 to index 1, and its item is renamed and retitled with
    // it.
    EXPECT_EQ(engine::ToJsonText(plans[1]), engine::ToJsonText(third));
    EXPECT_EQ(proxy->currentPlan, -1);
    EXPECT_EQ(view->planTitle->text, "无");
    ASSERT_EQ(Content().childCount(), 2);
    EXPECT_FALSE(Item(2));
    EXPECT_EQ(ItemTitle(0), "方案1");
    EXPECT_EQ(ItemTitle(1), "方案2");
    EXPECT_EQ(Field(0, kDirection)->text(), "Y");
    EXPECT_EQ(Field(1, kDirection)->text(), "-X");
    ExpectFileIsTheRecord();
    // The rebuilt items select their plans.
    Select(1);
    EXPECT_EQ(proxy->currentPlan, 1);
    EXPECT_EQ(view->planTitle->text, "方案2");
    EXPECT_EQ(Sorted(LiveNames()), Sorted(third.ObjIndex));
}

TEST_F(DesignerTest, DragsOnAPlanItemScrollTheList) {
    PlayDesigner();
    PlansUpTo(6);
    Step();
    ASSERT_TRUE(Item(1));
    // The item covers the list under the pointer, so it needs a drag listener of its own that
    // passes the drag on to the scroll group.
    auto drag = Item(1)->gameObject().GetComponent<game::PointerDragListener>();
    ASSERT_TRUE(drag);
    auto* content = engine::ui::AsRectTransform(&Content());
    ASSERT_TRUE(content);
    const engine::Vector2 start = content->anchoredPosition();
    const engine::Vector2 centre = CentreOf(view->scrollGroup->gameObject());
    engine::ui::PointerEventData e;
    e.button = engine::ui::InputButton::Left;
    e.position = centre;
    drag->OnBeginDrag(e);
    e.position = centre + engine::Vector2(0, 150);
    drag->OnDrag(e);
    EXPECT_NE(content->anchoredPosition(), start) << "the list follows the drag";
    drag->OnEndDrag(e);
    const engine::Vector2 dropped = content->anchoredPosition();
    // Moves the pointer further than the first drag did, so a listener that still followed would
    // shift the content visibly.
    e.position = centre + engine::Vector2(0, 300);
    drag->OnDrag(e);
    EXPECT_EQ(content->anchoredPosition(), dropped) << "no drag after its end";
}

TEST_F(DesignerTest, WithNoPlanSelectedRemoveAndSaveDoNothingNorDoesSelectingTheSelectedPlan) {
    PlayDesigner();
    PlansUpTo(2);
    // Going to plan 1 and back makes Select(0) a real change of plan, which rebuilds the block and
    // empties the undo list. The single removal that follows then leaves exactly one entry.
    Select(1);
    Select(0);
    Remove({At(3, 1, 1)});
    ASSERT_EQ(proxy->recordList.size(), 1u);
    const Names carved = LiveNames();
    Select(0);  // already selected
    EXPECT_EQ(proxy->recordList.size(), 1u) << "the block and its undo stay";
    EXPECT_EQ(LiveNames(), carved);

    proxy->currentPlan = -1;
    // The record is captured and the file dropped first, so a press that altered or wrote
    // something would show up in one of the two checks.
    const std::string before = engine::ToJsonText(*proxy->configJson);
    DropFile();
    Press(view->btn_removePlan);
    Press(view->btn_save);
    EXPECT_EQ(engine::ToJsonText(*proxy->configJson), before);
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_EQ(Content().childCount(), static_cast<int>(proxy->configJson->WinDetail.size()));
    EXPECT_TRUE(proxy->enableButtons);
}

TEST_F(DesignerTest, SelectingAPlanRebuildsTheBlockAsThatPlanAndClearsTheUndoList) {
    PlayDesigner();
    Remove({At(0, 0, 0), At(1, 0, 0)});
    const Names carved = LiveNames();
    page->OnAddPlanClick();
    const int added = static_cast<int>(proxy->configJson->WinDetail.size()) - 1;
    // One more cell is taken away after the plan was added, so the block differs from the plan and
    // selecting it has to bring that cell back.
    Remove({At(2, 0, 0)});
    ASSERT_FALSE(proxy->recordList.empty());
    Select(added);
    EXPECT_EQ(proxy->currentPlan, added);
    EXPECT_EQ(view->planTitle->text, fmt::format("方案{}", added + 1));
    EXPECT_EQ(Sorted(LiveNames()), Sorted(carved));
    EXPECT_TRUE(proxy->recordList.empty());
    EXPECT_TRUE(proxy->spliteTempObj.empty());
    Select(0);
    EXPECT_EQ(Sorted(LiveNames()), Sorted(proxy->configJson->WinDetail[0].ObjIndex));
}

TEST_F(DesignerTest, SavingStoresTheCurrentGridInTheSelectedPlan) {
    PlayDesigner();
    PlansUpTo(2);
    Select(1);
    Remove({At(3, 0, 0)});
    const Names grid = page->GetRecordScene();
    // A copy of plan 0, to show that saving into plan 1 leaves its neighbour alone.
    const auto others = proxy->configJson->WinDetail[0];
    DropFile();
    Press(view->btn_save);
    EXPECT_EQ(proxy->configJson->WinDetail[1].ObjIndex, grid);
    EXPECT_EQ(engine::ToJsonText(proxy->configJson->WinDetail[0]), engine::ToJsonText(others));
    EXPECT_EQ(proxy->currentPlan, 1);
    ExpectFileIsTheRecord();
}

TEST_F(DesignerTest, FieldEditsAreStoredWhenTheyParseAndRefusedWithAMessageOtherwise) {
    PlayDesigner();
    // The rows run in order on the same plan and build on each other. The first stores 10,20,30,
    // so the later refusals of Angle1 must show "10,20,30" again; the second stores -90, 0.5 and
    // 10, so refusals of Angle2 must show "-90,0.5,10".
    const struct Row {
        const char* what;
        std::string_view path;
        std::string text;
        bool taken;
        std::vector<double> angle;  // the stored angle when taken (rotation fields)
        std::string direction;      // the stored direction when taken
    } rows[] = {
        {"three numbers", kAngle1, "10,20,30", true, {10, 20, 30}, ""},
        {"spaces, signs and fractions", kAngle2, " -90, +0.5 ,1e1", true, {-90, 0.5, 10}, ""},
        {"a direction in lower case", kDirection, "-z", true, {}, "-Z"},
        {"two numbers", kAngle1, "1,2", false, {}, ""},
        {"four numbers", kAngle1, "1,2,3,4", false, {}, ""},
        {"an empty number", kAngle2, "1,,3", false, {}, ""},
        {"a trailing comma", kAngle2, "1,2,3,", false, {}, ""},
        {"words", kAngle1, "a,b,c", false, {}, ""},
        {"nothing", kAngle1, "", false, {}, ""},
        {"no finite number", kAngle2, "nan,0,0", false, {}, ""},
        {"out of range", kAngle1, "1e999,0,0", false, {}, ""},
        {"semicolons", kAngle1, "1;2;3", false, {}, ""},
        {"no direction", kDirection, "W", false, {}, ""},
        {"two directions", kDirection, "XY", false, {}, ""},
        {"an empty direction", kDirection, "", false, {}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Without this the message from a refused row would still be up, and would fail a row that
        // is taken or hide a refusal that gave none.
        CloseTips();
        DropFile();
        // A copy of the plan as the rows so far have left it, which is the value a refused edit
        // must keep.
        const auto before = proxy->configJson->WinDetail[0];
        Edit(0, row.path, row.text);
        const auto& plan = proxy->configJson->WinDetail[0];
        if (row.taken) {
            EXPECT_EQ(Tips(), "<no tips>");
            if (row.path == kDirection) EXPECT_EQ(plan.Direction, row.direction);
            else EXPECT_EQ(row.path == kAngle1 ? plan.Angle1 : plan.Angle2, row.angle);
            ExpectFileIsTheRecord();
        } else {
            EXPECT_EQ(engine::ToJsonText(plan), engine::ToJsonText(before)) << "the record keeps its value";
            EXPECT_NE(Tips(), "<no tips>") << "the designer is told";
            EXPECT_FALSE(std::filesystem::exists(File())) << "nothing changed, nothing written";
            // The field shows the kept value again.
            const std::string kept = row.path == kDirection ? before.Direction
                                                            : fmt::format("{},{},{}", (row.path == kAngle1 ? before.Angle1 : before.Angle2)[0],
                                                                          (row.path == kAngle1 ? before.Angle1 : before.Angle2)[1],
                                                                          (row.path == kAngle1 ? before.Angle1 : before.Angle2)[2]);
            EXPECT_EQ(Field(0, row.path)->text(), kept);
        }
    }
}

TEST_F(DesignerTest, AnEditWithNoPlanSelectedKeepsTheOtherPlansAndABadPlanDoesNotStopAGoodOne) {
    PlayDesigner();
    PlansUpTo(2);
    proxy->currentPlan = -1;
    const auto first = proxy->configJson->WinDetail[0];
    // Puts a bad direction in plan 0's field without raising an event, so only the edit of plan 1
    // below makes the page look at it.
    Field(0, kDirection)->SetTextWithoutNotify("W");
    Edit(1, kAngle2, "0,90,0");
    EXPECT_EQ(engine::ToJsonText(proxy->configJson->WinDetail[0]), engine::ToJsonText(first));
    EXPECT_EQ(proxy->configJson->WinDetail[1].Angle2, (std::vector<double>{0, 90, 0}));
    // The angles typed for plan 1 are valid, so the message has to come from the bad direction in
    // plan 0. It must not keep plan 1 from being stored and written.
    EXPECT_NE(Tips(), "<no tips>");
    ExpectFileIsTheRecord();
}

TEST_F(DesignerTest, TheSelectedWholeCellsBecomeFixedAndAPieceIsRefused) {
    PlayDesigner();
    Press(view->btn_noEditor);
    // An empty selection is not an error: it stores an empty list and still writes the file.
    EXPECT_TRUE(proxy->configJson->Config.NoEditorCube.empty()) << "nothing selected: no fixed cells";
    ExpectFileIsTheRecord();
    page->SetSelectMode({At(0, 0, 0), At(1, 1, 1)});
    Press(view->btn_noEditor);
    EXPECT_TRUE(proxy->enableButtons);
    EXPECT_EQ(proxy->configJson->Config.NoEditorCube, (Names{At(0, 0, 0), At(1, 1, 1)}));
    ExpectFileIsTheRecord();
    // The check never sees a fixed cell, so no plan keeps one any more.
    for (const auto& plan : proxy->configJson->WinDetail)
        for (const auto& fixed : {At(0, 0, 0), At(1, 1, 1)})
            EXPECT_EQ(std::count(plan.ObjIndex.begin(), plan.ObjIndex.end(), fixed), 0) << fixed;

    page->ReadyRecordScene();
    // Cuts cell "15" into pieces. A piece is named after its cell with an underscore and a suffix,
    // so the search below for names starting with "15_" passes over whole cells and keeps the last
    // match.
    page->CutCubeLine(At(2, 2, 0), 6, 0);
    std::string piece;
    for (const auto& name : LiveNames())
        if (name.rfind(At(2, 2, 0) + "_", 0) == 0) piece = name;
    ASSERT_FALSE(piece.empty());
    // The selection mixes the whole cell "4" with a piece. It is refused as a whole, so "4" must
    // not become fixed either.
    page->SetSelectMode({At(3, 0, 0), piece});
    DropFile();
    page->SetNoEditorCube();
    EXPECT_EQ(proxy->configJson->Config.NoEditorCube, (Names{At(0, 0, 0), At(1, 1, 1)}));
    EXPECT_NE(Tips(), "<no tips>");
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(DesignerTest, EveryChangeRewritesTheFileWhichReadsBackAsAValidLevel) {
    PlayDesigner();
    // The steps share one level and run in this order. "add" comes first because it guarantees a
    // plan at index 1, which "save", "edit" and "remove" then use.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"add", [&] { Remove({At(5, 1, 1)}); page->OnAddPlanClick(); }},
        {"save", [&] { Select(1); Remove({At(4, 1, 1)}); page->OnSavePlanClick(); }},
        {"edit", [&] { Edit(1, kAngle1, "0,0,90"); }},
        {"no-edit", [&] { page->SetSelectMode({At(0, 2, 2)}); page->SetNoEditorCube(); }},
        {"remove", [&] { Select(1); page->OnRemovePlanClick(); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        // Dropped before each step, so the file found afterwards was written by that step and is
        // not left from the one before.
        DropFile();
        change();
        ExpectFileIsTheRecord();
        auto text = engine::ReadTextFile(File().string());
        ASSERT_TRUE(text);
        // Goes through the level checks that FileRecord() skips, so each step has to leave a level
        // the game would load, not just readable JSON.
        auto level = game::ToolProxyRecords::ParseLevel(*text, "test");
        ASSERT_TRUE(level) << "the packaged level made from the file passes the checks";
        // The file must already be in the form the serialiser gives, so reading and writing it
        // again changes nothing.
        EXPECT_EQ(engine::ToJsonText(*level), *text);
    }
}

TEST_F(DesignerTest, TheFileIsNotWrittenForALevelOutsideTheGame) {
    PlayDesigner();
    // Only the level number is made invalid; the page and its record stay loaded. Setting it back
    // shows that the refusal leaves nothing behind that blocks a later write.
    GlobalMgr::Instance()->nowLevel = 0;
    EXPECT_FALSE(page->WriteJsonFile());
    EXPECT_NE(Tips(), "<no tips>");
    GlobalMgr::Instance()->nowLevel = kLevel;
    EXPECT_TRUE(page->WriteJsonFile());
    ExpectFileIsTheRecord();
}

TEST_F(DesignerTest, TheDesignerWritesAPlanThatTheCheckThenAccepts) {
    PlayDesigner();
    // A carving of a cut and removals, unlike any shipped plan.
    Remove({At(0, 2, 2), At(1, 2, 2), At(2, 2, 2)});
    page->ReadyRecordScene();
    page->CutCubeLine(At(3, 2, 2), 6, 0);
    std::string piece;
    for (const auto& name : LiveNames())
        if (name.rfind(At(3, 2, 2) + "_", 0) == 0) piece = name;
    ASSERT_FALSE(piece.empty());
    Remove({piece});
    const Names carved = LiveNames();
    // At least one piece must remain, so the new plan holds a piece name as well as whole cells
    // and the check has to match both kinds.
    ASSERT_NE(std::find_if(carved.begin(), carved.end(), [](const std::string& n) { return n.find('_') != std::string::npos; }),
              carved.end())
        << "a piece of the cut is kept";
    // A result other than -1 is not yet a win: the analysis can return an index while finishWin
    // stays false. This is the state before the plan is added.
    ASSERT_NE(page->ProcessAnalysis(false), -1);
    ASSERT_FALSE(proxy->finishWin) << "no shipped plan is this carving";

    page->OnAddPlanClick();
    const int added = static_cast<int>(proxy->configJson->WinDetail.size()) - 1;
    // The block has not changed since the first analysis. Only the added plan can turn the result
    // into its own index and a win.
    EXPECT_EQ(page->ProcessAnalysis(false), added);
    EXPECT_TRUE(proxy->finishWin);

    // The level as packaged from the file accepts the carving too.
    auto text = engine::ReadTextFile(File().string());
    ASSERT_TRUE(text);
    auto level = game::ToolProxyRecords::ParseLevel(*text, "test");
    ASSERT_TRUE(level);
    // AnalysePlans() needs, besides the live names, the name and active flag of each child of the
    // combined mesh's holder, so the list is built here from the scene.
    std::vector<game::ToolPageMediator::HolderName> full;
    auto holder = proxy->combineMesh();
    for (int i = 0; i < holder->transform().childCount(); ++i) {
        GameObject& child = holder->transform().GetChild(i)->gameObject();
        full.emplace_back(child.name(), child.activeSelf());
    }
    const auto analysis = game::ToolPageMediator::AnalysePlans(LiveNames(), full, level->WinDetail);
    EXPECT_TRUE(analysis.exact);
    EXPECT_EQ(analysis.result, added);
}

TEST_F(DesignerTest, TheStateButtonPosesTheSelectedPlanAndReleasesTheLatchAfterItSettles) {
    PlayDesigner();
    // The two angles turn about different axes, so a pose that mixed up the main part and its
    // parent would miss the expected rotations below.
    Edit(0, kAngle1, "0,90,0");
    Edit(0, kAngle2, "90,0,0");
    const auto& config = proxy->configJson->Config;
    // Reads the first three elements without a check, so it fits only the three-number vectors of
    // the record.
    auto vec = [](const std::vector<double>& v) {
        return engine::Vector3(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
    };
    Press(view->btn_state);
    EXPECT_FALSE(proxy->enableButtons);
    EXPECT_EQ(proxy->choosePlan, 0);
    EXPECT_FALSE(proxy->canClickDown);
    EXPECT_FALSE(proxy->canRotateScreen);
    EXPECT_EQ(proxy->distance, config.FinishDistance);
    EXPECT_EQ(proxy->cameraFollow().get(), &proxy->obj2->gameObject());
    // The argument true takes in inactive children as well. The same Ref is read again at the end
    // to see its collider switched back on.
    const auto colliders = proxy->managerObj->GetComponentsInChildren<engine::MeshCollider>(true);
    ASSERT_FALSE(colliders.empty());
    EXPECT_FALSE(colliders.front()->enabled());
    RunFor(0.4f);
    // The finish rotation stands on the left, so the plan's angle is applied first and the level's
    // finish rotation after it. The main part uses Angle1 with its own finish rotation, the parent
    // uses Angle2 with the level's.
    const engine::Quaternion main =
        engine::math::Euler(vec(config.MainParts.VecInfo.FinishRotate)) * engine::math::Euler({0, 90, 0});
    const engine::Quaternion parent = engine::math::Euler(vec(config.VecInfo.FinishRotate)) * engine::math::Euler({90, 0, 0});
    EXPECT_LT(engine::math::Angle(proxy->obj->rotation(), main), 0.5f);
    EXPECT_LT(engine::math::Angle(proxy->obj2->rotation(), parent), 0.5f);
    EXPECT_LT(glm::length(proxy->obj->position() - vec(config.MainParts.VecInfo.FinishPos)), 1e-4f);
    EXPECT_LT(glm::length(proxy->obj2->position() - vec(config.VecInfo.FinishPos)), 1e-4f);
    ASSERT_FALSE(proxy->objParts.empty());
    const auto& sub = config.SubParts[0].VecInfo;
    EXPECT_LT(glm::length(proxy->objParts[0]->transform().localPosition() - vec(sub.FinishPos)), 1e-4f);
    EXPECT_LT(engine::math::Angle(proxy->objParts[0]->transform().localRotation(), engine::math::Euler(vec(sub.FinishRotate))), 0.5f);
    // After 0.4 seconds the pose is reached but the latch still holds. It must open, with the
    // colliders back on, by 0.9 seconds in all.
    EXPECT_FALSE(proxy->enableButtons);
    RunFor(0.5f);
    EXPECT_TRUE(proxy->enableButtons);
    EXPECT_TRUE(colliders.front()->enabled());
}

}  // namespace
