// Scenes by name: held and queued asynchronous loads, Single and Additive modes, persistent
// objects, unloads, the active scene, the loaded/unloaded events and scenes read from bundles.
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "support/LogCapture.h"

using namespace engine;
using scene_test::SceneFixture;
using scene_test::TakeEvents;
using scene_test::TestRecorder;
using testing_support::ExpectLog;

namespace {

// Each test drives the fixture's scene manager and compares handles to objects, builder counts and
// one shared list of event texts. Synchronous LoadScene calls set up the starting scenes, while
// accepted asynchronous operations move forward when Frame() is called, so the tests can count
// frames exactly. TakeEvents() returns the list and empties it; a bare call therefore drops the
// setup's events before a later exact comparison. An expected error is announced by an ExpectLog
// guard that must exist before the call that logs it.
class SceneManagerTest : public SceneFixture {};

TEST_F(SceneManagerTest, HeldAdditiveLoadStopsAtNinetyPercentUntilActivationIsAllowed) {
    ASSERT_TRUE(scenes->LoadScene("Main"));
    TakeEvents();
    auto op = scenes->LoadSceneAsync("Extra", LoadSceneMode::Additive);
    op->allowSceneActivation = false;
    // The callback writes to the same list as the objects and the scene events, so the single
    // string comparison at the end also fixes where completion falls among them.
    op->OnCompleted([](AsyncOperation&) { scene_test::Events().push_back("completed"); });
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(op->progress(), 0.f);

    // Eight frames are more than the load needs: 0.3, 0.6 and 0.9 come from the first three, and
    // the other five show that 0.9 is a firm stop.
    std::vector<float> progress;
    for (int frame = 0; frame < 8; ++frame) {
        Frame();
        progress.push_back(op->progress());
    }
    EXPECT_FLOAT_EQ(progress[0], 0.3f);
    EXPECT_FLOAT_EQ(progress[1], 0.6f);
    for (std::size_t i = 2; i < progress.size(); ++i) EXPECT_EQ(progress[i], 0.9f) << "frame " << i;
    EXPECT_FALSE(op->isDone());
    EXPECT_FALSE(scenes->IsLoaded("Extra"));
    // The hold comes before the builder runs, so up to this point there are no objects to wake and
    // no event to send.
    EXPECT_EQ(builds["Extra"], 0);
    EXPECT_EQ(TakeEvents(), "");

    // The loading part is already finished, so building, waking, the event and the completion
    // callback all fit into the one frame after release.
    op->allowSceneActivation = true;
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(op->progress(), 1.f);
    EXPECT_TRUE(scenes->IsLoaded("Extra"));
    EXPECT_EQ(op->scene(), scenes->GetSceneByName("Extra"));
    EXPECT_EQ(builds["Extra"], 1);
    EXPECT_EQ(Roots("Extra"), std::vector<std::string>{"ExtraRoot"});
    // Woken during the load, then the event, then the operation's own completion.
    EXPECT_EQ(TakeEvents(), "ExtraRoot:Awake ExtraRoot:OnEnable loaded:Extra:Additive completed");
    EXPECT_EQ(scenes->GetActiveScene().name, "Main");
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Main", "Extra"}));
}

TEST_F(SceneManagerTest, OperationsRunOneAfterAnotherInTheOrderAsked) {
    ASSERT_TRUE(scenes->LoadScene("Main"));
    auto first = scenes->LoadSceneAsync("Extra", LoadSceneMode::Additive);
    auto second = scenes->LoadSceneAsync("Other", LoadSceneMode::Additive);
    // Main is the only loaded scene when this is asked, yet the request is accepted, because the
    // two queued loads will have run before its turn comes. With nothing queued the same request
    // is refused at once.
    auto unload = scenes->UnloadSceneAsync("Main");
    first->allowSceneActivation = false;
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(first->progress(), 0.9f);
    EXPECT_EQ(second->progress(), 0.f);  // waits behind the held load
    EXPECT_FALSE(unload->isDone());

    first->allowSceneActivation = true;
    Frame();
    EXPECT_TRUE(first->isDone());
    // The frame that finished the first load gives the second none of its time. The second needs
    // its full kLoadFrames: the loop covers all but the last, and the Frame() after it completes
    // the load.
    for (int frame = 1; frame < SceneManager::kLoadFrames; ++frame) {
        Frame();
        EXPECT_FALSE(second->isDone()) << "frame " << frame;
    }
    Frame();
    EXPECT_TRUE(second->isDone());
    EXPECT_FALSE(unload->isDone());
    // The unload does not share the frame in which the load before it finished; it takes the next
    // one.
    Frame();
    EXPECT_TRUE(unload->isDone());
    EXPECT_FALSE(unload->failed());
    EXPECT_EQ(LoadedNames(), (std::vector<std::string>{"Extra", "Other"}));
}

TEST_F(SceneManagerTest, SingleLoadReplacesEveryOtherSceneButKeepsPersistentObjects) {
    ASSERT_TRUE(scenes->LoadScene("Main"));
    ASSERT_TRUE(scenes->LoadScene("Extra", LoadSceneMode::Additive));
    // These handles turn false once their objects are destroyed, which lets the test ask about the
    // old roots after their scenes are gone.
    Ref<GameObject> mainRoot = scenes->GetRootObjects("Main").at(0);
    Ref<GameObject> extraRoot = scenes->GetRootObjects("Extra").at(0);
    Ref<GameObject> keeper = GameObject::Create("Keeper");
    // The recorder would add a Keeper:OnDestroy entry if the object were destroyed, so the exact
    // event string below also proves that it was left alone.
    keeper->AddComponent<TestRecorder>();
    DontDestroyOnLoad(*keeper);
    TakeEvents();

    auto op = scenes->LoadSceneAsync("Other");
    while (!op->isDone()) Frame();
    EXPECT_FALSE(op->failed());
    EXPECT_FALSE(mainRoot);
    EXPECT_FALSE(extraRoot);
    ASSERT_TRUE(keeper);
    EXPECT_EQ(keeper->scene(), world->persistentScene());
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"Other"});
    EXPECT_EQ(scenes->GetActiveScene().name, "Other");
    // Old scenes go completely before the new one wakes: first the objects of all of them are
    // destroyed, then one unloaded event is sent per scene in load order, and only then does the
    // new root wake.
    EXPECT_EQ(TakeEvents(),
              "MainRoot:OnDestroy ExtraRoot:OnDestroy unloaded:Main unloaded:Extra OtherRoot:Awake "
              "OtherRoot:OnEnable loaded:Other:Single");
    // The persistent scene is never listed, nor found by name.
    EXPECT_FALSE(scenes->IsLoaded("DontDestroyOnLoad"));
}

TEST_F(SceneManagerTest, SingleLoadOfTheLoadedSceneBuildsItAfresh) {
    ASSERT_TRUE(scenes->LoadScene("Main"));
    Ref<GameObject> before = scenes->GetRootObjects("Main").at(0);
    TakeEvents();
    // Single mode accepts a scene that is already loaded, where Additive refuses it. The old root
    // is destroyed before the new one wakes, and the builder count of 2 shows that nothing was
    // reused.
    ASSERT_TRUE(scenes->LoadScene("Main"));
    EXPECT_FALSE(before);
    ASSERT_EQ(scenes->GetRootObjects("Main").size(), 1u);
    EXPECT_TRUE(scenes->GetRootObjects("Main")[0]);
    EXPECT_EQ(builds["Main"], 2);
    EXPECT_EQ(TakeEvents(), "MainRoot:OnDestroy unloaded:Main MainRoot:Awake MainRoot:OnEnable loaded:Main:Single");
}

TEST_F(SceneManagerTest, UnloadDestroysTheScenesObjects) {
    ASSERT_TRUE(scenes->LoadScene("Main"));
    ASSERT_TRUE(scenes->LoadScene("Extra", LoadSceneMode::Additive));
    Ref<GameObject> extraRoot = scenes->GetRootObjects("Extra").at(0);
    TakeEvents();
    auto op = scenes->UnloadSceneAsync("Extra");
    // Asking changes nothing yet: the scene stays loaded and its objects stay alive until the next
    // frame runs the operation.
    EXPECT_FALSE(op->isDone());
    EXPECT_TRUE(scenes->IsLoaded("Extra"));
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_FALSE(scenes->IsLoaded("Extra"));
    EXPECT_FALSE(extraRoot);
    EXPECT_EQ(TakeEvents(), "ExtraRoot:OnDestroy unloaded:Extra");
    // The name of an unloaded scene gives an empty list, so callers need no IsLoaded check first.
    EXPECT_TRUE(scenes->GetRootObjects("Extra").empty());
}

TEST_F(SceneManagerTest, RefusedOperationsFinishAtOnceWithAFailure) {
    ASSERT_TRUE(scenes->LoadScene("Main"));
    struct Case {
        const char* what;
        // The call is stored rather than its result, because it must be made inside the loop,
        // after the guard for its log line exists.
        std::function<std::shared_ptr<SceneOperation>()> start;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"unknown scene", [&] { return scenes->LoadSceneAsync("Nope"); },
         "[SceneManager.LoadSceneAsync] no scene \"Nope\""},
        {"additive of a loaded scene", [&] { return scenes->LoadSceneAsync("Main", LoadSceneMode::Additive); },
         "scene \"Main\" is already loaded"},
        {"unload of a scene not loaded", [&] { return scenes->UnloadSceneAsync("Extra"); },
         "scene \"Extra\" is not loaded"},
        {"unload of the last scene", [&] { return scenes->UnloadSceneAsync("Main"); }, "is the last loaded scene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectLog guard(LogLevel::Error, c.line);
        auto op = c.start();
        // No Frame() has run. A refused request still returns an operation, already done and
        // failed, so code that waits on isDone() cannot hang on it.
        EXPECT_TRUE(op->isDone());
        EXPECT_TRUE(op->failed());
    }
    // The synchronous form reports under its own method name and returns false; the loaded scenes
    // stay as they were.
    ExpectLog guard(LogLevel::Error, "[SceneManager.LoadScene] no scene \"Nope\"");
    EXPECT_FALSE(scenes->LoadScene("Nope"));
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"Main"});
}

TEST_F(SceneManagerTest, AdditiveSceneBecomesActiveOnlyWhenTheGameSaysSo) {
    ASSERT_TRUE(scenes->LoadScene("Main"));
    auto op = scenes->LoadSceneAsync("Extra", LoadSceneMode::Additive);
    while (!op->isDone()) Frame();
    // The builder ran with its own scene active, and the active scene came back afterwards.
    EXPECT_EQ(builtInto["Extra"], scenes->GetSceneByName("Extra").id);
    EXPECT_EQ(scenes->GetRootObjects("Extra").at(0)->scene(), builtInto["Extra"]);
    EXPECT_EQ(scenes->GetActiveScene().name, "Main");
    // New objects go into the active scene, so this one lands in Main although Extra was loaded
    // last.
    EXPECT_EQ(GameObject::Create("NewInMain")->scene(), scenes->GetSceneByName("Main").id);

    EXPECT_TRUE(scenes->SetActiveScene("Extra"));
    EXPECT_EQ(scenes->GetActiveScene().name, "Extra");
    EXPECT_EQ(GameObject::Create("NewInExtra")->scene(), scenes->GetSceneByName("Extra").id);
    {
        // The block ends the guard right after the refused call, so it covers that call alone. The
        // refusal leaves Extra active.
        ExpectLog guard(LogLevel::Error, "[SceneManager.SetActiveScene] scene \"Nope\" is not loaded");
        EXPECT_FALSE(scenes->SetActiveScene("Nope"));
    }
    EXPECT_EQ(scenes->GetActiveScene().name, "Extra");
    EXPECT_FALSE(scenes->GetSceneByName("Nope").IsValid());
}

TEST_F(SceneManagerTest, RegisteringANameTwiceIsRefused) {
    ExpectLog guard(LogLevel::Error, "scene \"Main\" is already registered");
    // Builder scenes and bundle scenes share one set of names, so both overloads refuse a name the
    // fixture has already registered.
    EXPECT_FALSE(scenes->RegisterScene("Main", [](SceneId) {}));
    EXPECT_FALSE(scenes->RegisterScene("Main", "test/scenes", "levels/level1"));
    EXPECT_TRUE(scenes->IsRegistered("Main"));
    // Level must be free in the fixture, since the bundle test below registers it itself.
    EXPECT_FALSE(scenes->IsRegistered("Level"));
}

// The same group every registry gets: dead owners, removal of self and of another during
// delivery, addition during delivery, delivery after removal.
TEST_F(SceneManagerTest, EventListenersAreTiedToTheirOwners) {
    std::vector<std::string> calls;
    auto a = std::make_unique<Object>();
    auto b = std::make_unique<Object>();
    auto dead = std::make_unique<Object>();
    // The ids are declared before the callbacks because a's callback captures them by reference
    // and removes idB, which gets its value only after a has been added.
    SceneEvent<std::string>::ListenerId idA = 0, idB = 0, idLate = 0;
    idA = scenes->sceneUnloaded.Add(*a, [&](const std::string& name) {
        calls.push_back("a:" + name);
        scenes->sceneUnloaded.Remove(idB);  // another, not yet called
        scenes->sceneUnloaded.Remove(idA);  // itself
        // The callback goes on using its captures after removing itself, so delivery has to keep
        // it alive until it returns.
        idLate = scenes->sceneUnloaded.Add(*a, [&](const std::string& n) { calls.push_back("late:" + n); });
    });
    idB = scenes->sceneUnloaded.Add(*b, [&](const std::string& name) { calls.push_back("b:" + name); });
    scenes->sceneUnloaded.Add(*dead, [&](const std::string& name) { calls.push_back("dead:" + name); });
    // The owner dies before any delivery; its entry is no longer counted and its callback is not
    // called.
    dead.reset();
    EXPECT_EQ(scenes->sceneUnloaded.size(), 3u);  // the fixture's own, a, b

    ASSERT_TRUE(scenes->LoadScene("Main"));
    ASSERT_TRUE(scenes->LoadScene("Other"));  // unloads Main
    // One delivery covers three rules: b was removed before its turn and stays silent, a runs to
    // its end, and the listener added meanwhile waits for the next event.
    EXPECT_EQ(calls, std::vector<std::string>{"a:Main"});
    ASSERT_TRUE(scenes->LoadScene("Main"));  // unloads Other
    EXPECT_EQ(calls, (std::vector<std::string>{"a:Main", "late:Other"}));
    // Removing an id a second time returns false and does no harm; the late listener is still
    // registered, so its removal returns true.
    EXPECT_FALSE(scenes->sceneUnloaded.Remove(idA));
    EXPECT_TRUE(scenes->sceneUnloaded.Remove(idLate));
    a.reset();
    b.reset();
    ASSERT_TRUE(scenes->LoadScene("Other"));
    EXPECT_EQ(calls.size(), 2u);
}

// Every root of a scene file is built and placed before the first one wakes.
TEST_F(SceneManagerTest, SceneFromABundleFileBuildsAllRootsBeforeWaking) {
    ASSERT_TRUE(scenes->RegisterScene("Level", "test/scenes", "levels/level1"));
    auto op = scenes->LoadSceneAsync("Level");
    while (!op->isDone()) Frame();
    EXPECT_FALSE(op->failed());
    EXPECT_EQ(Roots("Level"), (std::vector<std::string>{"Floor", "Crate", "Hidden"}));
    // Lid is a child of Crate and wakes right after its parent. Hidden is inactive, so it appears
    // in the root list but has no events.
    EXPECT_EQ(TakeEvents(),
              "Floor:Awake Floor:OnEnable Crate:Awake Crate:OnEnable Lid:Awake Lid:OnEnable loaded:Level:Single");
    auto roots = scenes->GetRootObjects("Level");
    // Floor wakes first and already counts three roots, the inactive one included, so an Awake can
    // look up any root of its scene.
    EXPECT_EQ(roots[0]->GetComponent<TestRecorder>()->rootsAtAwake, 3u);
    EXPECT_FALSE(roots[2]->activeSelf());
    EXPECT_FALSE(roots[2]->GetComponent<TestRecorder>()->awoken());
    ASSERT_NE(roots[1]->transform().Find("Lid"), nullptr);
}

TEST_F(SceneManagerTest, UnreadableSceneFileLeavesTheScenesAsTheyWere) {
    ASSERT_TRUE(scenes->LoadScene("Main"));
    // Registration does not look for the asset, so a wrong path shows up only when the scene is
    // loaded.
    ASSERT_TRUE(scenes->RegisterScene("Broken", "test/scenes", "levels/missing"));
    TakeEvents();
    ExpectLog guard(LogLevel::Error, "no asset \"levels/missing\" in bundle \"test/scenes\"");
    auto op = scenes->LoadSceneAsync("Broken");
    while (!op->isDone()) Frame();
    // The load is Single and would replace Main, but it fails before anything is unloaded: Main
    // stays and no event is sent.
    EXPECT_TRUE(op->failed());
    EXPECT_EQ(LoadedNames(), std::vector<std::string>{"Main"});
    EXPECT_EQ(TakeEvents(), "");
}

TEST_F(SceneManagerTest, DroppedOperationsNeverComplete) {
    ASSERT_TRUE(scenes->LoadScene("Main"));
    auto op = scenes->LoadSceneAsync("Extra", LoadSceneMode::Additive);
    bool completed = false;
    op->OnCompleted([&](AsyncOperation&) { completed = true; });
    // Destroying the manager drops its queue while the test still holds the operation. That
    // operation stays unfinished for good, so waiting on it would never end.
    scenes.reset();
    EXPECT_FALSE(op->isDone());
    EXPECT_FALSE(completed);
}

}  // namespace
