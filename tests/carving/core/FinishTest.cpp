// The finish of an official level: the direction tables, the contact snap, the step grammar as
// the test plays it (skips, turns, scripted moves, move plans), the settling watch, the global
// tween speed, the designer's view and the hand-over of the result.
#include <gtest/gtest.h>

#include <cmath>

#include <fmt/format.h>

#include "carving/CellComponents.h"
#include "carving/ColliderController.h"
#include "data/GlobalData.h"
#include "engine/render/MeshRenderer.h"
#include "carving/core/FinishFixture.h"
#include "engine/core/Transform.h"
#include "engine/mvc/Facade.h"
#include "engine/loop/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "framework/util/MethodExtendValue.h"

namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;
using game::GlobalMgr;
using game::ToolPageMediator;

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(FinishDirections, NamesGiveMotionsAxesAndTravelOffsets) {
    const struct Row {
        const char* name;
        Vector3 tween, physics, offset;  // offset for a travel of 2
        int axis;
    } rows[] = {
        {"X", {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, 0},      {"-X", {-1, 0, 0}, {-1, 0, 0}, {-2, 0, 0}, 0},
        {"Y", {0, 1, 0}, {0, 1, 0}, {0, 2, 0}, 1},      {"-Y", {0, -1, 0}, {0, -1, 0}, {0, -2, 0}, 1},
        // The tweens' "Z" runs toward -z, the bodies' toward +z; the travel always toward -z.
        {"Z", {0, 0, -1}, {0, 0, 1}, {0, 0, -2}, 2},     {"-Z", {0, 0, 1}, {0, 0, -1}, {0, 0, 2}, 2},
        {"W", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 2},       {"", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ToolPageMediator::GetDirectionMotion(row.name, false), row.tween);
        EXPECT_EQ(ToolPageMediator::GetDirectionMotion(row.name, true), row.physics);
        EXPECT_EQ(ToolPageMediator::IteraDistance(row.name, 2), row.offset);
        EXPECT_EQ(ToolPageMediator::GetDirectionType(row.name), row.axis);
    }
    const Vector3 p(0.1f, 0.2f, 0.3f);
    EXPECT_EQ(ToolPageMediator::GetOutMostKey(p, "-X"), Vector3(0, 0.2f, 0.3f));
    EXPECT_EQ(ToolPageMediator::GetOutMostKey(p, "Y"), Vector3(0.1f, 0, 0.3f));
    EXPECT_EQ(ToolPageMediator::GetOutMostKey(p, "-Z"), Vector3(0.1f, 0.2f, 0));
    EXPECT_FLOAT_EQ(ToolPageMediator::GetOutMostValue(p, "X"), 0.1f);
    EXPECT_FLOAT_EQ(ToolPageMediator::GetOutMostValue(p, "-Y"), 0.2f);
    EXPECT_FLOAT_EQ(ToolPageMediator::GetOutMostValue(p, "Z"), 0.3f);
}

TEST(FinishSnap, ThePlannedTravelEndsWithinHalfAStepOfTheContact) {
    const struct Row {
        const char* name;
        float planned, free;
        int otherShape;
        float travel;
    } rows[] = {
        // 13.33 steps of 0.03: the remainder 0.01 is below half a step.
        {"obstacle at 0.1 of 0.5, step 0.03", 0.5f, 0.1f, 0, 0.11f},
        // 16.67 steps of 0.024: the remainder 0.016 rounds up to 17 steps.
        {"step 0.024 rounds the remainder up", 0.5f, 0.1f, 2, 0.5f - 0.024f * 17},
        {"step 0.0424", 0.5f, 0.1f, 1, 0.5f - 0.0424f * 9},
        {"any other shape steps by 0.03", 0.5f, 0.1f, 7, 0.11f},
        {"a contact within half a step keeps the travel", 0.5f, 0.49f, 0, 0.5f},
        {"a contact exactly at the end keeps it", 0.3f, 0.3f, 0, 0.3f},
        {"two thirds of a step short snaps one step", 0.5f, 0.48f, 0, 0.47f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(ToolPageMediator::SnapTravel(row.planned, row.free, row.otherShape), row.travel, 1e-5f);
    }
}

class FinishTest : public carving_test::FinishFixture {
protected:
    std::shared_ptr<ToolPageMediator> Play(int set, int level) {
        auto page = PlayLevel(set, level);
        EXPECT_TRUE(page && page->built());
        return page;
    }
    // Runs until the test has posed the parts and started its first step.
    void RunToFirstStep(ToolPageMediator& page) {
        page.OnFinishClick();
        ASSERT_TRUE(RunUntil([&page] { return page.proxy()->rbCanMove; }, 5));
    }
    static game::ToolProxy::ConfigSetting& Config(ToolPageMediator& page) { return page.proxy()->configJson->Config; }
    static Ref<GameObject> Part(ToolPageMediator& page, std::size_t i) { return page.proxy()->objParts.at(i); }
    static engine::Transform& Block(ToolPageMediator& page) { return *page.proxy()->obj; }
};

// The sub part's failure along a direction of its own: with nothing in its way it travels the
// planned distance (its win target's distance, and 0.12 more in the main set); a wall in its way
// cuts the travel to an exact number of grid steps short of the plan.
struct TravelRow {
    const char* name;
    int set, level;
    bool wall;     // a wall 0.1 beyond the part's leading points
    float travel;  // along the part's own +y
};
class FinishTravelTest : public FinishTest, public testing::WithParamInterface<TravelRow> {};

TEST_P(FinishTravelTest, AFailedPartTravelsUntilTheContactOrThePlannedDistance) {
    const TravelRow& row = GetParam();
    auto page = Play(row.set, row.level);
    ASSERT_TRUE(page);
    auto& sub = Config(*page).SubParts.at(0);
    // Away from the block (up), the win target 0.38 from the finish place.
    const Vector3 finish = game::MethodExtend::ToVector3(sub.VecInfo.FinishPos);
    sub.FinishDirection.at(0).MotionAction = "Y";
    sub.WinDirection.at(0).MotionAction = fmt::format("{},{},{}", finish.x + 0.38, finish.y, finish.z);
    page->OnFinishClick();
    // Posed (0.7 s) but not started (1.2 s): the wall goes in now.
    RunFor(1.0);
    ASSERT_FALSE(page->proxy()->rbCanMove);
    Ref<GameObject> part = Part(*page, 0);
    if (row.wall) {
        const auto origins = ToolPageMediator::FindOutOfPoints("Y", GlobalMgr::Instance()->subNoEditorList.at(0));
        ASSERT_FALSE(origins.empty());
        float top = -1e9f;
        for (const Vector3& o : origins) top = std::max(top, part->transform().InverseTransformPoint(o).y);
        auto wall = GameObject::Create("Wall", part->transform().parent());
        wall->SetLayer(engine::LayerFromName(game::kWoodLayerName));
        wall->transform().SetLocalRotation(part->transform().localRotation());
        wall->transform().SetPosition(part->transform().TransformPoint({0, top + 0.1f + 0.05f, 0}));
        wall->AddComponent<engine::BoxCollider>()->size = {1, 0.1f, 1};
    }
    const Vector3 start = part->transform().localPosition();
    ASSERT_TRUE(RunToResult(*page, 20));
    ExpectNear(part->transform().localPosition(), start + engine::math::Rotate(part->transform().localRotation(), {0, row.travel, 0}));
    EXPECT_EQ(TimeScale(), 1.f);
    EXPECT_FALSE(page->proxy()->finishWin);
}

INSTANTIATE_TEST_SUITE_P(Rows, FinishTravelTest,
                         testing::Values(TravelRow{"main set, nothing in the way: 0.38 and 0.12", 0, 101, false, 0.5f},
                                         TravelRow{"main set, a wall at 0.1: 0.5 - 13 x 0.03", 0, 101, true, 0.11f},
                                         TravelRow{"expansion, nothing in the way", 1, 3101, false, 0.38f}),
                         [](const testing::TestParamInfo<TravelRow>& info) {
                             return std::string(info.param.set == 0 ? "Main" : "Expansion") + (info.param.wall ? "Wall" : "Free");
                         });

// The order's steps as the test plays them: a skip goes straight on, a turn carries the block with
// the assembly parent, the parts of one step move before those of the next.
TEST_F(FinishTest, ASkippedStepGoesStraightOnAndEachStepWaitsForTheOneBefore) {
    auto page = Play(0, 101);
    ASSERT_TRUE(page);
    auto& config = Config(*page);
    config.ExecuteOrder = "M|J|0";
    config.MainParts.WinDirection = {{0, "0,0.06,0", 1}};
    for (auto* list : {&config.SubParts[0].WinDirection, &config.SubParts[0].FinishDirection}) list->at(0).OrderIndex = 2;
    page->OnFinishClick();
    RunFor(1.0);
    Ref<GameObject> part = Part(*page, 0);
    Vector3 lastBlock = Block(*page).position(), lastPart = part->transform().position();
    int blockMoves = 0, partMoves = 0, lastBlockFrame = -1, firstPartFrame = -1;
    for (int frame = 0; frame < 60 * 30 && page->finishRunning(); ++frame) {
        Step();
        const Vector3 block = Block(*page).position(), at = part->transform().position();
        // Beyond float noise (the block's re-parenting at the end moves it by less).
        const bool blockMoved = glm::length(block - lastBlock) > 1e-5f, partMoved = glm::length(at - lastPart) > 1e-5f;
        if (blockMoved) ++blockMoves, lastBlockFrame = frame;
        if (partMoved && firstPartFrame < 0) firstPartFrame = frame;
        if (partMoved) ++partMoves;
        lastBlock = block;
        lastPart = at;
    }
    EXPECT_FALSE(page->finishRunning());
    EXPECT_EQ(page->playedSteps(), (std::vector<std::string>{"M", "J", "0"}));
    EXPECT_GT(blockMoves, 0);
    EXPECT_GT(partMoves, 0);
    EXPECT_LT(lastBlockFrame, firstPartFrame);
    EXPECT_EQ(TimeScale(), 1.f);
}

TEST_F(FinishTest, ATurnStepTurnsTheAssemblyParentAboutItsOwnAxisWithTheBlockThenTheBlockMoves) {
    auto page = Play(0, 101);
    ASSERT_TRUE(page);
    auto& config = Config(*page);
    config.ExecuteOrder = "RX90|M";
    config.MainParts.WinDirection = {{1, "0,0.06,0", 1}};
    page->OnFinishClick();
    ASSERT_TRUE(RunUntil([&page] { return page->proxy()->rbCanMove; }, 5));
    engine::Transform& parent = *page->proxy()->obj2;
    const engine::Quaternion before = parent.localRotation();
    ASSERT_TRUE(RunUntil([&page] { return page->playedSteps().size() == 2; }, 10));
    EXPECT_LT(engine::math::Angle(parent.localRotation(), before * engine::math::Euler({90, 0, 0})), 0.1f);
    EXPECT_EQ(Block(*page).parent(), &parent);
    ASSERT_TRUE(RunToResult(*page, 20));
    EXPECT_EQ(page->playedSteps(), (std::vector<std::string>{"RX90", "M"}));
    EXPECT_EQ(TimeScale(), 1.f);
}

// A scripted step moves the first and third sub parts to their fixed places in 1 s, slowing every
// tween to 0.3 after a third of a second.
TEST_F(FinishTest, AScriptedStepMovesTheFirstAndThirdSubPartsAndSlowsTheTweens) {
    auto page = Play(0, 101);
    ASSERT_TRUE(page);
    auto& config = Config(*page);
    auto& proxy = *page->proxy();
    for (int i = 1; i <= 2; ++i) {
        config.SubParts.push_back(config.SubParts[0]);
        proxy.objParts.push_back(GameObject::Create(fmt::format("Extra{}", i), page->proxy()->obj2.get()));
    }
    config.ExecuteOrder = "A2";
    page->OnFinishClick();
    ASSERT_TRUE(RunUntil([&page] { return page->proxy()->rbCanMove; }, 5));
    const Vector3 second = proxy.objParts[1]->transform().localPosition();
    const double started = engine::Time::time();
    ASSERT_TRUE(RunUntil([] { return TimeScale() == game::kFinishSlowScale; }, 1));
    EXPECT_GE(engine::Time::time() - started, 1.0 / 3.0 - 0.021);
    ASSERT_TRUE(RunToResult(*page, 20));
    ExpectNear(proxy.objParts[0]->transform().localPosition(), {-0.1274f, -0.0046f, -0.1697f});
    ExpectNear(proxy.objParts[1]->transform().localPosition(), second);
    ExpectNear(proxy.objParts[2]->transform().localPosition(), {-0.1f, -0.036f, -0.178f});
    EXPECT_EQ(TimeScale(), 1.f);
}

// Orders the record check refuses, put into a level after it was read: the test still ends, at
// full speed, without reading past the order or the sub parts.
TEST_F(FinishTest, OrdersTheCheckRefusesStillEndTheTestIfTheyGetIn) {
    const struct Row {
        const char* name;
        const char* order;
        std::vector<std::string> played;
    } rows[] = {
        {"ending in a skip", "0|J", {"0", "J"}},
        {"only a skip", "J", {"J"}},
        {"skips only", "J|J", {"J", "J"}},
        {"a scripted move with one sub part", "A1", {"A1"}},
        {"a part key of no part", "05", {"05"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto page = Play(0, 101);
        ASSERT_TRUE(page);
        Config(*page).ExecuteOrder = row.order;
        page->OnFinishClick();
        EXPECT_TRUE(RunToResult(*page, 20));
        EXPECT_EQ(page->playedSteps(), row.played);
        EXPECT_EQ(TimeScale(), 1.f);
        Leave(0);
    }
}

// On a failure an order of several steps may give way to the chosen plan's move plans: the first
// whose ContainCube has a live name or whose CutCube misses one.
TEST_F(FinishTest, AFailedCarvingTakesTheOrderOfTheFirstMovePlanThatApplies) {
    using MovePlan = game::ToolProxy::CubeMovePlan;
    const struct Row {
        const char* name;
        const char* order;
        std::vector<MovePlan> plans;
        std::vector<std::string> played;
    } rows[] = {
        {"a live ContainCube name", "0|0", {{{}, {"1"}, "J|0"}}, {"J", "0"}},
        {"a CutCube name that is gone", "0|0", {{{"1_101"}, {}, "J|0"}}, {"J", "0"}},
        {"every name as planned: passed over", "0|0", {{{"1"}, {"1_101"}, "J|0"}}, {"0", "0"}},
        {"the first that applies", "0|0", {{{"1"}, {"1_101"}, "0|J|0"}, {{}, {"2"}, "J|0"}, {{}, {"3"}, "0|J|0"}}, {"J", "0"}},
        {"an order of one step keeps it", "0", {{{}, {"1"}, "J|0"}}, {"0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto page = Play(0, 101);
        ASSERT_TRUE(page);
        auto& config = Config(*page);
        config.ExecuteOrder = row.order;
        auto& sub = config.SubParts[0];
        sub.WinDirection = {{0, sub.WinDirection[0].MotionAction, 0.2}, {1, sub.WinDirection[0].MotionAction, 0.2},
                            {2, sub.WinDirection[0].MotionAction, 0.2}};
        sub.FinishDirection = {{0, "-Y", 0.2}, {1, "-Y", 0.2}, {2, "-Y", 0.2}};
        page->proxy()->configJson->WinDetail[0].MovePlan = row.plans;
        page->OnFinishClick();
        EXPECT_TRUE(RunToResult(*page, 20));
        EXPECT_EQ(page->playedSteps(), row.played);
        Leave(0);
    }
}

// The hand-over of a failure: no stars, no next level; the progress is saved, or reported to the
// server when the menu says it changed (the result page then opens from the reply).
TEST_F(FinishTest, AFailureHandsNoStarsToTheChapterProgress) {
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "progress changed" : "progress as it was");
        progress = {};
        progress.changed = changed;
        ProvideProgress();
        auto page = Play(0, 102);
        ASSERT_TRUE(page);
        ASSERT_TRUE(PlayFinish(*page, 20));
        EXPECT_FALSE(page->proxy()->finishWin);
        EXPECT_EQ(page->proxy()->rateStar, 0);
        EXPECT_EQ(progress.rates, (std::vector<std::pair<int, int>>{{102, 0}}));
        EXPECT_EQ(progress.nextTitle, 0);
        EXPECT_EQ(progress.saves, std::vector<bool>{changed});
        // With a change the result page waits for the server's reply, which the menu answers.
        EXPECT_EQ(static_cast<bool>(ui->Get(game::kWinPanelName)), !changed);
        ui->Close(game::kWinPanelName);
        EXPECT_FALSE(page->proxy()->showTime);
        EXPECT_FALSE(page->proxy()->canClickDown);
        EXPECT_TRUE(page->proxy()->canRotateScreen);
        EXPECT_EQ(Block(*page).parent(), page->proxy()->obj2.get());
        Leave(0);
    }
}

TEST_F(FinishTest, TheDesignersViewProvesThePlanItShowsAndSavesNothing) {
    ProvideProgress();
    auto page = Play(0, 101);
    ASSERT_TRUE(page);
    auto& proxy = *page->proxy();
    proxy.configJson->WinDetail.push_back(proxy.configJson->WinDetail[0]);
    proxy.configJson->WinDetail[1].Direction = "Y";
    proxy.isEditorMode = true;
    proxy.currentPlan = 1;
    page->OnFinishClick();
    ASSERT_TRUE(RunToResult(*page, 20));
    EXPECT_EQ(proxy.choosePlan, 1);
    EXPECT_TRUE(progress.rates.empty());
    EXPECT_TRUE(progress.saves.empty());
    EXPECT_TRUE(ui->Get(game::kWinPanelName));
}

TEST_F(FinishTest, AHintAskedOnAMatchingBlockPressesFinish) {
    auto page = Play(0, 101);
    ASSERT_TRUE(page);
    // The hint plays the page's hint animation; the finish waits for a third of it.
    page->page()->makeAnimator->Play(game::kCombineTipAnimation, 0, 0);
    engine::mvc::Facade::Current()->SendNotification(game::kTipCombineNotification);
    EXPECT_FALSE(page->finishRunning());
    RunFor(0.5f);
    EXPECT_TRUE(page->finishRunning());
    EXPECT_FALSE(page->proxy()->canClickDown);
    EXPECT_TRUE(RunToResult(*page, 20));
}

TEST_F(FinishTest, ThePageGoingAwayMidTestPutsTheTweensBackToFullSpeed) {
    auto page = Play(0, 101);
    ASSERT_TRUE(page);
    page->OnFinishClick();
    ASSERT_TRUE(RunUntil([] { return TimeScale() == game::kFinishSlowScale; }, 5));
    page->DestroyToolMediator();
    Step(2);
    EXPECT_FALSE(Mediator());
    EXPECT_EQ(TimeScale(), 1.f);
    RunFor(3);
    EXPECT_EQ(TimeScale(), 1.f);
}

// The press: input and the back key stop, the panels fade out, and a cut still pending when
// finish is pressed is taken back before the block is checked.
TEST_F(FinishTest, ThePressTakesBackAPendingCutAndFadesThePanels) {
    auto page = Play(0, 103);
    ASSERT_TRUE(page);
    const auto before = LiveNames();
    page->ReadyRecordScene();
    page->CutCubeLine("1", 6, 0);
    ASSERT_NE(LiveNames(), before);
    ASSERT_EQ(page->proxy()->recordList.back().mode, game::ToolProxy::CutLineMode::Cut);
    page->SendButtonClick("btn_finish");
    EXPECT_TRUE(page->finishRunning());
    EXPECT_FALSE(GlobalMgr::Instance()->esckeyEnable);
    EXPECT_FALSE(page->proxy()->canClickDown);
    EXPECT_FALSE(page->proxy()->canRotateScreen);
    ASSERT_TRUE(RunUntil([&page] { return page->proxy()->rbCanMove; }, 5));
    EXPECT_EQ(LiveNames(), before);
    for (const auto& group : {page->page()->toolCanvasGroup, page->page()->makeCanvasGroup, page->page()->tipsCanvasGroup})
        if (group) {
            EXPECT_EQ(group->alpha, 0.f);
        }
    // A second press while the test runs starts nothing.
    page->OnFinishClick();
    EXPECT_EQ(page->playedSteps().size(), 1u);
    ASSERT_TRUE(RunToResult(*page, 20));
    EXPECT_TRUE(page->proxy()->canRotateScreen);
}

// On the first level of the expansion the block and the first sub part turn see-through at the
// start of the test.
TEST_F(FinishTest, OnTheFirstExpansionLevelTheBlockAndFirstPartTurnSeeThrough) {
    game::GlobalData::Get().stageIdToId = {{3101, 1}};
    auto page = Play(1, 3101);
    ASSERT_TRUE(page);
    auto& proxy = *page->proxy();
    ASSERT_TRUE(proxy.hideMat);
    page->OnFinishClick();
    ASSERT_TRUE(RunUntil([&page] { return page->proxy()->rbCanMove; }, 5));
    RunFor(0.5);
    auto renderer = proxy.combineMesh()->GetComponent<engine::MeshRenderer>();
    EXPECT_EQ(renderer->sharedMaterial(), proxy.hideMat);
    EXPECT_NEAR(proxy.hideMat->GetColor("_Color").a, 0.3f, 1e-3f);
    ASSERT_TRUE(RunToResult(*page, 20));
}

// A level in physics mode moves the failed part as a rigid body through Bullet until it meets
// the block, where the watch stops and freezes it.
TEST_F(FinishTest, InPhysicsModeAFailedPartMovesAsABodyUntilItMeetsTheBlock) {
    UseBullet();
    auto page = Play(1, 3301);
    ASSERT_TRUE(page);
    ASSERT_TRUE(Config(*page).PhysicsMode);
    page->OnFinishClick();
    ASSERT_TRUE(RunUntil([&page] { return page->proxy()->rbCanMove; }, 5));
    Ref<GameObject> part = Part(*page, 0);
    const Vector3 start = part->transform().localPosition();
    ASSERT_TRUE(RunToResult(*page, 30));
    // The contact reached the block's collision controller, re-armed at the start: it has fired.
    ASSERT_FALSE(page->proxy()->colliderCtr.empty());
    EXPECT_FALSE(page->proxy()->colliderCtr[0]->restTag);
    auto body = part->GetComponent<engine::Rigidbody>();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->velocity(), Vector3(0, 0, 0));
    EXPECT_EQ(body->constraints, engine::RigidbodyConstraints::FreezeAll);
    // It went along its own -x, and no further than the block let it.
    const Vector3 moved = engine::math::Rotate(glm::inverse(part->transform().localRotation()), part->transform().localPosition() - start);
    EXPECT_LT(moved.x, -0.005f);
    EXPECT_NEAR(moved.y, 0, 1e-3f);
    EXPECT_NEAR(moved.z, 0, 1e-3f);
    const auto origins = ToolPageMediator::FindOutOfPoints("-X", GlobalMgr::Instance()->subNoEditorList.at(0));
    page->EnableAllColliderFlag(part->transform(), false);
    page->EnableAllColliderFlag(page->proxy()->obj->gameObject().transform(), true);
    float nearest = 1e9f;
    const Vector3 along = part->transform().TransformDirection({-1, 0, 0});
    for (const Vector3& o : origins) {
        engine::RaycastHit hit;
        if (engine::Physics::Raycast(o, along, hit, 1, 1 << engine::LayerFromName(game::kWoodLayerName)))
            nearest = std::min(nearest, hit.distance);
    }
    EXPECT_LT(nearest, 0.01f);
    EXPECT_EQ(TimeScale(), 1.f);
}

// The block's own failure in physics mode runs along its plan's direction at half a unit a
// second until it meets something or moves away, and is frozen where it settled.
TEST_F(FinishTest, InPhysicsModeAFailedBlockMovesAsABodyAndIsFrozenWhereItSettles) {
    UseBullet();
    auto page = Play(1, 3301);
    ASSERT_TRUE(page);
    auto& config = Config(*page);
    config.ExecuteOrder = "M";
    config.MainParts.WinDirection = {{0, "0,0,0", 1}};
    config.MainParts.VecInfo.ColliderScale = 0.98;
    page->OnFinishClick();
    ASSERT_TRUE(RunUntil([&page] { return page->proxy()->rbCanMove; }, 5));
    engine::Transform& block = Block(*page);
    // The bodies collide with their colliders scaled as the level asks.
    for (const auto& collider : block.gameObject().GetComponentsInChildren<engine::MeshCollider>(true))
        EXPECT_EQ(collider->transform().localScale(), Vector3(0.98f, 0.98f, 0.98f));
    const Vector3 start = block.position();
    const engine::Quaternion turn = block.rotation();
    ASSERT_TRUE(RunToResult(*page, 30));
    auto body = block.gameObject().GetComponent<engine::Rigidbody>();
    EXPECT_EQ(body->velocity(), Vector3(0, 0, 0));
    EXPECT_EQ(body->constraints, engine::RigidbodyConstraints::FreezeAll);
    const std::string direction = page->proxy()->configJson->WinDetail[0].Direction;
    const Vector3 moved = engine::math::Rotate(glm::inverse(turn), block.position() - start);
    const Vector3 along = ToolPageMediator::GetDirectionMotion(direction, true);
    EXPECT_GT(glm::dot(moved, along), 0.005f);
    EXPECT_LT(glm::length(moved - along * glm::dot(moved, along)), 1e-3f);
    EXPECT_EQ(TimeScale(), 1.f);
}

// The watch keeps a moving body on its line: only the velocity along the axis of the step's
// direction, in the body's own axes, survives.
TEST_F(FinishTest, ABodyKeepsOnlyTheVelocityAlongItsOwnAxisOfMotion) {
    auto page = Play(0, 101);
    ASSERT_TRUE(page);
    auto object = GameObject::Create("Body");
    object->transform().SetRotation(engine::math::Euler({0, 0, 90}));  // own x is world y
    auto body = object->AddComponent<engine::Rigidbody>();
    for (int axis : {0, 1, 2}) {
        SCOPED_TRACE(axis);
        page->proxy()->constraintsIdx = axis;
        body->SetVelocity({1, 2, 3});
        page->FixedVelocityDirection(*body);
        const Vector3 local = object->transform().InverseTransformDirection(body->velocity());
        const Vector3 expected = axis == 0 ? Vector3(2, 0, 0) : axis == 1 ? Vector3(0, -1, 0) : Vector3(0, 0, 3);
        ExpectNear(local, expected);
    }
}

}  // namespace
