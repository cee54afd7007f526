// The furniture pieces: the operations of `Collect` and `Tenon` on small pieces built here, the
// generated piece of every chapter of both sets, and the chapter-complete display placing one.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/assets/Bundle.h"
#include "engine/assets/Template.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneManager.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/managers/ResMgr.h"
#include "menu/ChapterPassStandIn.h"
#include "menu/Collect.h"
#include "menu/MenuChapterNames.h"
#include "menu/MenuScenes.h"
#include "menu/ContentSetTables.h"
#include "support/ScreenFixture.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vector3;
using game::Collect;
using game::GameConfigs;
using game::Tenon;

// Builds small pieces in code, drives their operations and reads back positions, tints, animator
// states and hidden objects after simulated time has passed. `Piece` assembles the parts, `RunFor`
// carries the timed fades and moves past their end, and `kNear` absorbs what rounding they leave.
// The later cases instantiate the bundled pieces of the chapters and load the chapter-complete
// scene, which needs the menu scenes registered and `curCollectId` set before the load. The
// content set lives in shared singletons, so a case that depends on it sets it first.
constexpr float kNear = 1e-3f;

class CollectTest : public testing_support::ScreenFixture {
protected:
    // The chapter-complete display of the loaded scene.
    game::ChapterPassStandIn* Display() {
        // The display is looked for on the scene's root objects alone, not on their children. Null
        // means that no root carries it, so callers assert on the result before using it.
        for (auto& root : context->world().RootObjects(context->scenes().GetSceneByName(game::kChapterPassSceneName).id))
            if (auto d = root->GetComponent<game::ChapterPassStandIn>()) return d.get();
        return nullptr;
    }

    // The name counts as much as the parent: the position of the loose body, for instance, is
    // later looked up under "body".
    static Ref<GameObject> Child(const Ref<GameObject>& parent, const std::string& name) {
        return GameObject::Create(name, &parent->transform());
    }

    // The renderer gets a material of its own, so a fade that reached one effect and missed the
    // other would show in their tints. The alpha has to be set before the piece is activated,
    // because that is when the piece takes its target alpha from the first effect.
    static Ref<engine::MeshRenderer> Effect(const Ref<GameObject>& parent, int i, float alpha) {
        auto renderer = Child(parent, "effect_" + std::to_string(i))->AddComponent<engine::MeshRenderer>();
        auto material = std::make_shared<engine::Material>("Unlit");
        material->SetColor(Collect::kTintColor, {1, 0.5f, 0.25f, alpha});
        renderer->SetSharedMaterial(material);
        return renderer;
    }

    // A piece of number `id` at height 0.5: "Move/model", two effects of alpha 0.6 and 0.3, a
    // loose body and an object to hide, each with a renderer, and a joint highlight. With
    // `parts` false the root carries `Collect` alone.
    Ref<Collect> Piece(int id, bool parts = true) {
        auto root = GameObject::Create("piece");
        // While the root is inactive, adding `Collect` does not run its set-up. That leaves time
        // to assign the id and create the parts it reads; with an active root it would find no
        // effects and keep an alpha of 0.
        root->SetActive(false);
        // A height other than 0 tells a return to the recorded height from a return to the origin.
        root->transform().SetPosition({0, 0.5f, 0});
        auto collect = root->AddComponent<Collect>();
        collect->id = id;
        if (parts) {
            auto move = Child(root, "Move");
            Child(move, "model");
            collect->moveTran = Ref<Transform>(&move->transform());
            auto effect = Child(root, "effect");
            Effect(effect, 0, 0.6f);
            // The alpha differs from the first effect's on purpose: a fade that restored each
            // renderer's own value would end at 0.3 here instead of 0.6.
            Effect(effect, 1, 0.3f);
            collect->extraEffect = Ref<Transform>(&effect->transform());
            auto body = Child(root, "body");
            body->transform().SetLocalPosition({0.1f, 0.2f, 0.3f});
            body->AddComponent<engine::Rigidbody>();
            body->AddComponent<engine::MeshRenderer>();
            auto hidden = Child(root, "hidden");
            // With a renderer on it the object can be hidden in two ways, by switching off the
            // object or just its renderer, and the hiding case tells them apart.
            hidden->AddComponent<engine::MeshRenderer>();
            collect->needHideObjs = {hidden};
            collect->tenonEffects = {Child(root, "glow")};
        }
        // Activation runs the set-up, which reads the alpha, the root's position and, for a loose
        // piece, its bodies. Parts assigned after this call come too late for that reading.
        root->SetActive(true);
        return collect;
    }

    // Returns -1 when the renderer or its material is missing. No real alpha has that value, so a
    // missing effect cannot pass for an invisible one.
    static float Tint(const Collect& c, int i) {
        engine::MeshRenderer* r = c.EffectRenderer(i);
        return r && r->material() ? r->material()->GetColor(Collect::kTintColor).a : -1.f;
    }

    // The order of the clips matters: a joint reports the length of the first one, so "cam" with 3
    // seconds must stay ahead of "ass" with 1.5. The tracks are empty, so playing a state changes
    // the animator's state and time but moves no object.
    static engine::Json Controller() {
        return engine::Json::parse(R"({"clips": [{"name": "cam", "length": 3, "tracks": []}, {"name": "ass", "length": 1.5, "tracks": []}],
            "layers": [{"name": "Base", "states": [{"name": "idle"}, {"name": "cam", "clip": "cam"}, {"name": "ass", "clip": "ass"}]}]})");
    }
};

// The set-up stores the first renderer's alpha, 0.6, and then clears both tints to 0, so the
// stored number is the sole record of how far to fade in again.
TEST_F(CollectTest, TheExtraEffectStartsInvisibleAndFadesToTheAlphaOfItsFirstRenderer) {
    auto piece = Piece(4);
    EXPECT_FLOAT_EQ(piece->alpha, 0.6f) << "taken from effect_0 at creation";
    EXPECT_FLOAT_EQ(Tint(*piece, 0), 0.f);
    EXPECT_FLOAT_EQ(Tint(*piece, 1), 0.f);
    // Three unequal channels, so a fade that swapped or scaled them would be noticed.
    const Vector3 colour = {1, 0.5f, 0.25f};
    piece->ShowExtraEffect(true);
    // Slightly longer than the one-second fade, so the end value is read and not one on the way.
    RunFor(1.1);
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(Tint(*piece, i), 0.6f, kNear) << "every renderer fades to the one alpha";
        const engine::Color c = piece->EffectRenderer(i)->material()->GetColor(Collect::kTintColor);
        EXPECT_EQ(Vector3(c.r, c.g, c.b), colour) << "the colour is kept";
    }
    piece->ShowExtraEffect(false);
    // Half a second into the fade-out something must still be visible. The 0.6 that follow bring
    // the total to 1.1 seconds, past its end.
    RunFor(0.5);
    EXPECT_GT(Tint(*piece, 0), 0.f) << "over a second";
    RunFor(0.6);
    EXPECT_NEAR(Tint(*piece, 0), 0.f, kNear);
}

// Being loose takes both id 3 and set 0. The second case changes the set alone, the last two
// change the id alone, so a check on just one of the two would fail here.
TEST_F(CollectTest, OnlyPieceThreeOfTheMainSetKeepsItsHiddenObjectsActiveAndRecordsItsBodies) {
    struct Case {
        int id, set;
        bool loose;
    };
    for (const Case c : {Case{3, 0, true}, Case{3, 1, false}, Case{4, 0, false}, Case{2, 0, false}}) {
        SCOPED_TRACE(testing::Message() << "piece " << c.id << " of set " << c.set);
        // Has to precede `Piece`, since the bodies are recorded while the piece is created and
        // that depends on the set.
        game::GlobalMgr::Instance()->dlcType = c.set;
        auto piece = Piece(c.id);
        EXPECT_EQ(piece->IsLoosePiece(), c.loose);
        EXPECT_EQ(piece->posList.size(), c.loose ? 1u : 0u) << "one entry per body, and only then";
        if (c.loose) {
            // The key is the body's object name and the value its local position. The root stands
            // at 0.5, so a world position would read 0.7 in y instead of 0.2.
            EXPECT_EQ(piece->posList.at("body"), Vector3(0.1f, 0.2f, 0.3f));
        }
        EXPECT_EQ(piece->rotList.size(), piece->posList.size());
        GameObject& hidden = *piece->needHideObjs.front();
        piece->DoSomeHide(true);
        // A loose piece hides by disabling the renderer and leaves the object active. The other
        // pieces deactivate the object and leave the renderer enabled. Undoing it must end in the
        // same state for both.
        EXPECT_EQ(hidden.activeSelf(), c.loose);
        EXPECT_EQ(hidden.GetComponent<engine::MeshRenderer>()->enabled(), !c.loose);
        piece->DoSomeHide(false);
        EXPECT_TRUE(hidden.activeSelf());
        EXPECT_TRUE(hidden.GetComponent<engine::MeshRenderer>()->enabled());
    }
}

TEST_F(CollectTest, ResetPosTurnsTheModelBackAndReturnsTheMovablePartToTheRootsHeightAtCreation) {
    auto piece = Piece(5);
    // Assigned after creation and still honoured, because `ResetPos` reads the angle when it is
    // called.
    piece->initialAngle = {0, 30, 0};
    EXPECT_EQ(piece->initialPos, Vector3(0, 0.5f, 0));
    piece->transform().SetPosition({0, 2, 0});  // a later move of the root does not count
    // The target is a world height: `Move` stands at 2 once the root has moved and ends at 1.5.
    // The later reset must bring it to 0.5, not back to 2.
    piece->DOMoveY(1.5f, 0.2f, engine::Ease::Linear);
    piece->DOMoveX(0.7f, 0.2f, engine::Ease::Linear);
    piece->RotateMT({0, 90, 0}, engine::Space::World);
    RunFor(0.3);
    EXPECT_NEAR(piece->moveTran->position().y, 1.5f, kNear);
    // The argument is the duration in seconds, so the 0.6 seconds that follow outlast it.
    piece->ResetPos(0.5f);
    RunFor(0.6);
    EXPECT_NEAR(piece->moveTran->position().y, 0.5f, kNear);
    EXPECT_NEAR(piece->moveTran->position().x, 0.7f, kNear) << "only the height goes back";
    EXPECT_NEAR(piece->Model()->localEulerAngles().y, 30.f, 0.05f);
}

// Missing parts are a permitted state. The plain calls do nothing, a clip length reads 0, and the
// calls that would return a running tween return an inactive one, so callers need not test for the
// parts first.
TEST_F(CollectTest, APieceWithoutItsPartsIgnoresEveryOperation) {
    auto piece = Piece(6, false);
    EXPECT_FLOAT_EQ(piece->alpha, 0.f);
    piece->PlayAnimator("cam", 1, 0);
    EXPECT_EQ(piece->GetAnimatorSec("cam"), 0.f);
    piece->PlayAnimation("glow", true, 0.5f);
    piece->PlayAnimation("glow", false, 0);
    piece->DoSomeHide(true);
    piece->ShowTenonEffect(true);
    piece->ShowExtraEffect(true);
    piece->RotateMT({0, 90, 0}, engine::Space::Self);
    piece->ResetPos(0.1f);
    for (const engine::Tween& t : {piece->DoMove({1, 1, 1}, 1, engine::Ease::Linear), piece->DOMoveX(1, 1, engine::Ease::Linear),
                                   piece->DOMoveY(1, 1, engine::Ease::Linear), piece->DOMoveZ(1, 1, engine::Ease::Linear),
                                   piece->DORotateMT({0, 90, 0}, 1, engine::Ease::Linear)})
        EXPECT_FALSE(t.IsActive());
    RunFor(0.2);
    // The root must not be moved in place of the missing movable part, though a move to (1, 1, 1)
    // was asked for.
    EXPECT_EQ(piece->transform().position(), Vector3(0, 0.5f, 0));

    // A movable part without its "model": the moves work, the turns do nothing.
    auto bare = Piece(7, false);
    auto move = Child(Ref<GameObject>(&bare->gameObject()), "Move");
    bare->moveTran = Ref<Transform>(&move->transform());
    EXPECT_TRUE(bare->DOMoveZ(1, 0.1f, engine::Ease::Linear).IsActive());
    EXPECT_FALSE(bare->DORotateMT({0, 90, 0}, 0.1f, engine::Ease::Linear).IsActive());
}

TEST_F(CollectTest, AnimatorsAndClipsAreReadByName) {
    auto piece = Piece(8);
    auto animator = piece->gameObject().AddComponent<engine::Animator>();
    animator->SetController(Controller());
    // Disabled beforehand so that the check further down can show `PlayAnimator` switching it on.
    animator->SetEnabled(false);
    piece->mainAnim = animator;
    EXPECT_FLOAT_EQ(piece->GetAnimatorSec("cam"), 3.f);
    EXPECT_FLOAT_EQ(piece->GetAnimatorSec("spl"), 0.f) << "a clip the controller lacks";
    // The arguments are state, speed and normalized start: 0.5 of the 1.5-second clip begins 0.75
    // seconds in.
    piece->PlayAnimator("ass", 2, 0.5f);
    EXPECT_TRUE(animator->enabled()) << "playing enables the animator";
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("ass"));
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, kNear);
    EXPECT_FLOAT_EQ(animator->speed, 2.f);

    piece->ShowTenonEffect(true);
    EXPECT_TRUE(piece->tenonEffects.front()->activeSelf());
    piece->ShowTenonEffect(false);
    EXPECT_FALSE(piece->tenonEffects.front()->activeSelf());

    // A joint's animator: its first clip's length, played without being enabled.
    auto joint = GameObject::Create("cut_1");
    // The position must be set before `Tenon` is added. This object is already active, so the
    // component records its starting position as soon as it is attached.
    joint->transform().SetPosition({0.2f, 0.4f, 0});
    auto tenon = joint->AddComponent<Tenon>();
    EXPECT_EQ(tenon->initialPos, Vector3(0.2f, 0.4f, 0));
    EXPECT_EQ(tenon->GetCurAnimatorSec(), 0.f);
    auto jointAnimator = joint->AddComponent<engine::Animator>();
    jointAnimator->SetController(Controller());
    jointAnimator->SetEnabled(false);
    tenon->mainAnim = jointAnimator;
    // 3 is the length of "cam", the first clip, although the joint goes on to play "ass".
    EXPECT_FLOAT_EQ(tenon->GetCurAnimatorSec(), 3.f);
    tenon->PlayAnimator("ass", 1, 1);
    // Unlike `Collect`, a joint leaves its animator disabled when it plays a state, so whoever
    // needs the animation to run must enable it.
    EXPECT_FALSE(jointAnimator->enabled());
    EXPECT_TRUE(jointAnimator->GetCurrentAnimatorStateInfo(0).IsName("ass"));
    tenon->DOMoveX(0, 0.2f, engine::Ease::OutSine);
    RunFor(0.3);
    EXPECT_NEAR(joint->transform().position().x, 0.f, kNear);
}

// The generated pieces ---------------------------------------------------------------------------

TEST_F(CollectTest, EveryChapterOfBothSetsHasItsPieceWithItsCameraClipAndItsJointModels) {
    for (int set : {0, 1}) {
        menu_test::UseContentSet(set);
        // Taken after the switch, because the call above loads the tables of the new set.
        const auto& chapters = GameConfigs::Get().mainConfig;
        int withJoints = 0;
        // Chapter ids count from 1, so chapter `id` is entry `id - 1` of the table. The walk
        // begins at chapter 2 in the main set and at chapter 1 in the other.
        for (int id = set == 0 ? 2 : 1; id <= static_cast<int>(chapters.size()); ++id) {
            const std::string name = game::ChapterPassStandIn::BundleName(set, id);
            SCOPED_TRACE(name);
            auto bundle = game::ResMgr::Instance()->LoadBundleSync(name);
            ASSERT_TRUE(bundle);
            auto tree = bundle->LoadAsset<engine::Template>(std::to_string(id));
            ASSERT_TRUE(tree);
            // The check returns a list of complaints; comparing it with an empty list prints them
            // when the case fails.
            EXPECT_EQ(engine::CheckTemplate(tree->json(), &context->bundles()), std::vector<std::string>{});
            Ref<GameObject> made = tree->Instantiate();
            ASSERT_TRUE(made);
            auto collect = made->GetComponent<Collect>();
            ASSERT_TRUE(collect);
            EXPECT_EQ(collect->id, id);
            ASSERT_TRUE(collect->objCamera);
            EXPECT_FALSE(collect->objCamera->activeSelf()) << "the display switches it on";
            EXPECT_TRUE(collect->objCamera->GetComponent<engine::Camera>());
            ASSERT_TRUE(collect->Model());
            EXPECT_GT(collect->Model()->childCount(), 0);
            ASSERT_TRUE(collect->mainAnim);
            EXPECT_GT(collect->GetAnimatorSec("cam"), 0.f);
            for (const char* state : {"cam", "ass", "spl"}) EXPECT_TRUE(collect->mainAnim->HasState(0, state)) << state;
            EXPECT_TRUE(collect->EffectRenderer(0));
            EXPECT_GT(collect->alpha, 0.f);
            // Each joint of the piece names its level, whose joint model the bundle holds.
            std::set<int> levels;
            for (int i = 0; i < collect->Model()->childCount(); ++i) {
                const std::string child = collect->Model()->GetChild(i)->gameObject().name();
                if (child.rfind("Cube_", 0) != 0) continue;
                // Takes the digits between "Cube_" and the next underscore: in "Cube_203_1" that
                // underscore is at 8, so three characters from 5 give 203. Without a second
                // underscore the rest of the name is taken. Several cubes of one level collapse
                // into one entry of the set.
                levels.insert(std::stoi(child.substr(5, child.find('_', 5) - 5)));
            }
            // Holds both ways: highlights without joints are as wrong as joints without
            // highlights.
            EXPECT_EQ(collect->tenonEffects.size() > 0, !levels.empty());
            std::set<int> chapterLevels(chapters[static_cast<std::size_t>(id - 1)].configId.begin(),
                                        chapters[static_cast<std::size_t>(id - 1)].configId.end());
            for (int level : levels) {
                SCOPED_TRACE(level);
                EXPECT_TRUE(chapterLevels.count(level)) << "a joint of the chapter's own levels";
                auto cut = bundle->LoadAsset<engine::Template>("cut_" + std::to_string(level));
                ASSERT_TRUE(cut);
                Ref<GameObject> joint = cut->Instantiate();
                // The search includes inactive children, so the joint may lie below the template's
                // root and start switched off.
                auto tenon = joint ? joint->GetComponentInChildren<Tenon>(true) : Ref<Tenon>();
                ASSERT_TRUE(tenon);
                EXPECT_EQ(tenon->id, level);
                ASSERT_TRUE(tenon->mainAnim);
                for (const char* state : {"ass", "spl"}) EXPECT_TRUE(tenon->mainAnim->HasState(0, state)) << state;
                engine::DestroyImmediate(joint.get());
            }
            withJoints += !levels.empty();
            // The piece goes before its bundle is unloaded, so no object outlives the assets it
            // was made from. It is destroyed at once because this loop steps no frame in which a
            // deferred destroy could happen.
            engine::DestroyImmediate(made.get());
            game::ResMgr::Instance()->UnloadBundle(name, true);
        }
        // Guards the joint checks above: if no child were named "Cube_", their loop would never
        // run and the case would pass without testing a joint.
        EXPECT_GT(withJoints, 0) << "the chapters with levels show their joints";
    }
}

TEST_F(CollectTest, TheChapterCompleteDisplayPlacesThePieceAndShowsTheTitleWhenTheCameraClipEnds) {
    menu_test::UseContentSet(0);
    // Written after the tables are loaded, since loading would replace it, and with a text of its
    // own so the expected title does not hang on the shipped wording.
    GameConfigs::Get().analysisConfig["CH_2"] = {{"chinese", "The bridle"}, {"english", "The bridle"}};
    game::RegisterMenuScenes(context->scenes());
    // The display takes the piece to show from here, so it must be set before the scene loads.
    game::GlobalMgr::Instance()->curCollectId = 2;
    context->scenes().LoadScene(game::kChapterPassSceneName, engine::LoadSceneMode::Additive);
    Step(3);
    game::ChapterPassStandIn* display = Display();
    ASSERT_TRUE(display);
    ASSERT_TRUE(display->collect) << "placed a frame after the start";
    Collect& piece = *display->collect;
    EXPECT_EQ(piece.gameObject().name(), "2");
    EXPECT_EQ(piece.transform().parent(), display->tranGroup.get());
    EXPECT_TRUE(piece.objCamera->activeSelf());
    EXPECT_TRUE(piece.mainAnim->GetCurrentAnimatorStateInfo(0).IsName("cam"));
    EXPECT_EQ(display->textTitle->text, "") << "the title waits for the clip";
    RunFor(piece.GetAnimatorSec("cam") + 0.1);
    EXPECT_EQ(display->textTitle->text, "The bridle");
    EXPECT_FALSE(display->textTip->text.empty());
    // The speed stays 1 after the clip: piece 2 is not frozen in its last pose, as piece 5 can be
    // in the next case.
    EXPECT_EQ(piece.mainAnim->speed, 1.f);
}

// Holding needs both piece 5 and the switch at "0". The second case changes the switch alone and
// the third the piece alone.
TEST_F(CollectTest, PieceFiveHoldsTheCameraClipsLastPoseOnlyWithoutTheExpansionLighting) {
    struct Case {
        int id;
        const char* offered;  // the login reply's switch "14"
        bool held;
    };
    game::RegisterMenuScenes(context->scenes());
    for (const Case c : {Case{5, "0", true}, Case{5, "1", false}, Case{4, "0", false}}) {
        SCOPED_TRACE(testing::Message() << "piece " << c.id << ", expansion offered " << c.offered);
        menu_test::UseContentSet(1);
        game::GlobalData::Get().loginData.global = engine::Json{{"14", c.offered}};
        game::GlobalMgr::Instance()->curCollectId = c.id;
        context->scenes().LoadScene(game::kChapterPassSceneName, engine::LoadSceneMode::Additive);
        Step(3);
        game::ChapterPassStandIn* display = Display();
        ASSERT_TRUE(display && display->collect);
        RunFor(display->collect->GetAnimatorSec("cam") + 0.1);
        // A speed of 0 is how the pose is held: the animator stays in the state but its time
        // stops.
        EXPECT_EQ(display->collect->mainAnim->speed, c.held ? 0.f : 1.f);
        // The scene is loaded additively, so it has to be gone before the next round. Otherwise
        // two scenes of one name would be open and the lookup by name could find the old display.
        context->scenes().UnloadSceneAsync(game::kChapterPassSceneName);
        Step(3);
        EXPECT_FALSE(context->scenes().IsLoaded(game::kChapterPassSceneName));
    }
}

}  // namespace
