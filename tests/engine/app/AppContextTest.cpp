/*
 * Builds complete app contexts and checks what they install, how they run and what remains after
 * them. A context makes its managers current while it lives and creates services on demand; at its
 * end the world goes first, then the services, newest first. Teardown is watched in two ways:
 * Record types write to a Journal service inside the context, Tracked types to a global list that
 * outlives it. Contexts sit in inner blocks or a loop body wherever a check needs the destructor
 * to have run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/AppContext.h"
#include "engine/core/GameObject.h"
#include "engine/loop/Task.h"
#include "engine/render/DebugGui.h"
#include "engine/render/RenderSettings.h"
#include "engine/tween/TweenShortcuts.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The options of a context on a temporary config folder and the test bundles; the tests make
// their contexts themselves, several in one test.
struct ContextFixture : ::testing::Test {
    // Without the environment variable the bundle path is relative to the working directory, so
    // the tests must then be started from the source root.
    engine::AppOptions Options() const {
        engine::AppOptions o;
        o.configDir = configDir.str();
        const char* src = std::getenv("JOINERY_SOURCE_DIR");
        o.assetRoots = {std::string(src ? src : ".") + "/tests/fixtures/bundles"};
        return o;
    }
    // As a fixture member the folder outlives each context made in a test body, and successive
    // contexts in one test share it.
    testing_support::TempDir configDir{"joinery-app"};
};

struct Journal {
    std::vector<std::string> lines;
};

// Records its own destruction so the teardown order can be read back.
struct Record {
    Record() = default;
    explicit Record(std::string n) : name(std::move(n)) {}
    // Writes only if a context is current and already has a Journal. FindService is used because
    // it returns null for a missing service, where Service would create one in the middle of a
    // teardown.
    ~Record() {
        if (auto* ctx = engine::AppContext::Current())
            if (auto* j = ctx->FindService<Journal>()) j->lines.push_back("~" + name);
    }
    std::string name;
};
// Services are looked up by type, so two records in one context need two types, each with a
// default constructor.
struct RecordA : Record {
    RecordA() : Record("A") {}
};
struct RecordB : Record {
    RecordB() : Record("B") {}
};

TEST_F(ContextFixture, InstallsItsManagersAndRestoresTheOuterOnes) {
    auto* outerRegistry = engine::Registry::Current();
    {
        engine::AppContext ctx(Options());
        EXPECT_EQ(engine::AppContext::Current(), &ctx);
        EXPECT_EQ(engine::World::Current(), &ctx.world());
        EXPECT_EQ(engine::TweenManager::Current(), &ctx.tweens());
        EXPECT_EQ(engine::mvc::Facade::Current(), &ctx.facade());
        EXPECT_EQ(engine::SceneManager::Current(), &ctx.scenes());
        EXPECT_EQ(engine::BundleManager::Current(), &ctx.bundles());
        EXPECT_EQ(engine::PlayerLoop::Current(), &ctx.loop());
        EXPECT_EQ(engine::HttpClient::Current(), &ctx.http());
        // The registry is the exception: the context goes on using the one that was current before
        // it.
        EXPECT_EQ(engine::Registry::Current(), outerRegistry);
    }
    EXPECT_EQ(engine::AppContext::Current(), nullptr);
    EXPECT_EQ(engine::World::Current(), nullptr);
    EXPECT_EQ(engine::TweenManager::Current(), nullptr);
    EXPECT_EQ(engine::mvc::Facade::Current(), nullptr);
    EXPECT_EQ(engine::HttpClient::Current(), nullptr);
}

// A global list, because it is read after the context and its services are gone.
std::vector<std::string> gTeardown;

struct Tracked {
    explicit Tracked(std::string n) : name(std::move(n)) {}
    ~Tracked() { gTeardown.push_back("~" + name); }
    std::string name;
};
struct TrackedA : Tracked {
    TrackedA() : Tracked("A") {}
};
struct TrackedB : Tracked {
    TrackedB() : Tracked("B") {}
};

struct TeardownProbe : engine::Component {
    static constexpr std::string_view kTypeName = "TeardownProbe";
    void OnDestroy() override {
        // Objects go before the services, while the tweens and the records still exist.
        auto* ctx = engine::AppContext::Current();
        // The lookup must not create the service, or a world destroyed too late would go
        // unnoticed.
        bool ok = ctx && ctx->FindService<TrackedA>() && engine::TweenManager::Current();
        gTeardown.push_back(ok ? "object" : "object-too-late");
    }
};

TEST_F(ContextFixture, ServicesAreMadeOnceAndDestroyedNewestFirstAfterTheWorld) {
    // The list is global and would otherwise carry entries over when the test is repeated in one
    // process.
    gTeardown.clear();
    {
        engine::AppContext ctx(Options());
        auto& a = ctx.Service<TrackedA>();
        ctx.Service<TrackedB>();
        EXPECT_EQ(&ctx.Service<TrackedA>(), &a);
        ctx.world().CreateScene("Main");
        engine::GameObject::Create("probe")->AddComponent<TeardownProbe>();
    }
    // A was made before B, so B goes first; the object in the world precedes both.
    EXPECT_EQ(gTeardown, (std::vector<std::string>{"object", "~B", "~A"}));
}

TEST_F(ContextFixture, ResetServiceDropsOnlyThatOne) {
    engine::AppContext ctx(Options());
    // The journal has to exist before a record is destroyed, or the record would find nowhere to
    // write.
    auto& journal = ctx.Service<Journal>();
    ctx.Service<RecordA>();
    ctx.Service<RecordB>();
    ctx.ResetService<RecordA>();
    EXPECT_EQ(ctx.FindService<RecordA>(), nullptr);
    EXPECT_NE(ctx.FindService<RecordB>(), nullptr);
    EXPECT_EQ(journal.lines, std::vector<std::string>{"~A"});
    // A fresh one comes back on demand.
    EXPECT_EQ(ctx.Service<RecordA>().name, "A");
}

// The object is held as a Ref and tested after the wait, since it may be destroyed in the
// meantime. The flag is a plain pointer, so its target must outlive the task.
engine::Task MoveAfterAWait(engine::Ref<engine::GameObject> go, bool* done) {
    co_await engine::WaitSeconds(0.5f);
    if (go) go->transform().SetLocalPosition({1, 2, 3});
    *done = true;
}

TEST_F(ContextFixture, StepDrivesTweensTasksAndTheWorldOnOneClock) {
    engine::AppContext ctx(Options());
    ctx.world().CreateScene("Main");
    auto go = engine::GameObject::Create("mover");
    float value = 0;
    engine::DOFloat(*go, [&] { return value; }, [&](float v) { value = v; }, 10.f, 1.f)
        .SetEase(engine::Ease::Linear);
    bool done = false;
    engine::StartTask(*go, MoveAfterAWait(go, &done));
    ctx.RunFor(0.5, 0.05f);
    // The linear tween moves 0.5 per step of 0.05 s, so the tolerance of 0.6 allows for being one
    // step off.
    EXPECT_NEAR(value, 5.f, 0.6f);
    // The total of 1.1 s is past both the 1 s tween and the 0.5 s wait, and the tween must end
    // exactly on its target.
    ctx.RunFor(0.6, 0.05f);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(value, 10.f);
    EXPECT_EQ(go->transform().localPosition(), engine::Vector3(1, 2, 3));
}

TEST_F(ContextFixture, ASecondContextInTheSameProcessStartsClean) {
    // The first pass leaves a persistent object, a changed ambient light and a label behind; the
    // second must find none of them. The checks therefore come before the lines that change the
    // light and add the label.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        engine::AppContext ctx(Options());
        EXPECT_EQ(ctx.FindService<RecordA>(), nullptr);
        ctx.Service<RecordA>();
        ctx.world().CreateScene("Main");
        auto persistent = engine::CreatePersistent("[Singleton]");
        // A count of 1 is the object just created; one surviving from the previous context would
        // make it 2.
        EXPECT_EQ(ctx.world().RootObjects(ctx.world().persistentScene()).size(), 1u);
        EXPECT_EQ(ctx.tweens().TotalPlaying(), 0);
        // The modules' state of the last run's world is gone with it.
        EXPECT_EQ(engine::RenderSettings::ambientLight(), engine::Color(0.4f, 0.4f, 0.4f, 1.f));
        EXPECT_TRUE(engine::DebugGui::labels().empty());
        engine::RenderSettings::SetAmbientLight(engine::Color(1, 0, 0, 1));
        engine::DebugGui::Label({0, 0, 10, 10}, "never drawn");
    }
}

}  // namespace
