// The chapter list's and the chapter maps' templates as the menu's code finds them: every child,
// component and clip the code names by path, in both content sets' bundles and in both language
// forms, and the menu scene's list, strip and map states the code's arithmetic and waits rely on.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/anim/IColorTarget.h"
#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/GameStartFixture.h"
#include "framework/effects/ImagePropety.h"
#include "framework/effects/ImageUVOffset.h"
#include "menu/DLCellView.h"
#include "menu/LevelCellView.h"
#include "menu/MenuChapterNames.h"
#include "menu/SubCellView.h"

namespace menu_test {
namespace {

using engine::GameObject;
using engine::Json;
using engine::Ref;

// A child the code finds by path, with the component it reaches there ("" for none) and the
// clips the code plays on it.
struct Named {
    // Read from the template's root by At(), where an empty path means the root object itself.
    std::string path;
    // Matched against TypeName() as a whole string. An entry holds one component, so a path that
    // needs two checks is listed twice.
    std::string component;
    // Order matters: these must be the first clips of the object's player, in this sequence. An
    // empty list means no player is looked for.
    std::vector<std::string> clips;
};

// One template to instantiate and what must be found in it. Bundle and asset stay apart for
// Instantiate() and are joined with ":" for HasAsset().
struct Case {
    std::string bundle, asset;
    std::vector<Named> named;
};

// Expected contents of the chapter cell in dlc0. The front border has seven dissolving images and
// the end border nine, and the three items "0" to "2" share one layout.
std::vector<Named> ChapterCell() {
    std::vector<Named> out;
    for (const char* border : {"boderFront", "boderBack", "boderBackEnd"}) out.push_back({border, "", {}});
    out.push_back({"boderFront/Toggle", "", {}});
    for (int k = 0; k <= 6; ++k) out.push_back({"boderFront/Image" + std::to_string(k), "ImagePropetyDissolve", {}});
    out.push_back({"boderBackEnd/Toggle", "", {}});
    for (int k = 0; k <= 8; ++k) out.push_back({"boderBackEnd/Image" + std::to_string(k), "ImagePropetyDissolve", {}});
    for (int i = 0; i < 3; ++i) {
        const std::string item = std::to_string(i);
        out.push_back({item, "Button", {"CellView_ani01", "CellView_ani03", "CellView_ani04"}});
        // This pass asks just for presence. The next loop lists some of the same paths again to
        // ask for an Image on them as well.
        for (const char* child : {"Image", "bg", "Lock", "Mask", "Mask/Image", "Text_lock", "FinishFlag", "Finish", "smoke"})
            out.push_back({item + "/" + child, "", {}});
        for (const char* child : {"Image", "Mask", "Mask/Image"}) out.push_back({item + "/" + child, "Image", {}});
        for (const char* child : {"Lock/par_line", "Lock/LockImgFlag"}) out.push_back({item + "/" + child, "", {}});
    }
    return out;
}

// One list serves both bundles and both language forms, so a change here has to hold for all four
// map templates.
std::vector<Named> MapBoard() {
    return {{"Text_mainTitle", "Text", {}}, {"Text_mainTip", "Text", {}}, {"btn_combine", "Button", {}}};
}

// Gives ten entries: the star parent, then three for each of its slots. With "Star", slot 0 yields
// "Star/0", "Star/0/Toggle" and "Star/0/ToggleFlag". The clip sits on the slot, while the dissolve
// sits on its Toggle child.
std::vector<Named> StarsUnder(const std::string& star) {
    std::vector<Named> out{{star, "", {}}};
    for (int k = 0; k < 3; ++k) {
        const std::string slot = star + "/" + std::to_string(k);
        out.push_back({slot, "", {"CellSub_star_ani01"}});
        out.push_back({slot + "/Toggle", "ImagePropetyDissolve", {}});
        out.push_back({slot + "/ToggleFlag", "", {}});
    }
    return out;
}

std::vector<Named> LevelCell() {
    // The empty path is the cell's root, listed twice because it must carry both a Button with its
    // clips and a CanvasGroup.
    std::vector<Named> out{{"", "Button", {"CellSub_ani01", "CellSub_ani02", "CellSub_ani03"}},
                           {"", "CanvasGroup", {}},
                           {"Text_title", "Text", {}},
                           {"Text_lock", "Text", {}},
                           {"ViewLine", "", {}},
                           {"View", "Image", {}},
                           {"Lock", "", {}},
                           {"Lock/View2", "Image", {}},
                           {"Lock/par_line", "", {}},
                           {"bg", "", {}},
                           {"FinishFlag", "", {}},
                           {"Finish", "", {}}};
    // Moving out of the loop is fine here: the returned vector is a temporary that lives until the
    // loop ends.
    for (auto& n : StarsUnder("Star")) out.push_back(std::move(n));
    return out;
}

// Counterpart of ChapterCell() for dlc1, whose template has the same asset names but another tree.
// The finish mark needs ImagePropetyMask here, not the dissolve component that the star toggles
// use.
std::vector<Named> ExpansionCell() {
    std::vector<Named> out{{"", "", {"CellSub_ani01", "Animation_CellView_Finish", "Animation_CellView_DLC"}},
                           {"Content", "CanvasGroup", {}},
                           {"Content/Text_title", "Text", {}},
                           {"Content/Text_dis", "Text", {}},
                           {"Content/Big", "Image", {}},
                           {"Content/Big/RedCircle", "", {}},
                           {"Content/Level/Text_name", "Text", {}},
                           {"Content/Level/Finish", "ImagePropetyMask", {}},
                           {"Content/Level/FinishFlag", "", {}},
                           {"Content/Level/ItemBg/Item", "Image", {}},
                           {"Content/BkgTex", "ImageUVOffset", {}},
                           {"Lock", "CanvasGroup", {}},
                           {"Lock/Text_title", "Text", {}},
                           {"Lock/Circle", "Image", {}},
                           {"Lock/Image", "Image", {}}};
    for (auto& n : StarsUnder("Content/Level/Star")) out.push_back(std::move(n));
    return out;
}

// Two bundles, three templates and two language forms make twelve cases. The bundle changes what
// is expected of the cell view alone; maps and level cells share their lists.
std::vector<Case> Cases() {
    std::vector<Case> out;
    for (const char* bundle : {"dlc0/runtime", "dlc1/runtime"}) {
        // Wrapped in a std::string so that the text is compared, not the pointers.
        const bool expansion = std::string(bundle) == "dlc1/runtime";
        for (std::string_view asset : {game::kCellViewAsset, game::kCellViewLatinAsset})
            out.push_back({bundle, std::string(asset), expansion ? ExpansionCell() : ChapterCell()});
        for (std::string_view asset : {game::kMapBoardAsset, game::kMapBoardLatinAsset})
            out.push_back({bundle, std::string(asset), MapBoard()});
        for (std::string_view asset : {game::kLevelCellAsset, game::kLevelCellLatinAsset})
            out.push_back({bundle, std::string(asset), LevelCell()});
    }
    return out;
}

// Gives a null pointer on when Find() returns one, so callers assert the result before they use
// it.
engine::Transform* At(GameObject& root, const std::string& path) {
    return path.empty() ? &root.transform() : root.transform().Find(path);
}

// Compares names, not C++ types: a derived component that reports another TypeName() does not
// count. Components no longer alive are passed over.
bool HasComponent(GameObject& go, const std::string& type) {
    for (const auto& c : go.components())
        if (c->IsAlive() && c->TypeName() == type) return true;
    return false;
}

// Asks for the interface, not a name, so a component of whatever type passes as long as it
// implements IColorTarget.
bool HasColorTarget(GameObject& go) {
    for (const auto& c : go.components())
        if (c->IsAlive() && dynamic_cast<engine::IColorTarget*>(c.get())) return true;
    return false;
}

// Fixture for the tests that build templates from the real bundles and look at the resulting
// objects.
class ChapterTemplatesTest : public startup_flow::GameStartFixture {
protected:
    // Done in the constructor, which runs after the base fixture's and before the test body, so
    // the scene is active before a template is instantiated.
    ChapterTemplatesTest() { context->world().SetActiveScene(context->world().CreateScene("MenuScene")); }

    Ref<GameObject> Make(const Case& c) { return context->bundles().Instantiate(c.bundle, c.asset); }

    // Every clip of every clip player below `root` animates objects that exist, and its colour
    // tracks reach something with a colour: a track that finds nothing animates nothing, silently.
    void ExpectClipsReachTheirObjects(GameObject& root) {
        // Depth-first walk with its own stack. Nothing here filters on active state, so players on
        // hidden objects are checked too.
        std::vector<engine::Transform*> pending{&root.transform()};
        while (!pending.empty()) {
            engine::Transform* t = pending.back();
            pending.pop_back();
            // Children are queued before the player check, because the "continue" below would
            // otherwise cut off everything under an object without a player.
            for (int i = 0; i < t->childCount(); ++i) pending.push_back(t->GetChild(i));
            auto player = t->gameObject().GetComponent<engine::ClipPlayer>();
            if (!player) continue;
            for (const std::string& name : player->clipNames()) {
                const engine::AnimationClip* clip = player->GetClip(name);
                // A fatal assertion in a helper leaves the helper, not the test: the rest of this
                // template's clips go unchecked, but the calling test carries on.
                ASSERT_TRUE(clip) << name;
                EXPECT_GT(clip->length(), 0.f) << name;
                for (const auto& track : clip->tracks()) {
                    SCOPED_TRACE(t->gameObject().name() + ": " + name + " -> \"" + track.path + "\"");
                    // Track paths start at the object that holds the player, not at the template's
                    // root, and an empty path means that object itself.
                    engine::Transform* target = At(t->gameObject(), track.path);
                    ASSERT_TRUE(target);
                    // Alpha and colour tracks need something to write to beyond the transform.
                    // Tracks of other properties pass once their object is found.
                    if (track.property == engine::ClipProperty::Alpha || track.property == engine::ClipProperty::Color) {
                        EXPECT_TRUE(HasColorTarget(target->gameObject()));
                    }
                    // A key beyond the clip's end would never be reached. The small margin absorbs
                    // float rounding: with a length of 1.6, a last key at 1.60005 passes and one
                    // at 1.601 fails.
                    EXPECT_LE(track.times.back(), clip->length() + 1e-4f);
                }
            }
        }
    }
};

// Walks all twelve cases and resolves each listed path on a live instance. The nested traces put
// the template and the path into a failure message.
TEST_F(ChapterTemplatesTest, EveryNamedChildComponentAndClipIsThere) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.bundle + ":" + c.asset);
        // Asked before instantiating, so that an asset missing from the bundle is told apart from
        // one that fails to build.
        ASSERT_TRUE(context->bundles().HasAsset(c.bundle + ":" + c.asset, "Template"));
        Ref<GameObject> root = Make(c);
        ASSERT_TRUE(root);
        for (const Named& n : c.named) {
            SCOPED_TRACE("\"" + n.path + "\"");
            engine::Transform* t = At(*root, n.path);
            ASSERT_TRUE(t);
            if (!n.component.empty()) {
                EXPECT_TRUE(HasComponent(t->gameObject(), n.component)) << n.component;
            }
            if (n.clips.empty()) continue;
            auto player = t->gameObject().GetComponent<engine::ClipPlayer>();
            ASSERT_TRUE(player);
            // "Its default clip" is the first: the code's own names come first, in this order.
            const auto names = player->clipNames();
            // Extra clips are allowed after the listed ones. The size check has to be fatal, since
            // the loop below indexes names by the expected count.
            ASSERT_GE(names.size(), n.clips.size());
            for (std::size_t i = 0; i < n.clips.size(); ++i) EXPECT_EQ(names[i], n.clips[i]);
        }
        // Covers all players in the tree, including clips and objects that the case's list does
        // not mention.
        ExpectClipsReachTheirObjects(*root);
    }
}

// Works on the template's JSON without instantiating it. Comparing with an empty vector, instead
// of calling empty(), makes a failure print the strings that CheckTemplate() returned.
TEST_F(ChapterTemplatesTest, TheTemplatesAreSoundWithTheirAssets) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.bundle + ":" + c.asset);
        auto bundle = context->bundles().Load(c.bundle);
        ASSERT_TRUE(bundle);
        auto tree = bundle->LoadAsset<engine::Template>(c.asset);
        ASSERT_TRUE(tree);
        EXPECT_EQ(engine::CheckTemplate(tree->json(), &context->bundles()), std::vector<std::string>{});
    }
}

// The end border's run plays "its default clip" while the list runs 8 s along it.
TEST_F(ChapterTemplatesTest, TheEndBorderRunsWithTheListAndTheItemsKeepTheirWaits) {
    for (std::string_view asset : {game::kCellViewAsset, game::kCellViewLatinAsset}) {
        SCOPED_TRACE(std::string(asset));
        Ref<GameObject> root = context->bundles().Instantiate("dlc0/runtime", asset);
        ASSERT_TRUE(root);
        // Find() is dereferenced at once here and below, so this test builds on the paths that
        // ChapterCell() lists being present.
        auto run = root->transform().Find("boderBackEnd")->gameObject().GetComponent<engine::ClipPlayer>();
        ASSERT_TRUE(run);
        ASSERT_FALSE(run->clipNames().empty());
        // The front name is the default clip. Its length must lie above 6 and at most at 8
        // seconds: 7.5 or 8 passes, while 6 fails for ending too early and 8.5 for outlasting the
        // list's run.
        const auto* runClip = run->GetClip(run->clipNames().front());
        EXPECT_GT(runClip->length(), 6.f);
        EXPECT_LE(runClip->length(), 8.f);
        // The perfect mark and the unlock are followed by a 1.6 s wait, the press by 0.5 s.
        auto item = root->transform().Find("0")->gameObject().GetComponent<engine::ClipPlayer>();
        // Upper limits, not exact lengths: a clip may end together with its wait but not after it,
        // or the next step would begin while it still plays. Item "0" stands for the three items.
        const std::pair<const char*, float> waits[] = {
            {"CellView_ani01", 0.5f}, {"CellView_ani03", 1.6f}, {"CellView_ani04", 1.6f}};
        for (const auto& [clip, wait] : waits) EXPECT_LE(item->GetClip(clip)->length(), wait) << clip;
    }
}

// Checks that the fields of the view components are filled once the template is instantiated. It
// takes dlc0's cell, then dlc1's, then the level cells of both.
TEST_F(ChapterTemplatesTest, CellViewsBindTheirFieldsAndDecorations) {
    for (std::string_view asset : {game::kCellViewAsset, game::kCellViewLatinAsset}) {
        SCOPED_TRACE(std::string(asset));
        Ref<GameObject> root = context->bundles().Instantiate("dlc0/runtime", asset);
        ASSERT_TRUE(root);
        auto view = root->GetComponent<game::LevelCellView>();
        ASSERT_TRUE(view);
        for (const auto* list : {&view->idText, &view->scrollText}) {
            // One entry per item. The size is asserted first because an empty list would let the
            // loop pass without checking anything.
            ASSERT_EQ(list->size(), 3u);
            for (const auto& text : *list) EXPECT_TRUE(text);
        }
        for (const auto* list : {&view->scrollImg, &view->mainImg, &view->mainLockImg}) {
            ASSERT_EQ(list->size(), 3u);
            for (const auto& image : *list) EXPECT_TRUE(image);
        }
        ASSERT_EQ(view->scrollItem.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(view->scrollItem[static_cast<std::size_t>(i)]);
            // Position matters as well as presence: entry i must be the object named i, so a list
            // bound in another order fails.
            EXPECT_EQ(view->scrollItem[static_cast<std::size_t>(i)]->gameObject().name(), std::to_string(i));
        }
        // A sprite of `style` is drawn at random for each item: every one must load.
        ASSERT_GE(view->style.size(), 2u);
        // Entries are full asset references, in the form HasAsset() takes, and are checked for
        // existence as sprites without being loaded.
        for (const std::string& ref : view->style) EXPECT_TRUE(context->bundles().HasAsset(ref, "Sprite")) << ref;
    }
    for (std::string_view asset : {game::kCellViewAsset, game::kCellViewLatinAsset}) {
        SCOPED_TRACE(std::string(asset));
        Ref<GameObject> root = context->bundles().Instantiate("dlc1/runtime", asset);
        ASSERT_TRUE(root);
        // The asset names are the same as for dlc0, but this bundle's template carries DLCellView
        // in place of LevelCellView.
        auto view = root->GetComponent<game::DLCellView>();
        ASSERT_TRUE(view);
        EXPECT_TRUE(view->btn_combine);
        EXPECT_TRUE(view->btn_mainView);
        // One red circle place per expansion chapter.
        EXPECT_GE(view->circlePos.size(), 10u);
    }
    for (const char* bundle : {"dlc0/runtime", "dlc1/runtime"})
        for (std::string_view asset : {game::kLevelCellAsset, game::kLevelCellLatinAsset}) {
            // The level cell uses the same view component in both bundles, unlike the chapter
            // cell.
            Ref<GameObject> root = context->bundles().Instantiate(bundle, asset);
            ASSERT_TRUE(root);
            EXPECT_TRUE(root->GetComponent<game::SubCellView>()) << bundle << ":" << asset;
        }
}

// The chapter unlock starts on the closed face (veil shown) and the hand-back only hides the
// veil after a wait: by the clip's end nothing of the veil or the lock may still cover the item.
TEST_F(ChapterTemplatesTest, AfterTheChapterUnlockNothingCoversTheOpenedItem) {
    for (std::string_view asset : {game::kCellViewAsset, game::kCellViewLatinAsset}) {
        SCOPED_TRACE(std::string(asset));
        Ref<GameObject> root = context->bundles().Instantiate("dlc0/runtime", asset);
        ASSERT_TRUE(root);
        engine::Transform* item = root->transform().Find("1");
        ASSERT_TRUE(item);
        // Must come before sampling. If the veil were left inactive, the walk below would skip it
        // and the test could pass without the clip having cleared anything.
        item->Find("Mask")->gameObject().SetActive(true);
        auto player = item->gameObject().GetComponent<engine::ClipPlayer>();
        ASSERT_TRUE(player);
        // Sampling at the clip's full length applies its final pose at once, with no frames to
        // run.
        player->Sample("CellView_ani04", player->GetClip("CellView_ani04")->length());
        for (const char* cover : {"Mask", "Lock"}) {
            std::vector<engine::Transform*> pending{item->Find(cover)};
            while (!pending.empty()) {
                engine::Transform* t = pending.back();
                pending.pop_back();
                // An inactive object draws nothing, and neither does anything under it, so the
                // whole branch is dropped before its children are queued.
                if (!t->gameObject().activeInHierarchy()) continue;
                for (int i = 0; i < t->childCount(); ++i) pending.push_back(t->GetChild(i));
                if (auto image = t->gameObject().GetComponent<engine::ui::Image>()) {
                    // Each image is judged by its own alpha, and the match is exact: a remainder
                    // of 0.01 counts as covering the item.
                    EXPECT_EQ(image->color.a, 0.f) << t->gameObject().name();
                }
            }
        }
    }
}

// Clearing an expansion level's stars shows its finish stamp again, so the stamp is clear until
// its clip presses it on: it must not hide the level's picture of an unfinished level.
TEST_F(ChapterTemplatesTest, TheExpansionsFinishStampIsClearUntilItsClipPressesIt) {
    for (std::string_view asset : {game::kCellViewAsset, game::kCellViewLatinAsset}) {
        SCOPED_TRACE(std::string(asset));
        Ref<GameObject> root = context->bundles().Instantiate("dlc1/runtime", asset);
        ASSERT_TRUE(root);
        auto* finish = root->transform().Find("Content/Level/Finish");
        ASSERT_TRUE(finish);
        auto stamp = finish->gameObject().GetComponent<engine::ui::Image>();
        ASSERT_TRUE(stamp);
        // Read before any clip is sampled, so this is the alpha the template itself rests at.
        EXPECT_EQ(stamp->color.a, 0.f);
        // With no children, the stamp's own alpha decides alone whether anything of it shows.
        EXPECT_EQ(finish->childCount(), 0);
        auto player = root->GetComponent<engine::ClipPlayer>();
        ASSERT_TRUE(player);
        // The player is on the cell's root, so its clip reaches the stamp by path. The end pose
        // must bring alpha from 0 to exactly 1.
        player->Sample("Animation_CellView_Finish", player->GetClip("Animation_CellView_Finish")->length());
        EXPECT_EQ(stamp->color.a, 1.f);
        EXPECT_TRUE(root->transform().Find("Content/Level/FinishFlag")->gameObject().activeSelf());
    }
}

// The menu scene's side of it, read from the scene's own description.
class MenuSceneContentTest : public startup_flow::GameStartFixture {
protected:
    // A fatal failure here keeps the test body from running, so the tests can take a loaded scene
    // for granted. The JSON is held by value in the fixture, which keeps pointers into it valid
    // after the bundle and tree handles are gone.
    void SetUp() override {
        auto bundle = context->bundles().Load("share/runtime");
        ASSERT_TRUE(bundle);
        auto tree = bundle->LoadAsset<engine::Template>("MenuScene");
        ASSERT_TRUE(tree);
        scene = tree->json();
    }

    // Follows a path through the "children" arrays and returns null at the first name not found.
    // For "A/B" it looks up "A" from position 0, then "B" from position 2, and stops when the
    // position reaches 4. Unlike At(), an empty path does not mean the node itself.
    static const Json* Child(const Json& node, const std::string& path) {
        const Json* at = &node;
        std::size_t from = 0;
        while (from <= path.size()) {
            // find() gives npos on the last part, and min() turns that into the path's length, so
            // the last name needs no special case.
            const std::size_t slash = std::min(path.find('/', from), path.size());
            const std::string name = path.substr(from, slash - from);
            const Json* next = nullptr;
            // A node without "children" leaves next null and ends the search. Among siblings of
            // the same name the last one is taken, as the loop does not stop at a match.
            if (auto children = at->find("children"); children != at->end())
                for (const auto& child : *children)
                    if (child.value("name", "") == name) next = &child;
            if (!next) return nullptr;
            at = next;
            from = slash + 1;
        }
        return at;
    }
    // Accepts null, so a result of Child() can be passed straight in and one assertion afterwards
    // covers both a missing object and a missing component. A component without "props" is passed
    // over.
    static const Json* Props(const Json* node, const std::string& type) {
        if (!node || !node->contains("components")) return nullptr;
        for (const auto& c : (*node)["components"])
            if (c.value("type", "") == type && c.contains("props")) return &c["props"];
        return nullptr;
    }
    static const Json* Clip(const Json& controller, const std::string& name) {
        for (const auto& clip : controller["clips"])
            if (clip.value("name", "") == name) return &clip;
        return nullptr;
    }
    // The value a clip leaves on an object's property, or null.
    static Json LastKey(const Json& clip, const std::string& path, const std::string& property) {
        // Takes the last key in array order, so it is the clip's final value as long as keys are
        // stored by time. With no matching track the result is JSON null, which callers must tell
        // apart from a position.
        for (const auto& track : clip["tracks"])
            if (track.value("path", "") == path && track.value("property", "") == property) return track["keys"].back()["v"];
        return nullptr;
    }

    Json scene;
    // Path from the scene's root, put in front of the object names that the tests look up.
    const std::string menu = "MenuCanvas/UIMenuPage/CanvasMenu/MainMenu";
};

TEST_F(MenuSceneContentTest, TheChapterListCountsFourHundredACellAndTheStripThreeEighty) {
    const Json* list = Props(Child(scene, menu + "/LevelPage/Scroller"), "ListView");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->value("scrollDirection", 0), 1);  // horizontal
    // An absent field reads as 0 and passes. With no gaps or padding, the offset of cell n is
    // exactly n times the cell's size.
    for (const char* gap : {"spacing", "paddingLeft", "paddingRight", "paddingTop", "paddingBottom"})
        EXPECT_EQ(list->value(gap, 0.0), 0.0) << gap;

    const Json* page = Props(Child(scene, "MenuCanvas/UIMenuPage"), "UIMenuPage");
    ASSERT_TRUE(page);
    // References are written as an object path, a colon and a further part. Cutting at the colon
    // leaves the path, relative to the page object; without a colon the whole string is kept.
    const std::string strip = page->value("subScroller", "");
    ASSERT_EQ(strip.substr(0, 11), "CanvasMenu/");
    const Json* scroll = Props(Child(scene, "MenuCanvas/UIMenuPage/" + strip.substr(0, strip.find(':'))), "ScrollRect");
    ASSERT_TRUE(scroll);
    // This reference is relative to the scroll object, not to the page, so both paths are joined
    // to reach the grid.
    const std::string content = scroll->value("content", "");
    const Json* grid = Props(Child(scene, "MenuCanvas/UIMenuPage/" + strip.substr(0, strip.find(':')) + "/" +
                                              content.substr(0, content.find(':'))),
                             "GridLayoutGroup");
    ASSERT_TRUE(grid);
    // Index 0 is the horizontal part. The distance from one cell to the next is width plus
    // spacing, so 360 with 20 passes just as 380 with 0 does.
    EXPECT_EQ((*grid)["cellSize"][0].get<double>() + (*grid)["spacing"][0].get<double>(), 380.0);
    EXPECT_EQ(grid->value("constraint", 0), 2);  // one row
    EXPECT_EQ(grid->value("constraintCount", 0), 1);
}

TEST_F(MenuSceneContentTest, ThePageBindsTheChapterSidesWidgets) {
    const Json* page = Props(Child(scene, "MenuCanvas/UIMenuPage"), "UIMenuPage");
    ASSERT_TRUE(page);
    for (const char* field : {"enterBoard", "glowShadow", "levelPage", "enterLevelCg", "subScroller", "scrollTop",
                              "scroller", "mainMenuCg", "mainAnimator", "btn_back", "btn_dlc", "text_title"}) {
        SCOPED_TRACE(field);
        const std::string ref = page->value(field, "");
        ASSERT_FALSE(ref.empty());
        // Looks up the object part of the reference. What follows the colon is not compared with
        // the object's components.
        EXPECT_TRUE(Child(scene, "MenuCanvas/UIMenuPage/" + ref.substr(0, ref.find(':'))));
    }
}

// Reads the animator's states and the end keys of the two map clips from JSON, without playing
// them.
TEST_F(MenuSceneContentTest, TheMapSlidesInAndBackToWhereTheSceneRestsIt) {
    const Json* animator = Props(Child(scene, menu), "Animator");
    ASSERT_TRUE(animator);
    const Json& controller = (*animator)["controller"];
    // Returns a layer's state names and, on the way, checks that a clip named by a state exists in
    // the controller. A state without a clip is accepted.
    auto states = [&](int layer) {
        std::set<std::string> out;
        for (const auto& s : controller["layers"][static_cast<std::size_t>(layer)]["states"]) {
            out.insert(s.value("name", ""));
            if (s.contains("clip")) {
                EXPECT_TRUE(Clip(controller, s["clip"].get<std::string>())) << s.dump();
            }
        }
        return out;
    };
    const auto entry = states(0);
    for (int k = 0; k <= 4; ++k) EXPECT_TRUE(entry.count("EnterOut" + std::to_string(k))) << k;
    // Layers are addressed by index, so reordering them in the scene's controller breaks this
    // lookup even if the names stay.
    const auto map = states(3);
    for (const char* state : {"Null", "DownMap", "DownMapR"}) EXPECT_TRUE(map.count(state)) << state;

    // Each end of the slide leaves the board and the chapter list where the other end takes them
    // from, and the way back leaves the board where the scene keeps it between maps.
    const Json* down = Clip(controller, "DownMap");
    const Json* back = Clip(controller, "DownMapR");
    ASSERT_TRUE(down && back);
    const Json* board = Child(scene, menu + "/EnterBoard");
    ASSERT_TRUE(board);
    const Json rest = (*board)["rect"]["anchoredPosition"];
    const Json boardBack = LastKey(*back, "EnterBoard", "position");
    // LastKey() gives null when the clip has no position track for the board, so this has to hold
    // before the result is indexed.
    ASSERT_TRUE(boardBack.is_array());
    // Compared one axis at a time, x and y, because the clip's position has a third value that is
    // not part of this check.
    EXPECT_EQ(boardBack[0], rest[0]);
    EXPECT_EQ(boardBack[1], rest[1]);
    // The slide in must leave the board at the origin, and the slide back must leave the chapter
    // list there.
    EXPECT_EQ(LastKey(*down, "EnterBoard", "position"), (Json{0, 0, 0}));
    EXPECT_EQ(LastKey(*back, "LevelPage", "position"), (Json{0, 0, 0}));
    for (const auto* clip : {down, back}) EXPECT_GT(clip->value("length", 0.0), 0.0);
}

}  // namespace
}  // namespace menu_test
