#pragma once
// A level played to its finish headless: the chapter progress the menu would provide (a recorder),
// Bullet for the levels that move their parts as rigid bodies, a scripted solver that carves the
// block into a plan through the page's own cutting and removal, and the frames until the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "carving/CarvingFixture.h"
#include "carving/FinishNames.h"
#include "engine/app/Provided.h"
#include "engine/physics/BulletPhysicsBackend.h"
#include "engine/tween/TweenManager.h"
#include "framework/screens/ChapterProgress.h"
#include "support/PlanCarving.h"

namespace carving_test {

// What the finish hands to the chapter progress.
class ProgressRecorder : public game::IChapterProgress {
public:
    bool SaveTitleRate(int level, int rate) override {
        rates.push_back({level, rate});
        return rate > 0;
    }
    void NextTitleIdx() override { ++nextTitle; }
    void SaveAllData(bool update) override { saves.push_back(update); }
    bool ProgressChanged() const override { return changed; }
    bool TakeFinishBack() override {
        const bool was = finishBack;
        finishBack = false;
        if (was) ++finishBackTaken;
        return was;
    }

    std::vector<std::pair<int, int>> rates;
    int nextTitle = 0;
    std::vector<bool> saves;
    bool changed = false;
    bool finishBack = false;
    int finishBackTaken = 0;
};

class FinishFixture : public CarvingFixture {
protected:
    void TearDown() override {
        engine::Withdraw<game::IChapterProgress>(&progress);
        if (bulletOn_) engine::PhysicsBackend::SetCurrent(before_);
        CarvingFixture::TearDown();
    }
    void ProvideProgress() { engine::Provide<game::IChapterProgress>(&progress); }
    void UseBullet() {
        before_ = engine::CurrentSlot<engine::PhysicsBackend>::Get();
        engine::PhysicsBackend::SetCurrent(&bullet_);
        bulletOn_ = true;
    }
    static float TimeScale() {
        auto* tweens = engine::TweenManager::Current();
        return tweens ? tweens->timeScale() : -1.f;
    }
    static std::set<std::string> LiveNames() { return testing_support::LiveCellNames(); }
    // Carves the block into plan `index` through the page (the shared scripted solver).
    void CarvePlan(game::ToolPageMediator& page, std::size_t index) {
        ASSERT_EQ(testing_support::CarvePlan(page, index, [this] { Step(); }), "");
    }
    // Presses finish through the page's own button and plays until the result is handed over.
    bool PlayFinish(game::ToolPageMediator& page, double seconds = 60) {
        page.SendButtonClick("btn_finish");
        if (!page.finishRunning()) return false;
        return RunToResult(page, seconds);
    }
    bool RunToResult(game::ToolPageMediator& page, double seconds = 60) {
        const bool ended = RunUntil([&page] { return !page.finishRunning(); }, seconds);
        Step(2);  // the hand-over waits for the next tween update
        return ended;
    }

    // The page goes as the menu takes the player back: its view destroyed, the scene unloaded.
    void Leave(int dlcType) {
        engine::mvc::Facade::Current()->SendNotification(game::kDestroyToolMediatorNotification);
        context->scenes().UnloadSceneAsync(dlcType == 0 ? game::kWoodSceneName : game::kOvankSceneName);
        Step(2);
    }

    ProgressRecorder progress;

private:
    engine::BulletPhysicsBackend bullet_;
    engine::PhysicsBackend* before_ = nullptr;
    bool bulletOn_ = false;
};

}  // namespace carving_test
