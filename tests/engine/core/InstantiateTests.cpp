// Cloning a subtree with its components, field values and remapped references.
#include <memory>

#include "CoreFixture.h"
#include "support/LogCapture.h"

using namespace engine;
using core_test::Recorder;
using core_test::TakeEvents;

namespace {

// Checks what Instantiate carries over when it clones a subtree. Linker has a field for each kind
// of entry its Describe table uses; the tests fill those fields, clone the tree and compare the
// copy with the original. References to objects inside the cloned tree must point into the copy,
// while references to outside objects stay as they were. Linker::Awake and the Recorder components
// write to the shared event list, which shows when the copy wakes and that its references were
// ready by then. The remaining tests cover placement under a parent, inactive originals,
// unregistered components and destroyed objects.
struct FakeSprite {
    static constexpr std::string_view kAssetKind = "Sprite";
    int pixels = 0;
};

enum class Mode { Off, On, Auto };

class Linker : public Component {
public:
    static constexpr std::string_view kTypeName = "TestLinker";
    int count = 0;
    float speed = 0;
    std::string text;
    Color tint;
    Vector3 offset{0, 0, 0};
    Mode mode = Mode::Off;
    std::vector<int> numbers;
    std::shared_ptr<FakeSprite> sprite;
    // These four fields cover a reference to an object, to a component of the same type, to a
    // Transform, and a list of mixed components. All four go through the same inside-or-outside
    // decision when cloned.
    Ref<GameObject> target;
    Ref<Linker> peer;
    Ref<Transform> anchor;
    std::vector<Ref<Component>> many;
    int undescribed = 0;  // not in the table, so not copied
    // What Awake saw: whether the references were already remapped.
    bool awakeSawPeer = false;

    // This table decides what a clone receives. A field added to Linker but not listed here keeps
    // its default in the copy, as undescribed and awakeSawPeer do.
    static void Describe(Properties<Linker>& p) {
        p.Int("count", &Linker::count)
            .Float("speed", &Linker::speed)
            .String("text", &Linker::text)
            .Colour("tint", &Linker::tint)
            .Vec3("offset", &Linker::offset)
            .Enum("mode", &Linker::mode)
            .Data("numbers", &Linker::numbers)
            .Asset("sprite", &Linker::sprite)
            .Ref("target", &Linker::target)
            .Ref("peer", &Linker::peer)
            .Ref("anchor", &Linker::anchor)
            .RefList("many", &Linker::many);
    }

protected:
    void Awake() override {
        // True only if peer is set and lies in this object's own tree. In a clone whose peer still
        // pointed at the original leaf, the two roots would differ and this would be false.
        awakeSawPeer = peer && peer->gameObject().transform().IsChildOf(gameObject().transform().root());
        // The suffix differs from the Recorder's "Awake", so the two can be told apart when both
        // sit on one object.
        core_test::Events().push_back(gameObject().name() + ":LinkerAwake");
    }
};

// Not in the registry: a clone cannot make one.
class Unregistered : public Component {
public:
    static constexpr std::string_view kTypeName = "TestUnregistered";
};

class InstantiateTest : public core_test::WorldFixture {
protected:
    // Leaving Unregistered out is deliberate for the test that expects its clone to fail;
    // registering it here would break that test.
    void RegisterTestTypes(Registry& r) override { r.RegisterComponent<Linker>(); }
};

TEST_F(InstantiateTest, CopiesTreeValuesAndRemapsInternalReferences) {
    auto outside = Make("Outside");
    auto root = Make("Panel");
    auto body = Make("Body", root);
    auto icon = Make("Icon", body);
    root->transform().SetLocalPosition({1, 2, 3});
    root->transform().SetLocalEulerAngles({0, 90, 0});
    root->transform().SetLocalScale({2, 2, 2});
    icon->transform().SetLocalPosition({0, 5, 0});
    icon->SetLayer(LayerFromName("UI"));
    icon->SetTag("Icon");
    // Makes Icon inactive too, before leaf is added to it, so neither the original leaf nor its
    // copy wakes in this test.
    body->SetActive(false);

    auto sprite = std::make_shared<FakeSprite>();
    auto head = root->AddComponent<Linker>();
    auto leaf = icon->AddComponent<Linker>();
    auto disabled = root->AddComponent<Recorder>("rec");
    disabled->SetEnabled(false);
    head->count = 7;
    head->speed = 0.25f;
    head->text = "hello";
    head->tint = {0.1f, 0.2f, 0.3f, 0.4f};
    head->offset = {1, -1, 2};
    head->mode = Mode::Auto;
    head->numbers = {4, 5, 6};
    head->sprite = sprite;
    // Any value other than the default 0 would do; the copy must show 0, not this.
    head->undescribed = 99;
    head->target = icon;                       // inside: remapped
    head->peer = leaf;                         // inside: remapped
    head->anchor = Ref<Transform>(&outside->transform());  // outside: kept
    // Mixes inside and outside references in one list, so that each element has to be decided by
    // itself and keep its position.
    head->many = {Ref<Component>(leaf), Ref<Component>(&outside->transform()), Ref<Component>(&body->transform())};
    // Together with head->peer this forms a cycle, so no order of copying the components could
    // fill both references in a single pass. The copies must exist before the references are
    // remapped.
    leaf->peer = head;
    leaf->target = root;

    // Drops the callbacks caused by building the original, so the later comparison sees those of
    // the copy alone.
    TakeEvents();
    auto copy = Instantiate(*root);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, root);
    EXPECT_EQ(copy->name(), "Panel");
    EXPECT_EQ(copy->scene(), scene);
    // With no parent argument the copy becomes a root object.
    EXPECT_EQ(copy->transform().parent(), nullptr);

    Transform* copyBody = copy->transform().Find("Body");
    Transform* copyIcon = copy->transform().Find("Body/Icon");
    ASSERT_TRUE(copyBody && copyIcon);
    // The activeSelf flag is copied object by object: Body's copy is off, while Icon's copy keeps
    // its own flag on and is inactive only through Body.
    EXPECT_FALSE(copyBody->gameObject().activeSelf());
    EXPECT_TRUE(copyIcon->gameObject().activeSelf());
    EXPECT_EQ(copyIcon->gameObject().layer(), 5);
    EXPECT_EQ(copyIcon->gameObject().tag(), "Icon");
    EXPECT_EQ(copy->transform().localPosition(), root->transform().localPosition());
    EXPECT_EQ(copy->transform().localRotation(), root->transform().localRotation());
    EXPECT_EQ(copy->transform().localScale(), root->transform().localScale());
    EXPECT_EQ(copyIcon->localPosition(), Vector3(0, 5, 0));

    auto h = copy->GetComponent<Linker>();
    auto l = copyIcon->gameObject().GetComponent<Linker>();
    ASSERT_TRUE(h && l);
    EXPECT_EQ(h->count, 7);
    EXPECT_EQ(h->speed, 0.25f);
    EXPECT_EQ(h->text, "hello");
    EXPECT_EQ(h->tint, head->tint);
    EXPECT_EQ(h->offset, head->offset);
    EXPECT_EQ(h->mode, Mode::Auto);
    EXPECT_EQ(h->numbers, head->numbers);
    EXPECT_EQ(h->sprite, sprite);  // assets are shared, not copied
    EXPECT_EQ(h->undescribed, 0);

    EXPECT_EQ(h->target.get(), &copyIcon->gameObject());
    EXPECT_EQ(h->peer, l);
    EXPECT_EQ(h->anchor.get(), &outside->transform());
    ASSERT_EQ(h->many.size(), 3u);
    // Slots 0 and 2 were remapped to the copy's Linker and Body, and slot 1 still names the
    // outside Transform.
    EXPECT_EQ(h->many[0].get(), l.get());
    EXPECT_EQ(h->many[1].get(), &outside->transform());
    EXPECT_EQ(h->many[2].get(), copyBody);
    EXPECT_EQ(l->peer, h);
    EXPECT_EQ(l->target, copy);
    // The original is untouched.
    EXPECT_EQ(head->peer, leaf);
    EXPECT_EQ(head->target, icon);

    auto rec = copy->GetComponent<Recorder>();
    ASSERT_TRUE(rec);
    EXPECT_FALSE(rec->enabled());
    EXPECT_EQ(rec->label, "");  // a constructor argument is not a described field
    // Only the active part of the copy was awoken, after every reference was in place; the
    // disabled recorder was awoken but not enabled.
    EXPECT_TRUE(h->awoken());
    // The original's flag is false, because head woke in AddComponent before it had a peer. The
    // true value therefore comes from the copy's own Awake.
    EXPECT_TRUE(h->awakeSawPeer);
    EXPECT_FALSE(l->awoken());
    // Linker was added before Recorder, and the copy wakes them in that order. The recorder
    // reports as "Panel" because its label was not copied, and leaf's copy is silent under the
    // inactive Body.
    EXPECT_EQ(TakeEvents(), "Panel:LinkerAwake Panel:Awake");
    EXPECT_TRUE(rec->awoken());
}

TEST_F(InstantiateTest, UnderAParentKeepsTheLocalPose) {
    auto original = Make("Item");
    original->transform().SetLocalPosition({1, 0, 0});
    auto parent = Make("List");
    parent->transform().SetLocalPosition({0, 10, 0});
    auto a = Instantiate(*original, &parent->transform());
    auto b = Instantiate(*original, &parent->transform());
    EXPECT_EQ(a->transform().parent(), &parent->transform());
    // Each clone is appended after the existing children, so the second one gets index 1.
    EXPECT_EQ(b->transform().GetSiblingIndex(), 1);
    // The local position (1, 0, 0) is kept and the parent's (0, 10, 0) is added on top, giving (1,
    // 10, 0). Keeping the world position instead would have left it at (1, 0, 0).
    EXPECT_EQ(a->transform().position(), Vector3(1, 10, 0));
}

TEST_F(InstantiateTest, CopyOfAnInactiveOriginalStaysSilentUntilActivated) {
    auto original = Make("Off");
    original->SetActive(false);
    Record(original);
    auto copy = Instantiate(*original);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(TakeEvents(), "");
    copy->SetActive(true);
    // Original and copy share the name "Off", so a single Awake and OnEnable pair shows that just
    // one of them woke.
    EXPECT_EQ(TakeEvents(), "Off:Awake Off:OnEnable");
}

TEST_F(InstantiateTest, UnregisteredComponentIsSkippedWithAnError) {
    auto original = Make("Mixed");
    // Adding by type works without registration; it is the cloning step that needs the registry.
    original->AddComponent<Unregistered>();
    original->AddComponent<Linker>()->count = 3;
    Ref<GameObject> copy;
    {
        testing_support::ExpectLog log(LogLevel::Error, "TestUnregistered on \"Mixed\" is not a registered component");
        // The failure is limited to the one component: the clone is still returned, and the Linker
        // added after the unregistered one is copied with its value.
        copy = Instantiate(*original);
    }
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetComponent<Unregistered>(), nullptr);
    EXPECT_EQ(copy->GetComponent<Linker>()->count, 3);
}

TEST_F(InstantiateTest, DestroyedPartsAreNotCopied) {
    auto original = Make("Root");
    auto gone = Make("Gone", original);
    Make("Kept", original);
    auto linker = original->AddComponent<Linker>();
    linker->target = gone;
    Destroy(gone);
    auto copy = Instantiate(*original);
    EXPECT_EQ(copy->transform().childCount(), 1);
    // The reference to the destroyed child comes out empty instead of pointing at a dead object.
    EXPECT_FALSE(copy->GetComponent<Linker>()->target);

    // The raw pointer is needed because original turns empty once the object is destroyed, so it
    // could no longer be dereferenced to make the call below.
    GameObject* dead = original.get();  // its memory lasts until the end of the frame
    Destroy(original);
    testing_support::ExpectLog log(LogLevel::Error, "[Instantiate]");
    // Cloning a destroyed object is refused with an error and an empty result.
    EXPECT_FALSE(Instantiate(*dead));
}

}  // namespace
