// The world's phase lists: a component is visited only in the phases its class overrides, still
// started before its first frame callback, and changes made while a phase is walked follow the
// rules of World.h.
#include <functional>
#include <map>
#include <string>

#include "CoreFixture.h"

using namespace engine;
using core_test::Recorder;
using core_test::TakeEvents;
using testing_support::Events;

namespace {

// Writes "name:event" into the list the Recorder's events also appear in, so one expected string
// shows how the two interleave. TakeEvents() returns the entries joined by spaces and empties the
// list.
void Note(const Component& c, std::string_view event) { Events().push_back(c.gameObject().name() + ":" + std::string(event)); }

// Overrides LateUpdate only, and privately.
class LateOnly : public Component {
public:
    static constexpr std::string_view kTypeName = "TestLateOnly";

protected:
    void Start() override { Note(*this, "Start"); }

private:
    // Private on purpose: naming this member from outside the class is an access error, yet
    // PhasesOf must still report the phase.
    void LateUpdate() override { Note(*this, "LateUpdate"); }
};

// Overrides no frame phase.
class Idle : public Component {
public:
    static constexpr std::string_view kTypeName = "TestIdle";

protected:
    void Start() override { Note(*this, "Start"); }
};

class FixedOnly : public Component {
public:
    static constexpr std::string_view kTypeName = "TestFixedOnly";

protected:
    void FixedUpdate() override { Note(*this, "FixedUpdate"); }
};

// Inherits its only override.
class DerivedFixed : public FixedOnly {};

// An overload set cannot be probed, so it counts as overriding Update.
class Overloaded : public Component {
public:
    void Update(int) {}

protected:
    void Update() override {}
};

// Overrides nothing, yet PhasesOf is expected to give kAllPhases, unlike for Idle. A final class
// cannot be derived from, so a probe cannot reach protected members that way. Counting too many
// phases costs extra calls; counting too few would lose callbacks.
class Sealed final : public Component {};

class PhaseTest : public core_test::WorldFixture {
protected:
    void RegisterTestTypes(Registry& r) override {
        // Registration is what lets the tests add these by name. DerivedFixed stays out: it
        // inherits the kTypeName of FixedOnly, and the registry refuses a name it already holds.
        r.RegisterComponent<LateOnly>();
        r.RegisterComponent<Idle>();
        r.RegisterComponent<FixedOnly>();
    }
    // One frame's phases in order. FixedUpdate comes first, so it is the phase that starts new
    // components here. EndOfFrame is left to the caller.
    void Phases() {
        world->FixedUpdate();
        world->Update();
        world->LateUpdate();
    }
};

TEST_F(PhaseTest, TheOverridesOfAClassAreItsPhases) {
    // The kStartedByFrames bit is in each mask, even with no frame callback to run: without it
    // nothing would visit an idle component to call its Start.
    EXPECT_EQ(PhasesOf<Idle>(), kStartedByFrames);
    EXPECT_EQ(PhasesOf<LateOnly>(), kStartedByFrames | kLateUpdatePhase);
    EXPECT_EQ(PhasesOf<DerivedFixed>(), kStartedByFrames | kFixedUpdatePhase);
    EXPECT_EQ(PhasesOf<Recorder>(), kAllPhases);
    EXPECT_EQ(PhasesOf<Overloaded>(), kStartedByFrames | kUpdatePhase);
    EXPECT_EQ(PhasesOf<Sealed>(), kAllPhases);
    // A component added by name is created through the registry's entry, so the mask kept there
    // has to equal the one computed from the class.
    EXPECT_EQ(registry.FindComponent("TestLateOnly")->phases, PhasesOf<LateOnly>());
}

// Added by class and by registered name alike: each is called only in its own phases, and each
// (the idle one too) is started in the first phase that runs.
TEST_F(PhaseTest, EachIsVisitedOnlyInThePhasesItOverrides) {
    for (bool byName : {false, true}) {
        SCOPED_TRACE(byName ? "by name" : "by class");
        // The order of creation is the order of visits inside each phase, which the expected
        // strings below rely on.
        auto late = Make("late"), idle = Make("idle"), fixed = Make("fixed"), all = Make("all");
        if (byName) {
            late->AddComponent("TestLateOnly");
            idle->AddComponent("TestIdle");
            fixed->AddComponent("TestFixedOnly");
        } else {
            late->AddComponent<LateOnly>();
            idle->AddComponent<Idle>();
            fixed->AddComponent<FixedOnly>();
        }
        all->AddComponent<Recorder>();
        TakeEvents();
        Phases();
        // The starts all come before the first FixedUpdate callback. There is no "fixed:Start"
        // because FixedOnly does not override Start, so it has nothing to note.
        EXPECT_EQ(TakeEvents(),
                  "late:Start idle:Start all:Start fixed:FixedUpdate all:FixedUpdate all:Update late:LateUpdate "
                  "all:LateUpdate");
        Phases();
        EXPECT_EQ(TakeEvents(), "fixed:FixedUpdate all:FixedUpdate all:Update late:LateUpdate all:LateUpdate");
        // Empties the world for the second pass and drops the events of the teardown, so both ways
        // of adding face the same expected strings.
        for (auto& go : {late, idle, fixed, all}) Destroy(go);
        world->EndOfFrame();
        TakeEvents();
    }
}

TEST_F(PhaseTest, AnIdleComponentAddedDuringUpdateStartsInLateUpdate) {
    Recorder& a = Record(Make("a"));
    // Gets a's own Start out of the way before the callback is set.
    world->Update();
    a.onEvent = [this](Recorder&, std::string_view e) {
        if (e == "Update") Make("idle")->AddComponent<Idle>();
    };
    TakeEvents();
    world->Update();
    EXPECT_EQ(TakeEvents(), "a:Update");
    a.onEvent = nullptr;
    world->LateUpdate();
    // The idle component joined while Update was being walked, so its Start waits for the next
    // phase. Starts run at the head of a phase, hence idle:Start before the callback of the older
    // a.
    EXPECT_EQ(TakeEvents(), "idle:Start a:LateUpdate");
}

// Changes made from inside a walk, by recorder "a" (first in every list) to the recorders after
// it. Each row records two frames of Update and LateUpdate, split by "|".
struct WalkRow {
    const char* row;
    // Takes the map by reference so that a row can add to it: a new recorder to be cleaned up
    // later, or a mere marker that something has been done.
    std::function<void(std::map<std::string, Ref<Recorder>>&, std::string_view event)> onA;
    const char* expected;
};

TEST_F(PhaseTest, ChangesDuringAWalk) {
    using Recs = std::map<std::string, Ref<Recorder>>;
    const std::vector<WalkRow> rows = {
        {"added during Update: Start and LateUpdate this frame, Update the next",
         [this](Recs& r, std::string_view e) {
             // Awake and OnEnable run inside AddComponent, in the middle of a's Update, while
             // Start waits for LateUpdate. The count check keeps the second frame from adding
             // another.
             if (e == "Update" && !r.count("n")) r["n"] = Make("n")->AddComponent<Recorder>();
         },
         "a:Update n:Awake n:OnEnable b:Update n:Start a:LateUpdate b:LateUpdate n:LateUpdate | "
         "a:Update b:Update n:Update a:LateUpdate b:LateUpdate n:LateUpdate"},
        {"disabled ahead of the walk: skipped from then on",
         [](Recs& r, std::string_view e) {
             if (e == "Update" && r["b"]->enabled()) r["b"]->SetEnabled(false);
         },
         "a:Update b:OnDisable a:LateUpdate | a:Update a:LateUpdate"},
        {"destroyed ahead of the walk: never visited again",
         [](Recs& r, std::string_view e) {
             // The Ref tests false once its target is destroyed, so the second frame does nothing
             // here. OnDisable and OnDestroy are reported from within Destroy, not at the end of
             // the frame.
             if (e == "Update" && r["b"]) Destroy(r["b"]);
         },
         "a:Update b:OnDisable b:OnDestroy a:LateUpdate | a:Update a:LateUpdate"},
        {"destroyed at once with its object, ahead of the walk",
         [](Recs& r, std::string_view e) {
             // The whole object goes while the walk still has b's place ahead of it, so the walk
             // must get past that place without calling b.
             if (e == "Update" && r["b"]) DestroyImmediate(&r["b"]->gameObject());
         },
         "a:Update b:OnDisable b:OnDestroy a:LateUpdate | a:Update a:LateUpdate"},
        {"destroys itself: not visited in a later phase",
         [](Recs& r, std::string_view e) {
             if (e == "Update" && r["a"]) Destroy(r["a"]);
         },
         "a:Update a:OnDisable a:OnDestroy b:Update b:LateUpdate | b:Update b:LateUpdate"},
        {"disabled and enabled again before the walk reaches it: visited in its place",
         [](Recs& r, std::string_view e) {
             // No guard against repeating, so this happens in both frames. Being disabled does not
             // give up b's place at once, and the same walk still reaches it.
             if (e != "Update") return;
             r["b"]->SetEnabled(false);
             r["b"]->SetEnabled(true);
         },
         "a:Update b:OnDisable b:OnEnable b:Update a:LateUpdate b:LateUpdate | "
         "a:Update b:OnDisable b:OnEnable b:Update a:LateUpdate b:LateUpdate"},
        {"enabled during a walk that began without it: visited from the next walk",
         [](Recs& r, std::string_view e) {
             // Frame one runs Update as usual, then LateUpdate disables b. Frame two's Update walk
             // therefore begins without b; enabling it there comes too late for that walk, and
             // LateUpdate is the first to visit it.
             if (e == "Update" && !r["b"]->enabled()) r["b"]->SetEnabled(true);
             if (e == "LateUpdate" && r["b"]->enabled() && !r.count("done")) {
                 // Marks the disabling as done, so that b stays enabled in the second frame. The
                 // entry is an empty Ref, which the cleanup loop skips.
                 r["done"] = {};
                 r["b"]->SetEnabled(false);
             }
         },
         "a:Update b:Update a:LateUpdate b:OnDisable | a:Update b:OnEnable a:LateUpdate b:LateUpdate"},
    };
    for (const WalkRow& row : rows) {
        SCOPED_TRACE(row.row);
        Recs recs;
        recs["a"] = Make("a")->AddComponent<Recorder>();
        recs["b"] = Make("b")->AddComponent<Recorder>();
        world->Update();  // both started
        // Set after the first Update, so that frame does not trigger the row. The callback refers
        // to recs, so the recorders are destroyed below before this pass of the loop ends.
        recs["a"]->onEvent = [&recs, &row](Recorder&, std::string_view e) { row.onA(recs, e); };
        TakeEvents();
        std::string seen;
        for (int frame = 0; frame < 2; ++frame) {
            world->Update();
            world->LateUpdate();
            world->EndOfFrame();
            seen += (frame ? " | " : "") + TakeEvents();
        }
        EXPECT_EQ(seen, row.expected);
        for (auto& [name, r] : recs)
            if (r) Destroy(&r->gameObject());
        world->EndOfFrame();
        TakeEvents();
    }
}

// Enabled in the reverse of hierarchy order, all before one walk: started and visited as the
// hierarchy runs (persistent scene first, then scenes as made; an object's components in order,
// then its children's), pair by pair for a few and by one numbering walk for many.
TEST_F(PhaseTest, WhatJoinsAtOneWalkIsVisitedInHierarchyOrder) {
    for (int count : {3, 40}) {
        SCOPED_TRACE(count);
        std::vector<Ref<GameObject>> roots;
        for (int i = 0; i < count; ++i) roots.push_back(Make("r" + std::to_string(i)));
        // Made after all the roots, yet expected between r0b and r1: children follow their
        // parent's components, whatever the order of creation.
        auto child = Make("c", roots[0]);
        const SceneId second = world->CreateScene("Second");
        world->SetActiveScene(second);
        auto later = Make("later");
        world->SetActiveScene(scene);
        auto kept = Make("kept");
        // Made last and in the first scene, then moved to the persistent one, which puts it ahead
        // of r0.
        DontDestroyOnLoad(*kept);

        later->AddComponent<Recorder>();
        for (int i = count - 1; i >= 0; --i) roots[i]->AddComponent<Recorder>();
        child->AddComponent<Recorder>();
        // The label replaces the object's name in the events, which tells the two recorders on r0
        // apart.
        roots[0]->AddComponent<Recorder>("r0b");
        kept->AddComponent<Recorder>();
        std::vector<std::string> order{"kept", "r0", "r0b", "c"};
        for (int i = 1; i < count; ++i) order.push_back("r" + std::to_string(i));
        order.push_back("later");
        std::string expected;
        // The starts form one complete round before the first Update. For three roots that is
        // kept, r0, r0b, c, r1, r2, later with Start, then the same seven with Update.
        for (const char* event : {":Start", ":Update"})
            for (const auto& name : order) expected += (expected.empty() ? "" : " ") + name + event;

        TakeEvents();
        world->Update();
        EXPECT_EQ(TakeEvents(), expected);
        // The child has no call of its own, as it goes with its parent r0.
        for (auto& go : roots) Destroy(go);
        Destroy(later);
        Destroy(kept);
        world->EndOfFrame();
        TakeEvents();
    }
}

TEST_F(PhaseTest, EnabledAgainAfterAWalkItGoesLastAndIsNotStartedTwice) {
    auto a = Make("a"), b = Make("b"), c = Make("c");
    Record(a);
    Record(b);
    Record(c);
    world->Update();
    a->SetActive(false);
    // This walk runs without a, and that is what costs it its place; switching off and on with no
    // walk in between would not.
    world->Update();
    a->SetActive(true);
    TakeEvents();
    world->Update();
    EXPECT_EQ(TakeEvents(), "b:Update c:Update a:Update");
    // Off and on again before the next walk: the place is kept.
    b->SetActive(false);
    // No walk ran while b was off, so it stays in front of c.
    b->SetActive(true);
    TakeEvents();
    world->Update();
    EXPECT_EQ(TakeEvents(), "b:Update c:Update a:Update");
}

TEST_F(PhaseTest, StartWaitsUntilTheComponentIsEnabledAndComesOnce) {
    auto go = Make("late");
    // Disabled before any phase has run, so its Start is still owed.
    go->AddComponent<LateOnly>()->SetEnabled(false);
    TakeEvents();
    world->Update();
    EXPECT_EQ(TakeEvents(), "");
    go->GetComponent<LateOnly>()->SetEnabled(true);
    go->GetComponent<LateOnly>()->SetEnabled(false);
    // Enabled twice before the next phase, but it must be queued for Start once.
    go->GetComponent<LateOnly>()->SetEnabled(true);
    // LateOnly does not override FixedUpdate, yet this phase starts it, being the first to run
    // after the enabling.
    world->FixedUpdate();
    EXPECT_EQ(TakeEvents(), "late:Start");
    world->Update();
    world->LateUpdate();
    EXPECT_EQ(TakeEvents(), "late:LateUpdate");
}

}  // namespace
