// Templates: building a tree from a bundle, property values, object and asset references, the
// lifecycle order, content mistakes, the extra-key hook and the content check.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "AssetsFixture.h"
#include "engine/assets/AssetRef.h"
#include "engine/assets/Template.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Math.h"
#include "engine/core/ScopedCurrent.h"
#include "support/LogCapture.h"

using namespace engine;
using assets_test::AssetsFixture;
using assets_test::TakeEvents;
using assets_test::TestLabel;
using assets_test::TestPanel;
using assets_test::TestRecorder;
using testing_support::ExpectLog;

namespace {

// Holds one reference of each sort, to be pointed around a fixed tree.
class TestProbe : public Component {
public:
    static constexpr std::string_view kTypeName = "TestProbe";
    // All four refs start empty, so a reference that fails to resolve can be seen afterwards as a
    // null pointer.
    Ref<GameObject> go;
    Ref<Transform> t;
    Ref<TestLabel> label;
    Ref<Object> any;
    // These keys are the names under "props" in the JSON. The reference cases below pick a field
    // by the same strings, so renaming a key here turns their entry into an unknown property.
    static void Describe(Properties<TestProbe>& p) {
        p.Ref("go", &TestProbe::go).Ref("t", &TestProbe::t).Ref("label", &TestProbe::label).Ref("any", &TestProbe::any);
    }
};

class TemplateTest : public AssetsFixture {
protected:
    // A type missing from the registry is skipped with an error line when a template names it, so
    // the probe has to be registered before the reference cases can find it on Item.
    void RegisterTestTypes(Registry& r) override { r.RegisterComponent<TestProbe>(); }

    // FromJson returns null when the root is not a JSON object. The tests use the result without
    // checking it, so the text passed here must describe one object. With the default empty
    // lookup, asset references are resolved through whichever bundle manager is current at
    // Instantiate.
    std::shared_ptr<Template> FromText(const std::string& text, AssetLookup lookup = {}) {
        return Template::FromJson(Json::parse(text), "test:inline", std::move(lookup));
    }
};

TEST_F(TemplateTest, InstantiatesByNameWithValuesReferencesAndAssets) {
    Ref<GameObject> root = bundles->Instantiate("test/ui", "Panel");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), "Panel");
    EXPECT_EQ(root->scene(), scene);
    EXPECT_EQ(root->layer(), LayerFromName("UI"));
    EXPECT_EQ(root->tag(), "Dialog");
    EXPECT_TRUE(root->activeInHierarchy());
    const Transform& t = root->transform();
    EXPECT_EQ(t.localPosition(), Vector3(1, 2, 3));
    // The rotation is compared by the angle between the two orientations, not by components: q and
    // -q are the same rotation, and the conversion from Euler angles rounds.
    EXPECT_LT(math::Angle(t.localRotation(), math::Euler({0, 90, 0})), 1e-3f);
    EXPECT_EQ(t.localScale(), Vector3(2, 2, 2));

    Transform* top = t.Find("Top");
    Transform* title = t.Find("Top/title");
    Transform* body = t.Find("Body");
    Transform* row0 = t.Find("Body/Row0");
    Transform* row1 = t.Find("Body/Row1");
    // Find gives null for a path that does not exist, and everything below dereferences these
    // five, so the test has to stop here if one is absent.
    ASSERT_TRUE(top && title && body && row0 && row1);
    EXPECT_FALSE(body->gameObject().activeSelf());
    // Layers are read per object: Body is on 8 and Top on 0 under the same root, so the two values
    // cannot both have been handed down from it.
    EXPECT_EQ(body->gameObject().layer(), 8);
    EXPECT_EQ(top->gameObject().layer(), 0);

    auto panel = root->GetComponent<TestPanel>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->count, 7);
    EXPECT_EQ(panel->speed, 2.5f);
    EXPECT_EQ(panel->title, "Hello");
    EXPECT_TRUE(panel->flag);
    EXPECT_EQ(panel->offset, Vector3(1, 2, 3));
    // An alpha of 128 out of 255 is about 0.502, not 0.5, so the expected value is written as the
    // division.
    EXPECT_EQ(panel->tint, Color(1, 0, 0, 128.f / 255.f));

    auto titleLabel = title->gameObject().GetComponent<TestLabel>();
    auto row0Label = row0->gameObject().GetComponent<TestLabel>();
    auto row1Label = row1->gameObject().GetComponent<TestLabel>();
    ASSERT_TRUE(titleLabel && row0Label && row1Label);
    // References are compared by address with the objects found by path, so a same-named object in
    // some other tree would not pass.
    EXPECT_EQ(panel->header.get(), &top->gameObject());
    EXPECT_EQ(panel->titleLabel, titleLabel);
    EXPECT_EQ(panel->body.get(), body);
    // An entry that stays empty keeps its slot: index 2 holds nothing and the label of Row1 is
    // still at index 3. Dropping empty entries would shift the later ones.
    ASSERT_EQ(panel->labels.size(), 4u);
    EXPECT_EQ(panel->labels[0], titleLabel);
    EXPECT_EQ(panel->labels[1], row0Label);
    EXPECT_FALSE(panel->labels[2]);
    EXPECT_EQ(panel->labels[3], row1Label);

    EXPECT_EQ(titleLabel->text, "Title");
    EXPECT_EQ(titleLabel->panel, panel);
    EXPECT_FALSE(row0Label->enabled());
    EXPECT_EQ(row0Label->panel, panel);
    EXPECT_EQ(row1Label->text, "row 1");
    EXPECT_FALSE(row1Label->panel);

    // Loading the asset again must give the very object the panel holds. The check against null is
    // needed as well, because two failed loads would also compare equal.
    EXPECT_EQ(panel->icon, bundles->LoadAsset<Sprite>("test/art:btn"));
    EXPECT_NE(panel->icon, nullptr);
    EXPECT_EQ(panel->material, bundles->LoadAsset<Material>("test/ui:wood"));
    EXPECT_NE(panel->material, nullptr);

    // A second instance is a tree of its own.
    Ref<GameObject> second = bundles->Instantiate("test/ui", "Panel");
    ASSERT_TRUE(second);
    EXPECT_NE(second, root);
    // The header must be the Top of the second tree. References are resolved anew for each
    // instance; a target remembered from the first one would point into the wrong tree.
    EXPECT_EQ(second->GetComponent<TestPanel>()->header.get(), &second->transform().Find("Top")->gameObject());
}

// Awake runs only once the whole tree exists with its references filled, then per object
// parent before child, components in order; an inactive branch waits until it is activated.
TEST_F(TemplateTest, AwakeRunsAfterTheWholeTreeExistsParentBeforeChild) {
    Ref<GameObject> root = bundles->Instantiate("test/ui", "Lifecycle");
    ASSERT_TRUE(root);
    // Each object gets Awake and OnEnable back to back before the next one is visited, and the
    // walk goes depth first: A2 and A1 are done before B has its turn. Nothing from the Off branch
    // may appear.
    EXPECT_EQ(TakeEvents(),
              "Root:Awake Root:OnEnable A:Awake A:OnEnable A2:Awake A2:OnEnable A1:Awake A1:OnEnable B:Awake "
              "B:OnEnable");
    // The argument true takes in inactive objects too, so the recorders of the Off branch are
    // visited; they have not woken yet and are passed over by the test inside.
    for (auto& r : root->GetComponentsInChildren<TestRecorder>(true)) {
        SCOPED_TRACE(r->gameObject().name());
        if (r->awoken()) {
            // The first recorder to wake and the last one must have noted the same number. Waking
            // objects while the tree was still being built would give the early ones a smaller
            // count.
            EXPECT_EQ(r->treeAtAwake, 6);
        }
    }
    auto b = root->transform().Find("B")->gameObject().GetComponent<TestRecorder>();
    // The peer of B lies in another branch, at A/A1, so this reference can be filled at Awake only
    // if references are resolved across the whole tree beforehand.
    EXPECT_TRUE(b->peerAtAwake);
    EXPECT_EQ(b->peer.get(), &root->transform().Find("A/A1")->gameObject());

    GameObject& off = root->transform().Find("Off")->gameObject();
    EXPECT_FALSE(off.GetComponent<TestRecorder>()->awoken());
    // Activation wakes the branch within the call, Off before its child. TakeEvents has also
    // emptied the list, so the next line sees only these events.
    off.SetActive(true);
    EXPECT_EQ(TakeEvents(), "Off:Awake Off:OnEnable OffChild:Awake OffChild:OnEnable");
}

TEST_F(TemplateTest, UnderAnInactiveParentNothingWakesUntilItIsActivated) {
    Ref<GameObject> holder = GameObject::Create("Holder");
    // The holder is switched off before the template is built under it. Were it still active, the
    // tree would wake on being attached and the empty event list below could not hold.
    holder->SetActive(false);
    auto t = bundles->Load("test/ui")->LoadAsset<Template>("Lifecycle");
    ASSERT_NE(t, nullptr);
    Ref<GameObject> root = t->Instantiate(&holder->transform());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->transform().parent(), &holder->transform());
    EXPECT_EQ(TakeEvents(), "");
    // Activating the holder gives the same sequence as building the tree in the open. Off stays
    // out of it because it is inactive in its own right, not only through its parent.
    holder->SetActive(true);
    EXPECT_EQ(TakeEvents(),
              "Root:Awake Root:OnEnable A:Awake A:OnEnable A2:Awake A2:OnEnable A1:Awake A1:OnEnable B:Awake "
              "B:OnEnable");
}

TEST_F(TemplateTest, InactiveRootStaysAsleep) {
    auto t = FromText(R"({"name": "R", "active": false, "components": [{"type": "TestRecorder"}]})");
    Ref<GameObject> root = t->Instantiate();
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->activeSelf());
    // The root must not be awake even for a moment: attaching it active and switching it off
    // afterwards would leave R:Awake in the list.
    EXPECT_EQ(TakeEvents(), "");
    root->SetActive(true);
    EXPECT_EQ(TakeEvents(), "R:Awake R:OnEnable");
}

// Object references are resolved against the component's own object. The probe sits on
// Root/Body/Item; each case points one of its fields somewhere.
TEST_F(TemplateTest, ObjectReferencesResolveRelativeToTheirOwnObject) {
    struct Case {
        const char* field;
        const char* ref;
        const char* expected;  // path below Root ("" = Root itself), nullptr = stays empty
        const char* warning;   // fragment of the expected warning, nullptr = none
        // When set, the result is compared with the Transform itself instead of its GameObject;
        // the rows for "t" that resolve need this.
        bool transform = false;
    };
    // Paths start at Item: "../../Header" climbs to Body, then to Root, then goes down to Header,
    // while a third ".." leaves the template and is refused. The part after a colon names the kind
    // of target and has to suit the field: "Leaf:GameObject" is fine for go, "..:Transform" is
    // not, and t takes "../..:Transform".
    const std::vector<Case> cases = {
        {"go", "", "Body/Item", nullptr},
        {"go", ".", "Body/Item", nullptr},
        {"go", "..", "Body", nullptr},
        {"go", "../..", "", nullptr},
        {"go", "../../Header", "Header", nullptr},
        {"go", "./Leaf", "Body/Item/Leaf", nullptr},
        {"go", "Leaf:GameObject", "Body/Item/Leaf", nullptr},
        {"go", "../../..", nullptr, "goes above the template root"},
        {"go", "../../Header/..", "", nullptr},
        {"go", "Nope", nullptr, "finds no object \"Nope\" under \"Item\""},
        {"go", "Leaf//x", nullptr, "empty path segment"},
        {"go", "..:Transform", nullptr, "is not a GameObject"},
        {"t", "..", "Body", nullptr, true},
        {"t", "../..:Transform", "", nullptr, true},
        {"label", "../../Header", "Header", nullptr},
        {"label", "../../Header:TestLabel", "Header", nullptr},
        {"label", "..", nullptr, "finds no TestLabel on \"Body\""},
        {"label", "../../Header:Transform", nullptr, "is not a TestLabel"},
        {"any", "../../Header", "Header", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = \"" + c.ref + "\"");
        // The tree is parsed afresh for each row, so the probe never carries a property set by an
        // earlier one.
        Json tree = Json::parse(R"({"name": "Root", "children": [
            {"name": "Header", "components": [{"type": "TestLabel"}]},
            {"name": "Body", "children": [
              {"name": "Item", "components": [{"type": "TestProbe", "props": {}}],
               "children": [{"name": "Leaf"}]}]}]})");
        // The indices follow the text above: children[1] is Body, its children[0] is Item, and
        // components[0] is the probe. Reordering the JSON means changing them too.
        tree["children"][1]["children"][0]["components"][0]["props"][c.field] = c.ref;
        auto t = Template::FromJson(tree, "test:refs");
        // Lines logged so far are dropped, so that the check for silence at the end of the loop
        // sees only what Instantiate logs.
        testing_support::TakeLines();
        // The guard is held by pointer because only some rows expect a warning, yet it has to be
        // in place before Instantiate and outlive the if.
        std::unique_ptr<ExpectLog> guard;
        if (c.warning) guard = std::make_unique<ExpectLog>(LogLevel::Warning, c.warning);
        Ref<GameObject> root = t->Instantiate();
        ASSERT_TRUE(root);
        auto probe = root->transform().Find("Body/Item")->gameObject().GetComponent<TestProbe>();
        ASSERT_TRUE(probe);
        // Object is the common base, which lets one pointer hold the result of any of the four
        // fields for an identity check.
        Object* got = nullptr;
        const std::string_view field = c.field;
        if (field == "go") got = probe->go.get();
        if (field == "t") got = probe->t.get();
        if (field == "label") got = probe->label.get();
        if (field == "any") got = probe->any.get();
        if (!c.expected) {
            EXPECT_EQ(got, nullptr);
            continue;
        }
        // The first character tells the two cases apart: "" has only its terminator and stands for
        // the root itself, while "Body" goes through Find.
        Transform* target = *c.expected ? root->transform().Find(c.expected) : &root->transform();
        ASSERT_NE(target, nullptr);
        Object* want = &target->gameObject();
        if (c.transform) want = target;
        // A label field holds the component, not the object it sits on. The field "any" keeps the
        // GameObject as its target: without a type after the path, "../../Header" means the object
        // even though it also carries a TestLabel.
        if (field == "label") want = target->gameObject().GetComponent<TestLabel>().get();
        EXPECT_EQ(got, want);
        // A reference that resolves must do so silently. Rows with a guard are left out, since
        // they have a warning of their own.
        if (!guard) {
            EXPECT_TRUE(testing_support::TakeLines().empty());
        }
    }
}

TEST_F(TemplateTest, WrongKindOfValueWarnsAndKeepsTheDefault) {
    auto t = FromText(R"({"name": "R", "components": [{"type": "TestPanel", "props": {
        "count": "seven", "speed": 1.5, "offset": [1, 2], "flag": 1, "title": "kept", "tint": "#12"}}]})");
    // The guards stand between FromText and Instantiate because property values are read when the
    // tree is built, not when the JSON is taken in. All four are alive at once, each for its own
    // line.
    ExpectLog count(LogLevel::Warning, "TestPanel.count: \"seven\" is the wrong kind of value");
    ExpectLog offset(LogLevel::Warning, "TestPanel.offset: [1,2]");
    ExpectLog flag(LogLevel::Warning, "TestPanel.flag: 1");
    ExpectLog tint(LogLevel::Warning, "TestPanel.tint");
    Ref<GameObject> root = t->Instantiate();
    auto panel = root->GetComponent<TestPanel>();
    ASSERT_TRUE(panel);
    // The default is -1, so this also tells an untouched field from one that was reset to zero.
    EXPECT_EQ(panel->count, -1);
    // speed and title stand among the bad values and are still taken: a refused property does not
    // stop the ones after it.
    EXPECT_EQ(panel->speed, 1.5f);
    EXPECT_EQ(panel->offset, Vector3(0, 0, 0));
    // The number 1 is not converted to true; only a JSON boolean fits this field.
    EXPECT_FALSE(panel->flag);
    EXPECT_EQ(panel->title, "kept");
    EXPECT_EQ(panel->tint, Color::White());
}

TEST_F(TemplateTest, ContentMistakesLeaveThatPartOutAndBuildTheRest) {
    auto t = FromText(R"({"name": "R", "layer": "NoSuchLayer", "components": [
        {"type": "NoSuchComponent"}, {"props": {}}, {"type": "TestPanel", "props": {"nope": 1, "count": 3}},
        {"type": "TestLabel", "props": {"text": "still here"}}],
        "children": [42, {"name": "Kid"}]})");
    ExpectLog unknown(LogLevel::Error, "R: unknown component type \"NoSuchComponent\"; skipped");
    ExpectLog noType(LogLevel::Error, "has no \"type\"");
    ExpectLog prop(LogLevel::Warning, "TestPanel has no property \"nope\"");
    // Children are counted from zero, and the number 42 is the first entry of the list.
    ExpectLog child(LogLevel::Error, "child 0 is not an object");
    ExpectLog layer(LogLevel::Warning, "\"layer\" \"NoSuchLayer\" is no layer");
    Ref<GameObject> root = t->Instantiate();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->GetComponent<TestPanel>()->count, 3);
    EXPECT_EQ(root->GetComponent<TestLabel>()->text, "still here");
    // Neither the unknown type nor the entry without a type leaves a component behind, while the
    // TestPanel with one bad property is kept.
    EXPECT_EQ(root->components().size(), 3u);  // Transform, TestPanel, TestLabel
    EXPECT_EQ(root->layer(), 0);
    // The refused child leaves no gap: Kid is second in the JSON but becomes child 0.
    ASSERT_EQ(root->transform().childCount(), 1);
    EXPECT_EQ(root->transform().GetChild(0)->gameObject().name(), "Kid");
}

// Integer keys of a template and integer properties share one reader: each row puts one value
// in one field. A number the field cannot hold is refused like a string would be (a warning, the
// default kept), never cast.
TEST_F(TemplateTest, IntegerFieldsTakeWhatFitsAndRefuseTheRest) {
    struct Case {
        const char* field;  // "layer", or a property of TestPanel
        const char* value;
        bool ok;
        int expected;         // when taken
        // This is a fragment of the line, so a row may leave out its tail, as the one with the
        // 20-digit number does.
        const char* warning;  // when refused
    };
    // A float with no fraction counts as an integer, so 8.0 and 3.0 pass while 2.5 and 0.5 do not.
    // Layers run from 0 to 31 and count takes the range of int, hence the rows on both sides of
    // each limit. 18446744073709551615 is 2^64 - 1, which a plain cast would turn into -1. The
    // lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int before the
    // minus is applied.
    const Case cases[] = {
        {"layer", "8", true, 8, nullptr},
        {"layer", "31", true, 31, nullptr},
        {"layer", "8.0", true, 8, nullptr},
        {"layer", "\"UI\"", true, LayerFromName("UI"), nullptr},
        {"layer", "32", false, 0, "\"layer\" 32 is no layer; left at Default"},
        {"layer", "-1", false, 0, "\"layer\" -1 is no layer; left at Default"},
        {"layer", "2.5", false, 0, "\"layer\" 2.5 is no layer; left at Default"},
        {"layer", "1e20", false, 0, "\"layer\" 1e+20 is no layer; left at Default"},
        {"layer", "1e300", false, 0, "\"layer\" 1e+300 is no layer; left at Default"},
        {"layer", "-1e300", false, 0, "\"layer\" -1e+300 is no layer; left at Default"},
        {"layer", "18446744073709551615", false, 0, "\"layer\" 18446744073709551615 is no layer"},
        {"layer", "true", false, 0, "\"layer\" true is no layer; left at Default"},
        {"count", "3.0", true, 3, nullptr},
        {"count", "-2147483648", true, -2147483647 - 1, nullptr},
        {"count", "2147483648", false, -1, "TestPanel.count: 2147483648 is the wrong kind of value"},
        {"count", "0.5", false, -1, "TestPanel.count: 0.5 is the wrong kind of value"},
        {"count", "1e20", false, -1, "TestPanel.count: 1e+20 is the wrong kind of value"},
        {"count", "1e300", false, -1, "TestPanel.count: 1e+300 is the wrong kind of value"},
        {"count", "-1e300", false, -1, "TestPanel.count: -1e+300 is the wrong kind of value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        const bool isLayer = std::string_view(c.field) == "layer";
        // Doubled braces come out of fmt as single ones, so the first row gives {"name": "R",
        // "layer": 8}. The value is put in as raw JSON, which is why the row for "UI" brings its
        // own quotes.
        const std::string text =
            isLayer ? fmt::format(R"({{"name": "R", "layer": {}}})", c.value)
                    : fmt::format(R"({{"name": "R", "components": [{{"type": "TestPanel", "props": {{"{}": {}}}}}]}})",
                                  c.field, c.value);
        auto t = FromText(text);
        // The optional lets the guard be built only for refused rows and still live until the end
        // of the pass, after Instantiate has logged.
        std::optional<ExpectLog> warning;
        if (!c.ok) warning.emplace(LogLevel::Warning, c.warning);
        Ref<GameObject> root = t->Instantiate();
        ASSERT_TRUE(root);
        const int got = isLayer ? root->layer() : root->GetComponent<TestPanel>()->count;
        EXPECT_EQ(got, c.expected);
        // The content check refuses the same properties the loader does.
        if (!isLayer) {
            // The comparison works both ways: a value the loader takes must give no problem, and
            // one it refuses must give at least one.
            EXPECT_EQ(CheckTemplate(t->json()).empty(), c.ok);
        }
    }
}

TEST_F(TemplateTest, AssetReferencesGoThroughTheBundles) {
    // The template comes from text and is not built through the manager, so its asset references
    // are looked up in the current one. This line is what makes "test/art:btn" resolve.
    ScopedCurrent<BundleManager> bundlesCurrent(bundles.get());
    auto t = FromText(R"({"name": "R", "components": [{"type": "TestPanel", "props": {"icon": "test/art:btn"}},
                                                      {"type": "TestPanel", "props": {"icon": "test/art:nope"}},
                                                      {"type": "TestPanel", "props": {"icon": "btn"}},
                                                      {"type": "TestPanel", "props": {"icon": null}}]})");
    // The two mistakes differ in level: a well-formed reference to an absent asset is an error,
    // text without the bundle part only a warning. The null in the fourth panel is a plain way to
    // say "empty" and has no guard.
    ExpectLog missing(LogLevel::Error, "no asset \"nope\" in bundle \"test/art\"");
    ExpectLog malformed(LogLevel::Warning, "TestPanel.icon: \"btn\" is not a \"bundle:path\" reference");
    Ref<GameObject> root = t->Instantiate();
    // Only building needs the manager to be current. The comparison below asks it by name, so the
    // scope can end here.
    bundlesCurrent.Restore();
    auto panels = root->GetComponents<TestPanel>();
    // The components stand in template order, so each index below matches one entry of the JSON. A
    // failed icon empties the field but keeps its panel.
    ASSERT_EQ(panels.size(), 4u);
    EXPECT_EQ(panels[0]->icon, bundles->LoadAsset<Sprite>("test/art:btn"));
    EXPECT_EQ(panels[1]->icon, nullptr);
    EXPECT_EQ(panels[2]->icon, nullptr);
    EXPECT_EQ(panels[3]->icon, nullptr);
}

TEST_F(TemplateTest, WithoutABundleManagerAssetsStayEmpty) {
    auto t = FromText(R"({"name": "R", "components": [{"type": "TestPanel", "props": {"icon": "test/art:btn"}}]})");
    // The same reference as in the test above, but here nothing makes the manager current, so the
    // lookup has nowhere to go.
    ExpectLog guard(LogLevel::Warning, "no bundle manager to load \"test/art:btn\"");
    Ref<GameObject> root = t->Instantiate();
    EXPECT_EQ(root->GetComponent<TestPanel>()->icon, nullptr);
}

TEST_F(TemplateTest, UnknownKeysAreIgnoredUnlessAReaderIsInstalled) {
    auto t = FromText(R"({"name": "R", "extension": {"size": [10, 20]}, "futureKey": 1,
                         "children": [{"name": "C", "extension": {"size": [1, 2]}}]})");
    testing_support::TakeLines();
    ASSERT_TRUE(t->Instantiate());
    EXPECT_TRUE(testing_support::TakeLines().empty());

    std::vector<std::string> seen;
    // The reader captures the local list by reference and stays registered until it is replaced;
    // the empty function set after Instantiate takes it out again.
    Template::SetKeyReader("extension", [&](GameObject& go, const Json& value, std::string_view where) {
        // The reader runs before the tree is attached: nothing is awake yet.
        EXPECT_FALSE(go.activeInHierarchy());
        seen.push_back(std::string(where) + "=" + value["size"].dump());
    });
    ASSERT_TRUE(t->Instantiate());
    Template::SetKeyReader("extension", {});
    // The reader is called for the parent first and gets the path of the object within the
    // template, so the child appears as R/C. "futureKey" has no reader and stays ignored.
    EXPECT_EQ(seen, (std::vector<std::string>{"R=[10,20]", "R/C=[1,2]"}));
    ASSERT_TRUE(t->Instantiate());
    // With the reader removed, a further instance must add nothing to the two entries.
    EXPECT_EQ(seen.size(), 2u);
}

// Key readers and asset kinds are registrations of a registry, like the types: a template is read
// with the current registry's, never with another's.
TEST_F(TemplateTest, KeyReadersAndAssetKindsBelongToTheirRegistry) {
    auto t = FromText(R"({"name": "R", "extension": 1})");
    int reads = 0;
    Registry other;
    RegisterCoreTypes(other);
    Template::SetKeyReader(other, "extension", [&](GameObject&, const Json&, std::string_view) { ++reads; });
    // Both functions return empty pointers because no asset of this kind is ever loaded here; the
    // test only asks whether the kind can be found.
    ASSERT_TRUE(RegisterAssetKind(other, "TestKind",
                                  {[](std::span<const std::uint8_t>, const std::string&) { return std::shared_ptr<Object>(); },
                                   [](const std::shared_ptr<Object>&) { return std::shared_ptr<void>(); }}));
    // The registry of the fixture is still current, so the key reader and the kind added to the
    // other one must have no effect.
    ASSERT_TRUE(t->Instantiate());
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(FindAssetKind("TestKind"), nullptr);
    {
        ScopedCurrent<Registry> current(&other);
        // This is the same Template object as before. Readers are therefore looked up at each
        // Instantiate in the registry that is current then, not fixed when the JSON is taken in.
        ASSERT_TRUE(t->Instantiate());
        EXPECT_NE(FindAssetKind("TestKind"), nullptr);
    }
    // Of the two calls to Instantiate, only the one under the other registry may have reached the
    // reader.
    EXPECT_EQ(reads, 1);
}

// Each failure has a block of its own, so its guard ends before the next case starts and cannot be
// met by a line from there.
TEST_F(TemplateTest, FailuresToInstantiateAreErrorLinesAndEmptyRefs) {
    {
        ExpectLog guard(LogLevel::Error, "a template must be a JSON object");
        EXPECT_EQ(Template::FromJson(Json::array(), "test:list"), nullptr);
    }
    {
        ExpectLog guard(LogLevel::Error, "no asset \"Nope\" in bundle \"test/ui\"");
        EXPECT_FALSE(bundles->Instantiate("test/ui", "Nope"));
    }
    {
        ExpectLog guard(LogLevel::Error, "[BundleManager.Load] no bundle \"no/such\"");
        EXPECT_FALSE(bundles->Instantiate("no/such", "Panel"));
    }
    {
        ExpectLog guard(LogLevel::Error, "test/ui:numbers is a TextAsset, not a Template");
        EXPECT_FALSE(bundles->Instantiate("test/ui", "numbers"));
    }
    auto t = FromText(R"({"name": "R"})");
    {
        // A null current world hides the one from the fixture until the block ends. The template
        // was made outside, so only Instantiate is affected.
        ScopedCurrent<World> none(nullptr);
        ExpectLog guard(LogLevel::Error, "no current world");
        EXPECT_FALSE(t->Instantiate());
    }
    Ref<GameObject> dead = GameObject::Create("Dead");
    // The transform is fetched while its object is alive; after Destroy this pointer is handed
    // over as the parent and must be refused with an empty ref.
    Transform* deadParent = &dead->transform();
    Destroy(dead);
    ExpectLog guard(LogLevel::Error, "the parent is destroyed");
    EXPECT_FALSE(t->Instantiate(deadParent));
}

TEST_F(TemplateTest, ContentCheckPassesTheCommittedTemplates) {
    auto ui = bundles->Load("test/ui");
    ASSERT_NE(ui, nullptr);
    for (const char* name : {"Panel", "Lifecycle"}) {
        SCOPED_TRACE(name);
        auto t = ui->LoadAsset<Template>(name);
        ASSERT_NE(t, nullptr);
        // Comparing with an empty list, instead of asking empty(), makes gtest print the problems
        // when the check fails. Passing the manager lets the check look up the asset references
        // too.
        EXPECT_EQ(CheckTemplate(t->json(), bundles.get()), std::vector<std::string>{});
    }
}

TEST_F(TemplateTest, ContentCheckNamesEveryProblem) {
    // Two references here are right and must not be reported: body with "Kid:Transform", and the
    // first of the labels, "Kid/Deep:TestLabel".
    const Json tree = Json::parse(R"({"name": "Root", "components": [
          {"type": "NoSuchComponent"},
          {"type": "TestPanel", "props": {"nope": 1, "count": "x", "header": "Missing", "body": "Kid:Transform",
                                          "title_label": "Kid", "icon": "test/art:nope", "material": "not a ref",
                                          "labels": ["Kid/Deep:TestLabel", "../Up"]}}],
        "children": [{"name": "Kid", "components": [{"type": "TestProbe", "props": {"go": "..:TestProbe"}}],
                      "children": [{"name": "Deep", "components": [{"type": "TestLabel"}]}]}]})");
    const std::vector<std::string> problems = CheckTemplate(tree, bundles.get());
    // The problems of Root come first, then those of Kid. In the last one ".." does lead from Kid
    // to Root, but the reference asks for a TestProbe and go can hold only a GameObject, so the
    // kind is refused.
    const std::vector<std::string> expected = {
        "Root: unknown component type \"NoSuchComponent\"",
        "Root: TestPanel has no property \"nope\"",
        "Root: TestPanel.count: \"x\" is the wrong kind of value",
        "Root: TestPanel.header: \"Missing\" finds no object \"Missing\" under \"Root\"",
        "Root: TestPanel.title_label: \"Kid\" finds no TestLabel on \"Kid\"",
        "Root: TestPanel.icon: no Sprite \"test/art:nope\"",
        "Root: TestPanel.material: \"not a ref\" is not a \"bundle:path\" reference",
        "Root: TestPanel.labels: \"../Up\" goes above the template root",
        "Root/Kid: TestProbe.go: \"..:TestProbe\" names a TestProbe, the property holds a GameObject",
    };
    // The whole list is compared in order, so an extra problem fails the test just as a missing
    // one does.
    EXPECT_EQ(problems, expected);
}

}  // namespace
