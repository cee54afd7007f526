// The lifecycle table of Component.h, row by row: each case builds a small tree, clears the
// record, acts, and compares the callbacks that fired.
#include <map>

#include "CoreFixture.h"

using namespace engine;
using core_test::Recorder;
using core_test::TakeEvents;

namespace {

// Drives component callbacks through a table of small scenarios and compares the events they leave
// behind. Every row gets a fresh Tree over the fixture's one World: setup builds objects, the
// event list is emptied, act performs the step under test, and the list must then equal the
// expected string. Tree keeps objects by name and recorders by label, so the lambdas can find them
// again without captures. The separate tests after the table look at the state flags and at
// callbacks that change or destroy their own object while it is being activated.
struct Tree {
    World& world;
    std::map<std::string, Ref<GameObject>> objects;
    std::map<std::string, Ref<Recorder>> recorders;

    // The parent must have been made earlier in the same row, as at() throws for an unknown name.
    // Reusing a name replaces the map entry, and the cleanup after the row would then miss the
    // older object.
    Ref<GameObject> Make(const std::string& name, const std::string& parent = {}) {
        auto go = GameObject::Create(name, parent.empty() ? nullptr : &objects.at(parent)->transform());
        objects[name] = go;
        return go;
    }
    // A recorder labelled `label` on the object `on`.
    Ref<Recorder> Rec(const std::string& on, const std::string& label) {
        // On an active object Awake and OnEnable fire inside this call, before the recorder has
        // been entered in the map.
        auto r = objects.at(on)->AddComponent<Recorder>(label);
        recorders[label] = r;
        return r;
    }
    // Unlike std::map's own operator[], this throws on an unknown name and does not insert an
    // empty entry.
    GameObject& operator[](const std::string& name) { return *objects.at(name); }
    Recorder& rec(const std::string& label) { return *recorders.at(label); }
};

// Events from setup are thrown away and only those from act are compared, so a row can prepare any
// starting state. The row text appears in failure messages.
struct LifecycleRow {
    const char* row;
    std::function<void(Tree&)> setup;
    std::function<void(Tree&)> act;
    const char* expected;
};

class LifecycleTable : public core_test::WorldFixture {};

TEST_F(LifecycleTable, EachRowFiresExactlyItsCallbacks) {
    const std::vector<LifecycleRow> rows = {
        {"add on an active object",
         [](Tree& t) { t.Make("A"); },
         [](Tree& t) { t.Rec("A", "a"); },
         "a:Awake a:OnEnable"},
        {"add on an inactive object",
         [](Tree& t) { t.Make("A")->SetActive(false); },
         [](Tree& t) { t.Rec("A", "a"); },
         ""},
        {"add under an inactive parent",
         [](Tree& t) {
             // C keeps its own active flag on; it is inactive through P alone.
             t.Make("P")->SetActive(false);
             t.Make("C", "P");
         },
         [](Tree& t) { t.Rec("C", "c"); },
         ""},
        {"becomes active: parent before child, components in order",
         [](Tree& t) {
             // P is switched off before any recorder is added, so all three are still waiting for
             // Awake when act runs. Each one then gets Awake and OnEnable as a pair before the
             // next one starts.
             t.Make("P")->SetActive(false);
             t.Make("C", "P");
             t.Rec("P", "p1");
             t.Rec("P", "p2");
             t.Rec("C", "c");
         },
         [](Tree& t) { t["P"].SetActive(true); },
         "p1:Awake p1:OnEnable p2:Awake p2:OnEnable c:Awake c:OnEnable"},
        {"becomes active again: no second Awake",
         [](Tree& t) {
             t.Make("A");
             t.Rec("A", "a");
             // Uses up the Awake and the first OnDisable during setup, leaving just OnEnable for
             // act.
             t["A"].SetActive(false);
         },
         [](Tree& t) { t["A"].SetActive(true); },
         "a:OnEnable"},
        {"becomes active: a disabled component is awoken, not enabled",
         [](Tree& t) {
             t.Make("A")->SetActive(false);
             t.Rec("A", "a")->SetEnabled(false);
         },
         [](Tree& t) { t["A"].SetActive(true); },
         "a:Awake"},
        {"becomes active: a child inactive by its own flag stays silent",
         [](Tree& t) {
             t.Make("P")->SetActive(false);
             t.Make("C", "P")->SetActive(false);
             t.Rec("P", "p");
             t.Rec("C", "c");
         },
         [](Tree& t) { t["P"].SetActive(true); },
         "p:Awake p:OnEnable"},
        {"leaves active: OnDisable parent before child, enabled ones only",
         [](Tree& t) {
             t.Make("P");
             t.Make("C", "P");
             t.Rec("P", "p1");
             // Disabled already, so p2 had its OnDisable in setup and must not get another one
             // when P goes inactive.
             t.Rec("P", "p2")->SetEnabled(false);
             t.Rec("C", "c");
         },
         [](Tree& t) { t["P"].SetActive(false); },
         "p1:OnDisable c:OnDisable"},
        {"SetActive(false) on a child already inside an inactive parent",
         [](Tree& t) {
             t.Make("P");
             t.Make("C", "P");
             t.Rec("C", "c");
             // C received its OnDisable here. Clearing its own flag in act changes nothing
             // further, because it was already inactive in the hierarchy.
             t["P"].SetActive(false);
         },
         [](Tree& t) { t["C"].SetActive(false); },
         ""},
        {"SetEnabled(false) then (true) while active",
         [](Tree& t) {
             t.Make("A");
             t.Rec("A", "a");
         },
         [](Tree& t) {
             t.rec("a").SetEnabled(false);
             // Repeating the current value is a no-op, so four calls yield two events.
             t.rec("a").SetEnabled(false);
             t.rec("a").SetEnabled(true);
             t.rec("a").SetEnabled(true);
         },
         "a:OnDisable a:OnEnable"},
        {"SetEnabled(true) while active on a never enabled component",
         [](Tree& t) {
             t.Make("A")->SetActive(false);
             t.Rec("A", "a")->SetEnabled(false);
             // Wakes the component while it is disabled, so its Awake belongs to setup and the
             // OnEnable in act is its first.
             t["A"].SetActive(true);
         },
         [](Tree& t) { t.rec("a").SetEnabled(true); },
         "a:OnEnable"},
        {"SetEnabled while inactive fires nothing",
         [](Tree& t) {
             t.Make("A");
             t.Rec("A", "a");
             t["A"].SetActive(false);
         },
         [](Tree& t) {
             // The flag does change three times, but the callbacks follow the combined state of
             // flag and hierarchy, and that stays off throughout.
             t.rec("a").SetEnabled(false);
             t.rec("a").SetEnabled(true);
             t.rec("a").SetEnabled(false);
         },
         ""},
        {"first frame: Start once, before the first Update",
         [](Tree& t) {
             t.Make("A");
             t.Rec("A", "a");
             t.Rec("A", "b");
         },
         [](Tree& t) {
             // Both Starts come before the first Update of either component: a and b are started
             // as a group, not one by one. The second frame has no Start left to run.
             t.world.Update();
             t.world.Update();
         },
         "a:Start b:Start a:Update b:Update a:Update b:Update"},
        {"each phase: Start before the first callback of any phase",
         [](Tree& t) {
             t.Make("A");
             t.Rec("A", "a");
         },
         [](Tree& t) {
             // Start belongs to whichever phase runs first, here FixedUpdate, and the later phases
             // do not repeat it.
             t.world.FixedUpdate();
             t.world.Update();
             t.world.LateUpdate();
         },
         "a:Start a:FixedUpdate a:Update a:LateUpdate"},
        {"frame phases skip disabled and inactive components",
         [](Tree& t) {
             t.Make("A");
             t.Make("B")->SetActive(false);
             // The two ways of being off are covered side by side: A is active with a disabled
             // component, and B is inactive with an enabled one.
             t.Rec("A", "a")->SetEnabled(false);
             t.Rec("B", "b");
         },
         [](Tree& t) {
             t.world.FixedUpdate();
             t.world.Update();
             t.world.LateUpdate();
         },
         ""},
        {"enabled after frames: Start comes then, and only once",
         [](Tree& t) {
             t.Make("A");
             t.Rec("A", "a")->SetEnabled(false);
             // A frame passes while the component is disabled, and it must not use up the Start,
             // which is still due in act.
             t.world.Update();
         },
         [](Tree& t) {
             t.rec("a").SetEnabled(true);
             t.world.Update();
             // Switching off and on again repeats OnDisable and OnEnable but not Start.
             t.rec("a").SetEnabled(false);
             t.rec("a").SetEnabled(true);
             t.world.Update();
         },
         "a:OnEnable a:Start a:Update a:OnDisable a:OnEnable a:Update"},
        {"Destroy: dead first, then OnDisable and OnDestroy, parent before child",
         [](Tree& t) {
             t.Make("P");
             t.Make("C", "P");
             t.Rec("P", "p1");
             // A second component on P shows the grouping: all of P's OnDisable calls come first,
             // then all its OnDestroy calls, and only then does the child get its own pair.
             t.Rec("P", "p2");
             t.Rec("C", "c");
         },
         [](Tree& t) { Destroy(t.objects.at("P")); },
         "p1:OnDisable p2:OnDisable p1:OnDestroy p2:OnDestroy c:OnDisable c:OnDestroy"},
        {"Destroy an inactive, awoken object: OnDestroy only",
         [](Tree& t) {
             t.Make("A");
             t.Rec("A", "a");
             // OnDisable has already fired here, so the later Destroy owes nothing but OnDestroy.
             t["A"].SetActive(false);
         },
         [](Tree& t) { Destroy(t.objects.at("A")); },
         "a:OnDestroy"},
        {"Destroy a never awoken object: nothing",
         [](Tree& t) {
             // Without an Awake there is no OnDestroy to match it.
             t.Make("A")->SetActive(false);
             t.Rec("A", "a");
         },
         [](Tree& t) { Destroy(t.objects.at("A")); },
         ""},
        {"Destroy a disabled component: OnDestroy only; twice: once",
         [](Tree& t) {
             t.Make("A");
             t.Rec("A", "a")->SetEnabled(false);
             t.Rec("A", "b");
         },
         [](Tree& t) {
             Destroy(t.recorders.at("a"));
             // A second Destroy on the same component is harmless and fires nothing. Component b
             // stays silent, since removing one component leaves its neighbours alone.
             Destroy(t.recorders.at("a"));
         },
         "a:OnDestroy"},
        {"DestroyImmediate runs the same callbacks",
         [](Tree& t) {
             t.Make("P");
             t.Make("C", "P");
             t.Rec("P", "p");
             t.Rec("C", "c");
         },
         [](Tree& t) { DestroyImmediate(t.objects.at("P")); },
         "p:OnDisable p:OnDestroy c:OnDisable c:OnDestroy"},
        {"a destroyed component is no longer updated",
         [](Tree& t) {
             t.Make("A");
             t.Rec("A", "a");
             t.Rec("A", "b");
             // Gets the Starts of both components out of the way, so the frame in act can show
             // only Updates.
             t.world.Update();
         },
         [](Tree& t) {
             Destroy(t.recorders.at("a"));
             t.world.Update();
         },
         "a:OnDisable a:OnDestroy b:Update"},
        {"SetParent into an inactive parent disables, back out enables",
         [](Tree& t) {
             t.Make("P")->SetActive(false);
             t.Make("A");
             t.Rec("A", "a");
         },
         [](Tree& t) {
             // Moving under an inactive parent counts as leaving the active state. The return to
             // the root then fires OnEnable without a second Awake.
             t["A"].transform().SetParent(&t["P"].transform());
             t["A"].transform().SetParent(nullptr);
         },
         "a:OnDisable a:OnEnable"},
        {"SetParent of a never awoken object under an active parent awakes it",
         [](Tree& t) {
             t.Make("P")->SetActive(false);
             t.Make("Q");
             // A sits under an inactive parent from the beginning, so its first Awake is still
             // outstanding when it moves to Q.
             t.Make("A", "P");
             t.Rec("A", "a");
         },
         [](Tree& t) { t["A"].transform().SetParent(&t["Q"].transform()); },
         "a:Awake a:OnEnable"},
    };
    for (const LifecycleRow& row : rows) {
        SCOPED_TRACE(row.row);
        Tree tree{*world, {}, {}};
        row.setup(tree);
        // Forgets the callbacks from setup, so that the comparison covers act alone.
        TakeEvents();
        row.act(tree);
        EXPECT_EQ(TakeEvents(), row.expected);
        // Clear the row's objects silently so the next row starts from an empty scene.
        for (auto& [name, go] : tree.objects)
            if (go) Destroy(go);
        // Destroy leaves the memory in place until the frame ends, so this releases it before the
        // next row. The TakeEvents after it discards the callbacks of the cleanup.
        world->EndOfFrame();
        TakeEvents();
    }
}

// The flags behind the table: each callback fires at most as it says, whatever the sequence.
TEST_F(LifecycleTable, FlagsFollowTheCallbacks) {
    auto a = Make("A");
    auto& r = Record(a);
    EXPECT_TRUE(r.awoken());
    // Waking does not start a component; that waits for the first frame phase.
    EXPECT_FALSE(r.started());
    EXPECT_TRUE(r.isActiveAndEnabled());
    world->Update();
    EXPECT_TRUE(r.started());
    a->SetActive(false);
    EXPECT_FALSE(r.isActiveAndEnabled());
    // The enabled flag is the component's own and does not follow the object's activity, whereas
    // isActiveAndEnabled combines the two.
    EXPECT_TRUE(r.enabled());
}

// A callback that changes activity while the table is being applied: the nested change wins and
// nothing fires twice or out of pairs.
TEST_F(LifecycleTable, CallbackThatDeactivatesDuringActivation) {
    auto p = Make("P");
    p->SetActive(false);
    auto c = Make("C", p);
    // The handler is installed while P is inactive, so it is in place before the first event.
    // Inside OnEnable it switches the object off again, in the middle of the outer
    // SetActive(true).
    Record(p, "p").onEvent = [p](Recorder&, std::string_view e) {
        if (e == "OnEnable") p->SetActive(false);
    };
    Record(c, "c");
    TakeEvents();
    p->SetActive(true);
    // P's OnDisable fires during the nested call, pairing with its OnEnable. The outer activation
    // then does not go on to C, which is why c never appears.
    EXPECT_EQ(TakeEvents(), "p:Awake p:OnEnable p:OnDisable");
    EXPECT_FALSE(p->activeSelf());
}

TEST_F(LifecycleTable, AwakeThatDestroysItsObjectStopsTheRest) {
    auto a = Make("A");
    a->SetActive(false);
    // The captured Ref does not keep the object alive; it turns empty when the object is
    // destroyed, as the check on a below shows.
    Record(a, "first").onEvent = [a](Recorder&, std::string_view e) {
        if (e == "Awake") Destroy(a);
    };
    Record(a, "second");
    TakeEvents();
    a->SetActive(true);
    EXPECT_FALSE(a);
    // The first recorder has no OnDisable because its OnEnable had not run yet. The second was
    // never awoken, so it gets neither Awake nor OnDestroy.
    EXPECT_EQ(TakeEvents(), "first:Awake first:OnDestroy");
}

}  // namespace
