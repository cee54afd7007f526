// Objects: names, activity, layers, tags, components by type; the world's scenes and lookup.
#include "CoreFixture.h"
#include "engine/core/ComponentAccess.h"
#include "support/LogCapture.h"

using namespace engine;
using core_test::Recorder;
using core_test::TakeEvents;

namespace {

// Checks GameObject and World by building small hierarchies in the fixture's world and reading
// back names, scenes, flags, components and lookups. The marker types carry an id, so the outcome
// of a component search can be compared as a short string of digits, while BoxTransform stands in
// for a Transform with extra data. Where callbacks matter, Recorder components write to a shared
// event list and TakeEvents reads and empties it, so a test calls it once before the step it wants
// to observe. The last test builds its own World, because it must see that World destroyed.
class Marker : public Component {
public:
    static constexpr std::string_view kTypeName = "TestMarker";
    int id = 0;
};
// Adds no data of its own. It exists so that a search for Marker has a derived type to find, while
// a search for SubMarker must pass over plain Markers.
class SubMarker : public Marker {
public:
    static constexpr std::string_view kTypeName = "TestSubMarker";
};

// A specialised Transform, as the UI's rectangles are.
class BoxTransform : public Transform {
public:
    static constexpr std::string_view kTypeName = "TestBoxTransform";
    Vector2 size{0, 0};
    // Instantiate copies the fields listed here, so leaving size out would make the cloned box
    // come back with {0, 0} instead of {4, 5}.
    static void Describe(Properties<BoxTransform>& p) { p.Vec2("size", &BoxTransform::size); }
};

class GameObjectTest : public core_test::WorldFixture {
protected:
    // BoxTransform has to be registered because one test clones it, and cloning skips a component
    // type that the registry does not know.
    void RegisterTestTypes(Registry& r) override {
        r.RegisterComponent<Marker>();
        r.RegisterComponent<SubMarker>();
        r.RegisterComponent<BoxTransform>();
    }
    // The id is set after AddComponent returns, so anything that ran during the add saw the
    // default 0.
    Ref<Marker> Mark(Ref<GameObject> go, int id) {
        auto m = go->AddComponent<Marker>();
        m->id = id;
        return m;
    }
    // Joins the ids with no separator, in list order: markers 2 and 3 give "23". Keep test ids to
    // one digit, or 12 followed by 3 would read the same as 1 followed by 23.
    static std::string Ids(const std::vector<Ref<Marker>>& list) {
        std::string s;
        for (auto& m : list) s += std::to_string(m->id);
        return s;
    }
};

TEST_F(GameObjectTest, CreateGoesToTheActiveSceneOrTheParent) {
    auto a = Make("A");
    EXPECT_EQ(a->name(), "A");
    EXPECT_EQ(a->scene(), scene);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_TRUE(a->activeInHierarchy());
    EXPECT_EQ(a->tag(), "Untagged");
    EXPECT_EQ(a->layer(), 0);
    // A new object already holds one component, its Transform. The next line shows that the typed
    // lookup and transform() reach the same instance.
    ASSERT_EQ(a->components().size(), 1u);
    EXPECT_EQ(a->GetComponent<Transform>().get(), &a->transform());
    EXPECT_EQ(a->transform().TypeName(), "Transform");

    const SceneId other = world->CreateScene("Other");
    EXPECT_EQ(world->activeScene(), scene);  // only the first scene becomes active by itself
    world->SetActiveScene(other);
    auto b = Make("B");
    // Made while "Other" is the active scene, yet C lands in A's scene: a given parent outranks
    // the active scene.
    auto c = Make("C", a);
    EXPECT_EQ(b->scene(), other);
    EXPECT_EQ(c->scene(), scene);  // a child is in its root's scene
    // Reparenting across scenes carries the object along, so C leaves the first scene for B's.
    c->transform().SetParent(&b->transform());
    EXPECT_EQ(c->scene(), other);
}

TEST_F(GameObjectTest, ActiveSelfAndInHierarchy) {
    auto p = Make("P");
    auto c = Make("C", p);
    auto g = Make("G", c);
    p->SetActive(false);
    EXPECT_FALSE(g->activeInHierarchy());
    EXPECT_TRUE(g->activeSelf());
    // C's own flag changes while P already hides it, so the effect shows up only once P is active
    // again: G then stays inactive because of C.
    c->SetActive(false);
    p->SetActive(true);
    EXPECT_TRUE(p->activeInHierarchy());
    EXPECT_FALSE(g->activeInHierarchy());
    c->SetActive(true);
    EXPECT_TRUE(g->activeInHierarchy());
}

TEST_F(GameObjectTest, LayersByNameAndTags) {
    // The indices have gaps at 3, 6 and 7. Index 3 is used below as a layer that has no name.
    const std::pair<const char*, int> layers[] = {{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2},
                                                  {"Water", 4},   {"UI", 5},            {"Wood", 8},
                                                  {"Outline", 9}, {"Show", 10},         {"Hide", 11}};
    for (auto& [name, index] : layers) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LayerFromName(name), index);
        EXPECT_EQ(LayerName(index), name);
    }
    // Layer names are case-sensitive, and an unknown name gives -1, which is not a usable index;
    // check for it before building a mask.
    EXPECT_EQ(LayerFromName("wood"), -1);
    EXPECT_EQ(LayerName(3), "");
    // A mask is the layer's bit and not its index: layer 11 becomes 1 << 11, which is 2048.
    EXPECT_EQ(LayerMask(LayerFromName("Hide")), 1 << 11);

    auto a = Make("A");
    a->SetLayer(LayerFromName("Wood"));
    a->SetTag("Player");
    EXPECT_EQ(a->layer(), 8);
    EXPECT_TRUE(a->CompareTag("Player"));
    EXPECT_FALSE(a->CompareTag("player"));
}

TEST_F(GameObjectTest, ComponentsByTypeInOrder) {
    auto a = Make("A");
    Mark(a, 1);
    auto sub = a->AddComponent<SubMarker>();
    sub->id = 2;
    Mark(a, 3);
    EXPECT_EQ(a->GetComponent<Marker>()->id, 1);
    EXPECT_EQ(a->GetComponent<SubMarker>()->id, 2);  // by dynamic type: a base does not match
    // Asking for the base type also returns derived components, in the order they were added, so
    // the SubMarker sits between the two Markers.
    EXPECT_EQ(Ids(a->GetComponents<Marker>()), "123");
    EXPECT_EQ(a->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(sub->TypeName(), "TestSubMarker");

    // Destroy takes effect for lookups at once, without waiting for EndOfFrame. The SubMarker with
    // id 2 is then the first match.
    Destroy(a->GetComponent<Marker>());
    EXPECT_EQ(a->GetComponent<Marker>()->id, 2);
    EXPECT_EQ(Ids(a->GetComponents<Marker>()), "23");
}

TEST_F(GameObjectTest, AddComponentByNameAndRefusals) {
    auto a = Make("A");
    // RegisterTestTypes above does not add TestRecorder, yet the registry knows the name. As A is
    // active, both callbacks fire inside the call, and a recorder without a label reports under
    // its object's name.
    auto byName = a->AddComponent("TestRecorder");
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->TypeName(), "TestRecorder");
    EXPECT_EQ(TakeEvents(), "A:Awake A:OnEnable");
    {
        testing_support::ExpectLog log(LogLevel::Error, "no component type \"Nope\"");
        EXPECT_FALSE(a->AddComponent("Nope"));
    }
    {
        testing_support::ExpectLog log(LogLevel::Error, "already has a Transform");
        EXPECT_FALSE(a->AddComponent<Transform>());
    }
    // The two refused adds left nothing behind: the list holds the Transform and the recorder.
    EXPECT_EQ(a->components().size(), 2u);
}

TEST_F(GameObjectTest, GetComponentInChildrenWithAndWithoutInactive) {
    auto root = Make("Root");
    auto a = Make("A", root);
    auto a1 = Make("A1", a);
    auto b = Make("B", root);
    auto b1 = Make("B1", b);
    Mark(a1, 1);
    Mark(b, 2);
    Mark(b1, 3);
    a->SetActive(false);

    // A is off, which hides A1 below it, so the default search reaches B first. With true the walk
    // goes depth first in sibling order and meets A1's marker before B's.
    EXPECT_EQ(root->GetComponentInChildren<Marker>()->id, 2);
    EXPECT_EQ(root->GetComponentInChildren<Marker>(true)->id, 1);
    EXPECT_EQ(Ids(root->GetComponentsInChildren<Marker>()), "23");
    EXPECT_EQ(Ids(root->GetComponentsInChildren<Marker>(true)), "123");
    // The object asked is always searched, even when inactive.
    EXPECT_EQ(a1->GetComponentInChildren<Marker>()->id, 1);
    // Self comes before children.
    Mark(root, 0);
    // Root's marker was added last but is found first, since position in the tree decides the
    // order and not the time of adding.
    EXPECT_EQ(root->GetComponentInChildren<Marker>()->id, 0);

    // Up the chain: self first; inactive ancestors only when asked.
    EXPECT_EQ(b1->GetComponentInParent<Marker>()->id, 3);
    // The upward search differs from the downward one here: an inactive starting object is skipped
    // too, so A1's own marker 1 is passed over in favour of Root's 0.
    EXPECT_EQ(a1->GetComponentInParent<Marker>()->id, 0);  // A1 and A are inactive; Root is not
    EXPECT_EQ(a1->GetComponentInParent<Marker>(true)->id, 1);
    Destroy(b1->GetComponent<Marker>());
    EXPECT_EQ(b1->GetComponentInParent<Marker>()->id, 2);

    // Destroyed objects are gone from the search at once.
    Destroy(b);
    // B went together with B1 below it, which leaves Root's 0 and the inactive A1's 1.
    EXPECT_EQ(Ids(root->GetComponentsInChildren<Marker>(true)), "01");
}

TEST_F(GameObjectTest, WorldFindByNameAndPathSeesActiveOnly) {
    auto ui = Make("UI");
    auto top = Make("Top", ui);
    auto back = Make("btn_back", top);
    auto hidden = Make("Hidden", ui);
    hidden->SetActive(false);
    Make("Inside", hidden);

    // A name without a slash matches at any depth, whereas a name with slashes is walked from a
    // root object. A leading slash is accepted and changes nothing.
    EXPECT_EQ(world->Find("btn_back"), back);
    EXPECT_EQ(world->Find("UI/Top/btn_back"), back);
    EXPECT_EQ(world->Find("/UI/Top"), top);
    EXPECT_EQ(world->Find("UI"), ui);
    EXPECT_EQ(world->Find("Top/btn_back"), nullptr);  // a path starts at a root
    EXPECT_EQ(world->Find("Hidden"), nullptr);
    EXPECT_EQ(world->Find("Inside"), nullptr);
    // Spelling out the full path does not get past an inactive object on the way.
    EXPECT_EQ(world->Find("UI/Hidden/Inside"), nullptr);
    EXPECT_EQ(world->Find("Nothing"), nullptr);
}

TEST_F(GameObjectTest, ScenesAndPersistentObjects) {
    auto keep = Make("Keep");
    Record(keep);
    auto drop = Make("Drop");
    Record(drop);
    auto child = Make("Child", keep);
    // Moves the whole subtree, so Child changes scene along with Keep.
    DontDestroyOnLoad(*keep);
    EXPECT_EQ(keep->scene(), world->persistentScene());
    EXPECT_EQ(child->scene(), world->persistentScene());
    {
        // A non-root object is refused with a warning and stays under its parent, as the parent
        // check after this block confirms.
        testing_support::ExpectLog log(LogLevel::Warning, "[DontDestroyOnLoad]");
        DontDestroyOnLoad(*child);
    }
    EXPECT_EQ(child->transform().parent(), &keep->transform());

    const SceneId next = world->CreateScene("Next");
    // The persistent scene is not part of this list, although it holds Keep and Child by now.
    EXPECT_EQ(world->Scenes(), (std::vector<SceneId>{scene, next}));
    EXPECT_EQ(world->SceneName(next), "Next");
    TakeEvents();
    world->DestroyScene(scene);
    // Keep has a recorder as well but reports nothing, because it left this scene before the scene
    // was destroyed.
    EXPECT_EQ(TakeEvents(), "Drop:OnDisable Drop:OnDestroy");
    EXPECT_FALSE(drop);
    EXPECT_TRUE(keep);
    EXPECT_FALSE(world->HasScene(scene));
    // Destroying the active scene hands the role to the remaining one.
    EXPECT_EQ(world->activeScene(), next);
    EXPECT_EQ(world->Scenes(), (std::vector<SceneId>{next}));
    EXPECT_EQ(world->RootObjects(world->persistentScene()), (std::vector<Ref<GameObject>>{keep}));
    EXPECT_EQ(world->Find("Keep"), keep);
    // Counts Keep and Child. Drop is no longer counted, even though no frame has ended since its
    // scene was destroyed.
    EXPECT_EQ(world->objectCount(), 2u);

    // The count of 2 covers both calls below: the persistent scene can neither become active nor
    // be destroyed.
    testing_support::ExpectLog log(LogLevel::Error, "[World.", 2);
    world->SetActiveScene(world->persistentScene());
    world->DestroyScene(world->persistentScene());
    EXPECT_EQ(world->activeScene(), next);
}

TEST_F(GameObjectTest, SpecialisedTransformTakesThePlainOnesPlace) {
    auto p = Make("P");
    auto go = Make("Box", p);
    auto child = Make("Child", go);
    go->transform().SetLocalPosition({1, 2, 3});
    // Watches the original Transform. It must turn empty once the replacement takes over, so
    // references to the old Transform do not survive AddComponent<BoxTransform>.
    Ref<Transform> plain(&go->transform());
    // Adding a specialised Transform replaces the plain one instead of adding a second. The local
    // position, the parent and the children carry over, and the child's parent pointer is
    // redirected to the new instance.
    auto box = go->AddComponent<BoxTransform>();
    ASSERT_TRUE(box);
    box->size = {4, 5};
    EXPECT_FALSE(plain);
    EXPECT_EQ(&go->transform(), box.get());
    EXPECT_EQ(go->GetComponent<Transform>(), box);
    EXPECT_EQ(box->localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(box->parent(), &p->transform());
    EXPECT_EQ(child->transform().parent(), box.get());
    EXPECT_EQ(p->transform().Find("Box/Child"), &child->transform());
    {
        testing_support::ExpectLog log(LogLevel::Error, "already has a Transform");
        // The swap works from a plain Transform only; once the object has a BoxTransform, another
        // one is refused.
        EXPECT_FALSE(go->AddComponent<BoxTransform>());
    }
    auto copy = Instantiate(*go);
    // The cast succeeds only if the clone was given a real BoxTransform and not a plain Transform
    // with the same pose.
    auto copyBox = RefCast<BoxTransform>(Ref<Transform>(&copy->transform()));
    ASSERT_TRUE(copyBox);
    EXPECT_EQ(copyBox->size, Vector2(4, 5));
    EXPECT_EQ(copyBox->localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(copyBox->childCount(), 1);
    world->EndOfFrame();  // the replaced Transform is freed with no harm to its successor
    EXPECT_EQ(child->transform().parent(), box.get());
}

TEST_F(GameObjectTest, DetachedTreeIsSilentUntilAttached) {
    auto parent = Make("Parent");
    auto tree = ComponentAccess::NewDetached("Tree", *world);
    auto leaf = GameObject::Create("Leaf", &tree->transform());
    tree->AddComponent<Recorder>("tree");
    leaf->AddComponent<Recorder>("leaf")->SetEnabled(false);
    // Nobody switched the tree off; being detached is enough to make it inactive. It also has no
    // scene, reported as 0, and Find cannot see it.
    EXPECT_FALSE(tree->activeInHierarchy());
    EXPECT_EQ(tree->scene(), 0);
    EXPECT_EQ(world->Find("Tree"), nullptr);
    EXPECT_EQ(TakeEvents(), "");
    // The tree variable is moved from here, so use the returned reference afterwards.
    auto attached = ComponentAccess::Attach(std::move(tree), &parent->transform());
    // Attaching under an active parent wakes the tree from the top down. The leaf's recorder is
    // disabled, so it gets Awake without OnEnable.
    EXPECT_EQ(TakeEvents(), "tree:Awake tree:OnEnable leaf:Awake");
    EXPECT_EQ(world->Find("Parent/Tree/Leaf"), leaf);
    EXPECT_EQ(attached->scene(), scene);
}

TEST(WorldLifetime, DestructorRunsEveryCallbackAndFreesEverything) {
    // The current Registry and World are process-wide, so they are saved here and put back at the
    // end for the tests that follow.
    Registry* previous = Registry::Current();
    World* previousWorld = World::Current();
    // Declared outside the block because the recorders write to these flags as they are freed,
    // which happens while the World is being destroyed.
    bool freedScene = false, freedPersistent = false, freedChild = false;
    {
        World w;
        World::SetCurrent(&w);
        w.CreateScene("S");
        auto a = GameObject::Create("A");
        a->AddComponent<Recorder>()->freed = &freedScene;
        GameObject::Create("A1", &a->transform())->AddComponent<Recorder>()->freed = &freedChild;
        auto p = GameObject::Create("P");
        p->AddComponent<Recorder>()->freed = &freedPersistent;
        DontDestroyOnLoad(*p);
        TakeEvents();
    }
    EXPECT_EQ(World::Current(), nullptr);
    // Objects in the persistent scene go first, then the ordinary scene, parent before child. The
    // event list lives outside the World, so it can still be read here.
    EXPECT_EQ(TakeEvents(), "P:OnDisable P:OnDestroy A:OnDisable A:OnDestroy A1:OnDisable A1:OnDestroy");
    EXPECT_TRUE(freedScene);
    EXPECT_TRUE(freedChild);
    EXPECT_TRUE(freedPersistent);
    World::SetCurrent(previousWorld);
    Registry::SetCurrent(previous);
}

}  // namespace
