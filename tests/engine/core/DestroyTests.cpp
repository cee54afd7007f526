// Deferred destruction and changes made while the world is iterating.
#include "CoreFixture.h"
#include "support/LogCapture.h"

using namespace engine;
using core_test::Recorder;
using core_test::TakeEvents;

namespace {

class DestroyTest : public core_test::WorldFixture {};

TEST_F(DestroyTest, RefsReadDeadAtOnceAndMemoryGoesAtEndOfFrame) {
    auto root = Make("Root");
    auto child = Make("Child", root);
    // Each Recorder's destructor writes through its pointer, so EndOfFrame has to free them while
    // these locals are still in scope.
    bool rootFreed = false, childFreed = false;
    Ref<Recorder> rootRec(&Record(root));
    Ref<Recorder> childRec(&Record(child));
    rootRec->freed = &rootFreed;
    childRec->freed = &childFreed;
    Ref<Transform> childT(&child->transform());

    // One call on the root takes the child, both recorders and the child's Transform with it: each
    // Ref tests false at once, although the memory is still held.
    Destroy(root);
    EXPECT_FALSE(root);
    EXPECT_FALSE(child);
    EXPECT_FALSE(rootRec);
    EXPECT_FALSE(childT);
    EXPECT_TRUE(world->RootObjects(scene).empty());
    EXPECT_EQ(world->objectCount(), 0u);
    EXPECT_EQ(world->Find("Root"), nullptr);

    // Neither phase may free anything; only EndOfFrame does, so code later in the frame can still
    // hold raw pointers.
    world->Update();
    world->LateUpdate();
    EXPECT_FALSE(rootFreed);
    EXPECT_FALSE(childFreed);
    world->EndOfFrame();
    EXPECT_TRUE(rootFreed);
    EXPECT_TRUE(childFreed);
}

TEST_F(DestroyTest, DestroyedChildStaysListedUntilEndOfFrame) {
    auto root = Make("Root");
    auto a = Make("A", root);
    auto b = Make("B", root);
    Destroy(a);
    // The count still includes the dead A, while a lookup by name already passes over it. Code
    // that loops up to childCount in the same frame must expect such entries.
    EXPECT_EQ(root->transform().childCount(), 2);
    EXPECT_EQ(root->transform().Find("A"), nullptr);
    world->EndOfFrame();
    ASSERT_EQ(root->transform().childCount(), 1);
    EXPECT_EQ(&root->transform().GetChild(0)->gameObject(), b.get());
}

TEST_F(DestroyTest, DestroyImmediateDetachesNowAndFreesAtEndOfFrame) {
    auto root = Make("Root");
    auto a = Make("A", root);
    bool freed = false;
    Record(a).freed = &freed;
    DestroyImmediate(a);
    EXPECT_FALSE(a);
    // Unlike after Destroy, the parent's child list shrinks straight away; only the freeing waits.
    EXPECT_EQ(root->transform().childCount(), 0);
    EXPECT_FALSE(freed);
    world->EndOfFrame();
    EXPECT_TRUE(freed);
}

TEST_F(DestroyTest, DestroyingAComponentKeepsTheObject) {
    auto a = Make("A");
    bool freed = false;
    auto& r = Record(a);
    r.freed = &freed;
    Ref<Recorder> ref(&r);
    Destroy(ref);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(a);
    EXPECT_EQ(a->GetComponent<Recorder>(), nullptr);
    EXPECT_FALSE(freed);
    world->EndOfFrame();
    EXPECT_TRUE(freed);
    // The one left is the Transform, which cannot be removed from its object.
    EXPECT_EQ(a->components().size(), 1u);
}

TEST_F(DestroyTest, TransformCannotBeDestroyed) {
    auto a = Make("A");
    testing_support::ExpectLog log(LogLevel::Error, "[Destroy] the Transform");
    Destroy(&a->transform());
    EXPECT_TRUE(a);
}

TEST_F(DestroyTest, ComponentDestroysItsOwnObjectFromUpdate) {
    auto a = Make("A");
    bool freed = false;
    auto& r = Record(a);
    r.freed = &freed;
    // Destroy calls OnDisable and OnDestroy before it returns, and both re-enter this hook. The
    // test for "Update" stops them from destroying again.
    r.onEvent = [](Recorder& self, std::string_view e) {
        if (e != "Update") return;
        Destroy(&self.gameObject());
        // Still our memory: the callback is on the stack.
        self.label = "after";
        core_test::Events().push_back(self.gameObject().name() + ":still readable");
    };
    TakeEvents();
    world->Update();
    EXPECT_EQ(TakeEvents(), "A:Start A:Update A:OnDisable A:OnDestroy A:still readable");
    EXPECT_FALSE(freed);
    // A recorder still being dispatched would show up here as "after:LateUpdate".
    world->LateUpdate();
    EXPECT_EQ(TakeEvents(), "");
    world->EndOfFrame();
    EXPECT_TRUE(freed);
}

TEST_F(DestroyTest, DestroyingAnotherDuringUpdateSkipsIt) {
    auto a = Make("A");
    auto b = Make("B");
    auto& ra = Record(a);
    Record(b);
    // Gets Start out of the way, so that the next frame's events hold only what the hook causes.
    world->Update();
    ra.onEvent = [b](Recorder&, std::string_view e) {
        if (e == "Update") Destroy(b);
    };
    TakeEvents();
    world->Update();
    EXPECT_EQ(TakeEvents(), "A:Update B:OnDisable B:OnDestroy");
    world->EndOfFrame();
    // The hook runs again and passes its now dead Ref to Destroy, which adds no event.
    world->Update();
    EXPECT_EQ(TakeEvents(), "A:Update");
}

TEST_F(DestroyTest, DisablingOrDeactivatingAnotherDuringUpdateSkipsIt) {
    auto a = Make("A");
    auto b = Make("B");
    auto c = Make("C");
    auto& ra = Record(a);
    auto& rb = Record(b);
    Record(c);
    world->Update();
    // B loses its component's enabled flag and C its whole object's active state. Both come after
    // A in the update order, so each gets OnDisable but no Update in this pass, and no OnDestroy
    // since they live on.
    ra.onEvent = [&rb, c](Recorder&, std::string_view e) {
        if (e != "Update") return;
        rb.SetEnabled(false);
        c->SetActive(false);
    };
    TakeEvents();
    world->Update();
    EXPECT_EQ(TakeEvents(), "A:Update B:OnDisable C:OnDisable");
}

TEST_F(DestroyTest, DestroyingAnAlreadyUpdatedOneDuringUpdate) {
    auto a = Make("A");
    auto b = Make("B");
    Record(a);
    auto& rb = Record(b);
    world->Update();
    // The hook sits on B, so A has had its turn when it is detached in the middle of the pass. B
    // must still be updated exactly once, whatever happens to the entry before it.
    rb.onEvent = [a](Recorder&, std::string_view e) {
        if (e == "Update") DestroyImmediate(a);
    };
    TakeEvents();
    world->Update();
    EXPECT_EQ(TakeEvents(), "A:Update B:Update A:OnDisable A:OnDestroy");
    world->EndOfFrame();
    EXPECT_EQ(world->RootObjects(scene).size(), 1u);
}

TEST_F(DestroyTest, ObjectsAndComponentsAddedDuringUpdateWaitForTheirPhase) {
    auto a = Make("A");
    auto& ra = Record(a);
    world->Update();
    Ref<GameObject> made;
    ra.onEvent = [&](Recorder& self, std::string_view e) {
        // Without the check on made, every later Update would create another object and another
        // component.
        if (e != "Update" || made) return;
        made = GameObject::Create("New");
        made->AddComponent<Recorder>();
        self.gameObject().AddComponent<Recorder>("added");
    };
    TakeEvents();
    world->Update();
    // Awake and OnEnable run inside AddComponent, but neither newcomer gets Start or Update in the
    // pass that created it.
    EXPECT_EQ(TakeEvents(), "A:Update New:Awake New:OnEnable added:Awake added:OnEnable");
    world->LateUpdate();
    // Both Starts come before the first LateUpdate. The order is not that of creation: New's
    // recorder awoke first, yet "added", which sits on the older object A, goes ahead of it.
    EXPECT_EQ(TakeEvents(), "added:Start New:Start A:LateUpdate added:LateUpdate New:LateUpdate");
    world->Update();
    EXPECT_EQ(TakeEvents(), "A:Update added:Update New:Update");
}

}  // namespace
