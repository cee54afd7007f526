/*
 * Checks three jobs of the global manager: the stack of back-key actions, a cache of pictures by
 * id, and lists of pieces with matching lists of hidden ones. A press of Escape takes the top
 * action off the stack and runs it; the bottom entry stays and calls a hook, and a second hook
 * tells whether a dialog holds the key. The fixture stands in for those screens with flags and a
 * record of what ran. The piece tests fill the manager's lists directly and then watch pieces move
 * between lists, layers and parents.
 */
#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Texture2D.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/StartUpFixture.h"
#include "support/LogCapture.h"

namespace {

using engine::KeyCode;
using engine::Ref;
using game::GlobalMgr;

// The manager as the app has it, with a page that owns the back-key actions and a stand-in for
// the screens behind the two hooks (the dialog panel and the bottom of the stack).
class GlobalMgrTest : public startup_test::StartUpFixture {
protected:
    GlobalMgrTest() {
        mgr = GlobalMgr::Instance();
        page = engine::GameObject::Create("UIToolPage");
        doomed = engine::GameObject::Create("UIDoomedPage");
        mgr->SetDialogOpenHook(*page, [this] { return dialogOpen; });
        mgr->SetNativeEscapeHook(*page, [this] {
            runs.push_back("native");
            if (nativeOpensDialog) dialogOpen = true;
        });
        Step();
    }

    // Runs two frames for one press. The cases expect at most one action a press, so the key must
    // not act again in the second frame.
    void Press(KeyCode key = KeyCode::Escape) {
        input.PressKey(key);
        Step(2);
    }
    // Bottom of the stack first, so the last name is the one the next press takes.
    std::vector<std::string> StackNames() const {
        std::vector<std::string> names;
        for (const auto& entry : mgr->exitSequence()) names.push_back(entry.name);
        return names;
    }
    std::function<void()> Record(std::string what) {
        return [this, what] { runs.push_back(what); };
    }

    GlobalMgr* mgr = nullptr;
    Ref<engine::GameObject> page, doomed;
    bool dialogOpen = false;
    bool nativeOpensDialog = false;
    std::vector<std::string> runs;
    // A list, because a self-binding action holds a reference to its own element, and a std::list
    // never moves its elements as more are added. As a fixture member it also outlives the loop
    // over the cases.
    std::list<std::function<void()>> selfBinding;
};

// Back key ------------------------------------------------------------------------------------------

struct Op {
    enum Kind { Bind, BindSelf, BindDoomed, Unbind, Pause, Resume, Press, PressOther, OpenDialog, NativeOpensDialog, KillDoomed };
    Kind kind;
    std::string name;
    std::string tag;  // what the action records
};

struct BackKeyCase {
    const char* label;
    std::vector<Op> ops;
    std::vector<std::string> runs;
    std::vector<std::string> stack;
};

// Runs the scripts one after another on the same manager. Unbinding shows the order best: with
// NativeEscape, A, B, C on the stack, unbinding B removes B and C, and the press then runs a and
// leaves NativeEscape alone. Binding a name already on the stack is ignored, so it keeps its first
// action and its place.
TEST_F(GlobalMgrTest, BackKeyStackFollowsItsRules) {
    const std::string N(GlobalMgr::kNativeEscape);
    const std::vector<BackKeyCase> cases = {
        {"a press pops and runs only the top",
         {{Op::Bind, "A", "a"}, {Op::Bind, "B", "b"}, {Op::Press}},
         {"b"},
         {N, "A"}},
        {"binding a bound name keeps the first action",
         {{Op::Bind, "A", "first"}, {Op::Bind, "A", "second"}, {Op::Press}},
         {"first"},
         {N}},
        {"a bound name keeps its place",
         {{Op::Bind, "A", "a"}, {Op::Bind, "B", "b"}, {Op::Bind, "A", "again"}, {Op::Press}},
         {"b"},
         {N, "A"}},
        {"unbinding removes every action bound after the name",
         {{Op::Bind, "A", "a"}, {Op::Bind, "B", "b"}, {Op::Bind, "C", "c"}, {Op::Unbind, "B"}, {Op::Press}},
         {"a"},
         {N}},
        {"unbinding an unknown name changes nothing",
         {{Op::Bind, "A", "a"}, {Op::Unbind, "X"}},
         {},
         {N, "A"}},
        {"paused, the key does nothing and the stack keeps its entries",
         {{Op::Bind, "A", "a"}, {Op::Pause}, {Op::Press}, {Op::Press}},
         {},
         {N, "A"}},
        {"resumed, the key works again",
         {{Op::Bind, "A", "a"}, {Op::Pause}, {Op::Press}, {Op::Resume}, {Op::Press}},
         {"a"},
         {N}},
        {"an open dialog panel holds the key",
         {{Op::Bind, "A", "a"}, {Op::OpenDialog}, {Op::Press}},
         {},
         {N, "A"}},
        {"at the bottom the native escape runs, and stays",
         {{Op::Press}, {Op::Press}},
         {"native", "native"},
         {N}},
        {"a second press while the quit dialog is shown does nothing",
         {{Op::NativeOpensDialog}, {Op::Press}, {Op::Press}},
         {"native"},
         {N}},
        {"an action may bind itself again",
         {{Op::BindSelf, "A"}, {Op::Press}, {Op::Press}},
         {"A", "A"},
         {N, "A"}},
        {"an action whose owner died is dropped without running",
         {{Op::Bind, "A", "a"}, {Op::BindDoomed, "B", "b"}, {Op::KillDoomed}, {Op::Press}, {Op::Press}},
         {"a"},
         {N}},
        {"other keys are not the back key",
         {{Op::Bind, "A", "a"}, {Op::PressOther}},
         {},
         {N, "A"}},
        {"NativeEscape stays at the bottom when unbound",
         {{Op::Bind, "A", "a"}, {Op::Unbind, N}, {Op::Press}},
         {"native"},
         {N}},
        {"NativeEscape cannot be bound over",
         {{Op::Bind, N, "x"}, {Op::Press}},
         {"native"},
         {N}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Unbinding the bottom name removes the actions above it but not the entry itself, so each
        // case starts from NativeEscape alone.
        mgr->UnBindEscapeKey(N);
        // A case may end paused or with a dialog open; without these resets the next case's
        // presses would do nothing.
        mgr->ResumeEscapeKey();
        runs.clear();
        dialogOpen = nativeOpensDialog = false;
        // The case that kills the owner leaves this Ref empty, so a new object is made for the
        // cases after it.
        if (!doomed) doomed = engine::GameObject::Create("UIDoomedPage");
        for (const auto& op : c.ops) {
            switch (op.kind) {
                case Op::Bind: mgr->BindEscapeKey(op.name, *page, Record(op.tag)); break;
                case Op::BindSelf: {
                    auto& self = selfBinding.emplace_back();
                    // The element is made first and filled afterwards, since the function must
                    // refer to the place where it is stored. The bind inside it succeeds because
                    // the press has taken the entry off before running the action; were the name
                    // still on the stack, the bind would be ignored and A would be missing at the
                    // end.
                    self = [this, name = op.name, &self] {
                        runs.push_back(name);
                        mgr->BindEscapeKey(name, *page, self);
                    };
                    mgr->BindEscapeKey(op.name, *page, self);
                    break;
                }
                case Op::BindDoomed: mgr->BindEscapeKey(op.name, doomed, Record(op.tag)); break;
                case Op::Unbind: mgr->UnBindEscapeKey(op.name); break;
                case Op::Pause: mgr->PauseEscapeKey(); break;
                case Op::Resume: mgr->ResumeEscapeKey(); break;
                case Op::Press: Press(); break;
                case Op::PressOther: Press(KeyCode::Return); break;
                case Op::OpenDialog: dialogOpen = true; break;
                case Op::NativeOpensDialog: nativeOpensDialog = true; break;
                // A dead owner's entry uses up a press: with A and B bound and B's owner gone, the
                // first press drops B and runs nothing, the second runs a. Had the first press
                // gone on to A, the second would have recorded "native".
                case Op::KillDoomed: engine::Destroy(doomed); break;
            }
        }
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(StackNames(), c.stack);
    }
}

// With their owner gone neither hook is called: no dialog holds the key, and the press at the
// bottom finds nothing to run. The bottom entry still stays.
TEST_F(GlobalMgrTest, WithoutHooksTheBottomOfTheStackDoesNothing) {
    engine::Destroy(page);  // owns both hooks
    Step();
    Press();
    EXPECT_TRUE(runs.empty());
    EXPECT_EQ(StackNames(), std::vector<std::string>{std::string(GlobalMgr::kNativeEscape)});
}

// Level pictures --------------------------------------------------------------------------------------

TEST_F(GlobalMgrTest, PictureCacheKeepsTheNewest24) {
    // Kept so the cache's answers can be compared by pointer; ids start at 1, so id 3 is
    // pictures[2].
    std::vector<std::shared_ptr<engine::Texture2D>> pictures;
    for (int id = 1; id <= 26; ++id) {
        pictures.push_back(std::make_shared<engine::Texture2D>(2, 2));
        EXPECT_TRUE(mgr->AddTexttureCache(id, pictures.back()));
        EXPECT_TRUE(mgr->texture2DCaches.Contains(id)) << "the picture just added stays, id " << id;
    }
    std::vector<int> expected;
    // Of 26 pictures 24 fit, so adding 25 pushes out id 1 and adding 26 pushes out id 2, leaving 3
    // to 26 in the order they came.
    for (int id = 3; id <= 26; ++id) expected.push_back(id);
    EXPECT_EQ(mgr->texture2DCaches.size(), 24u);
    EXPECT_EQ(mgr->texture2DCaches.Ids(), expected);
    EXPECT_EQ(mgr->texture2DCaches.Find(26), pictures.back());
    EXPECT_EQ(mgr->texture2DCaches.Find(1), nullptr);

    // An id already cached keeps its picture and its place.
    EXPECT_FALSE(mgr->AddTexttureCache(3, std::make_shared<engine::Texture2D>(2, 2)));
    EXPECT_EQ(mgr->texture2DCaches.Find(3), pictures[2]);
    EXPECT_EQ(mgr->texture2DCaches.Ids(), expected);
    // So the next newcomer still pushes out id 3, the oldest.
    EXPECT_TRUE(mgr->AddTexttureCache(27, std::make_shared<engine::Texture2D>(2, 2)));
    EXPECT_FALSE(mgr->texture2DCaches.Contains(3));
    EXPECT_EQ(mgr->texture2DCaches.size(), 24u);

    {
        testing_support::ExpectLog refused(engine::LogLevel::Warning, "[GlobalMgr.AddTexttureCache] no picture");
        EXPECT_FALSE(mgr->AddTexttureCache(99, nullptr));
    }
    EXPECT_FALSE(mgr->texture2DCaches.Contains(99));
}

// Piece lists -----------------------------------------------------------------------------------------

class GlobalMgrGridTest : public GlobalMgrTest {
protected:
    GlobalMgr::PieceList MakePieces(const std::string& prefix, int count) {
        GlobalMgr::PieceList pieces;
        for (int i = 0; i < count; ++i) pieces.push_back(engine::GameObject::Create(prefix + std::to_string(i)));
        return pieces;
    }
    // A part's root with the two mesh holders the carving pages give it.
    Ref<engine::GameObject> MakePart(const std::string& name) {
        auto part = engine::GameObject::Create(name);
        engine::GameObject::Create("CombineMesh", &part->transform());
        engine::GameObject::Create("CombineMeshHide", &part->transform());
        return part;
    }
    static engine::Transform* Holder(const Ref<engine::GameObject>& part, const char* child) {
        return part->transform().Find(child);
    }
};

TEST_F(GlobalMgrGridTest, GridIndexChoosesTheListsTheGridPropertiesAddress) {
    mgr->_gridList = MakePieces("main", 2);
    for (int i = 0; i < 3; ++i) mgr->subGridList.push_back(MakePieces("sub" + std::to_string(i) + "_", i + 1));
    // The hide lists run parallel to the sub grids, one slot each, and are sized by hand here
    // because the test fills subGridList directly.
    mgr->_subGridHideList.resize(3);

    mgr->gridIndex = 2;
    EXPECT_EQ(&mgr->gridList(), &mgr->subGridList[2]);
    EXPECT_EQ(&mgr->gridHideList(), &mgr->_subGridHideList[2]);
    EXPECT_EQ(&mgr->GetMainGrid(), &mgr->_gridList);
    mgr->gridIndex = -1;
    EXPECT_EQ(&mgr->gridList(), &mgr->_gridList);
    EXPECT_EQ(&mgr->gridHideList(), &mgr->_gridHideList);

    // Three sub grids give indexes 0 to 2, so 3 is the first one past the end; it logs an error
    // and yields an empty list.
    mgr->gridIndex = 3;
    {
        testing_support::ExpectLog bad(engine::LogLevel::Error, "[GlobalMgr.gridList] grid index 3 names no grid");
        EXPECT_TRUE(mgr->gridList().empty());
    }

    mgr->noEditorList = MakePieces("fixed", 1);
    mgr->ZeroData();
    EXPECT_EQ(mgr->gridIndex, -1);
    EXPECT_TRUE(mgr->_gridList.empty() && mgr->subGridList.empty() && mgr->_gridHideList.empty() &&
                mgr->_subGridHideList.empty() && mgr->noEditorList.empty() && mgr->subNoEditorList.empty());
}

TEST_F(GlobalMgrGridTest, HidingAndRestoringMovesPiecesBetweenListsLayersAndHolders) {
    auto part = MakePart("SubPart0");
    mgr->subGridList.push_back(MakePieces("cube", 4));
    mgr->_subGridHideList.resize(1);
    mgr->gridIndex = 0;
    // A copy, because the calls below empty the list it came from; it also keeps the first order
    // for the checks.
    const GlobalMgr::PieceList all = mgr->gridList();
    for (auto& piece : all) piece->SetLayer(engine::LayerFromName("Wood"));

    // Pieces 1 and 3 leave the current list, and both lists keep the old order. Hiding also
    // changes the layer from Wood to Default and the parent to the hide holder; all[0], which was
    // not named, stays without a parent.
    mgr->SetHideGrid({all[1], all[3]}, part);
    EXPECT_EQ(mgr->gridList(), (GlobalMgr::PieceList{all[0], all[2]}));
    EXPECT_EQ(mgr->gridHideList(), (GlobalMgr::PieceList{all[1], all[3]}));
    EXPECT_EQ(all[1]->layer(), engine::LayerFromName("Default"));
    EXPECT_EQ(all[1]->transform().parent(), Holder(part, "CombineMeshHide"));
    EXPECT_EQ(all[0]->transform().parent(), nullptr);

    // Hiding the current list itself must not trip over the list it empties.
    mgr->SetHideGrid(mgr->gridList(), part);
    EXPECT_TRUE(mgr->gridList().empty());
    EXPECT_EQ(mgr->gridHideList().size(), 4u);

    mgr->RestHideGrid(part);
    EXPECT_EQ(mgr->gridList().size(), 4u);
    EXPECT_TRUE(mgr->gridHideList().empty());
    for (auto& piece : all) {
        EXPECT_EQ(piece->layer(), engine::LayerFromName("Wood"));
        EXPECT_EQ(piece->transform().parent(), Holder(part, "CombineMesh"));
    }
}

TEST_F(GlobalMgrGridTest, RestoringAllWithFewerSubTargetsRestoresTheFirstSubGridsOnly) {
    auto main = MakePart("MainPart");
    std::vector<Ref<engine::GameObject>> subs = {MakePart("SubPart0"), MakePart("SubPart1")};
    mgr->_gridHideList = MakePieces("main", 2);
    mgr->subGridList.resize(3);
    for (int i = 0; i < 3; ++i) mgr->_subGridHideList.push_back(MakePieces("sub" + std::to_string(i) + "_", 2));
    mgr->_subGridHideList[0].clear();  // nothing hidden in the first sub grid
    mgr->gridIndex = 2;  // the restore does not follow the current grid

    // Targets pair with sub grids by position. Grid 0 has nothing hidden, grid 1's two pieces go
    // to SubPart1, and grid 2 has no target, so its two pieces stay hidden. The main grid is
    // restored to its own part in the same call.
    mgr->RestAllHideGrid(main, {subs[0], subs[1]});

    EXPECT_EQ(mgr->_gridList.size(), 2u);
    EXPECT_TRUE(mgr->_gridHideList.empty());
    EXPECT_EQ(mgr->_gridList[0]->transform().parent(), Holder(main, "CombineMesh"));
    EXPECT_TRUE(mgr->subGridList[0].empty());
    ASSERT_EQ(mgr->subGridList[1].size(), 2u);
    EXPECT_EQ(mgr->subGridList[1][0]->transform().parent(), Holder(subs[1], "CombineMesh"));
    EXPECT_TRUE(mgr->_subGridHideList[1].empty());
    EXPECT_TRUE(mgr->subGridList[2].empty());
    EXPECT_EQ(mgr->_subGridHideList[2].size(), 2u);
}

}  // namespace
