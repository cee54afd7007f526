// The registry of named types and the JSON conversions of property values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/CoreTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/core/ScopedCurrent.h"
#include "engine/core/Transform.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

class Speedy : public Component {
public:
    static constexpr std::string_view kTypeName = "TestSpeedy";
    float speed = 1;
    // Ties the JSON name "speed" to the member; the registry's property table for the class is
    // filled from this.
    static void Describe(Properties<Speedy>& p) { p.Float("speed", &Speedy::speed); }
};
// Needs its own kTypeName: the inherited one would be "TestSpeedy", which registration refuses as
// a duplicate.
class FasterSpeedy : public Speedy {
public:
    static constexpr std::string_view kTypeName = "TestFasterSpeedy";
};
// Another class under Speedy's name, so registering it clashes by name and not by type.
class SameName : public Component {
public:
    static constexpr std::string_view kTypeName = "TestSpeedy";
};

// Not a Component: it is made through a factory, a second kind of entry that shares one set of
// names with the components.
struct Greeter {
    virtual ~Greeter() = default;
    virtual std::string Hello() const = 0;
};
struct NamedGreeter : Greeter {
    explicit NamedGreeter(std::string n) : name(std::move(n)) {}
    std::string Hello() const override { return "hello " + name; }
    std::string name;
};

TEST(Registry, ComponentsByNameTypeAndDynamicType) {
    Registry r;
    RegisterCoreTypes(r);
    ASSERT_TRUE(r.RegisterComponent<Speedy>());
    ASSERT_TRUE(r.RegisterComponent<FasterSpeedy>());

    const ComponentType* speedy = r.FindComponent("TestSpeedy");
    ASSERT_NE(speedy, nullptr);
    // Compares pointers: the lookups by name and by type lead to the same entry, not to two
    // copies.
    EXPECT_EQ(r.FindComponent(std::type_index(typeid(Speedy))), speedy);
    EXPECT_EQ(r.FindComponent("Nope"), nullptr);
    ASSERT_NE(speedy->FindProperty("speed"), nullptr);
    EXPECT_EQ(speedy->FindProperty("speed")->kind, PropKind::Float);
    EXPECT_EQ(speedy->FindProperty("missing"), nullptr);
    EXPECT_TRUE(r.FindComponent("Transform")->properties.empty());
    // The names come in order of registration. Sorted, TestFasterSpeedy would stand before
    // TestSpeedy.
    EXPECT_EQ(r.ComponentNames(), (std::vector<std::string>{"Transform", "TestSpeedy", "TestFasterSpeedy"}));

    // TypeOf reads the dynamic type, not the static one.
    FasterSpeedy faster;
    const Component& asBase = faster;
    EXPECT_EQ(r.TypeOf(asBase)->name, "TestFasterSpeedy");
    Transform t;
    EXPECT_EQ(r.TypeOf(t)->name, "Transform");

    auto made = speedy->create();
    EXPECT_NE(dynamic_cast<Speedy*>(made.get()), nullptr);
}

TEST(Registry, DuplicateNamesAreRefusedAcrossKinds) {
    Registry r;
    ASSERT_TRUE(r.RegisterComponent<Speedy>());
    {
        // One message for each of the two refusals below, hence the 2.
        testing_support::ExpectLog log(LogLevel::Error, "duplicate name \"TestSpeedy\"", 2);
        EXPECT_FALSE(r.RegisterComponent<SameName>());
        EXPECT_FALSE((r.RegisterFactory<Greeter, std::string>(
            "TestSpeedy", [](std::string n) { return std::make_shared<NamedGreeter>(n); })));
    }
    {
        testing_support::ExpectLog log(LogLevel::Error, "already registered");
        // Here both the class and its name are taken, and the message about the class is the one
        // logged.
        EXPECT_FALSE(r.RegisterComponent<Speedy>());
    }
    ASSERT_TRUE((r.RegisterFactory<Greeter, std::string>(
        "Greeter", [](std::string n) { return std::make_shared<NamedGreeter>(n); })));
    {
        testing_support::ExpectLog log(LogLevel::Error, "duplicate name \"Greeter\"");
        // The name alone decides the refusal. The null function is not stored in place of the
        // first one, as the Create call further down shows.
        EXPECT_FALSE((r.RegisterFactory<Greeter, std::string>("Greeter", nullptr)));
    }
    // The first registration stands.
    EXPECT_EQ(r.TypeOf(Speedy())->name, "TestSpeedy");
    EXPECT_EQ(r.FindComponent("TestSpeedy")->type, std::type_index(typeid(Speedy)));
    EXPECT_EQ((r.Create<Greeter, std::string>("Greeter", "you"))->Hello(), "hello you");
    EXPECT_TRUE(r.Has("Greeter"));
    EXPECT_TRUE(r.Has("TestSpeedy"));
    EXPECT_EQ(r.FindComponent("Greeter"), nullptr);  // a factory is no component
}

// Beside its types a registry keeps tables for the layers above, one per class.
struct TestScreenTable {
    std::vector<std::string> panels;
};
struct OtherTable {
    int rows = 0;
};

TEST(Registry, TablesAreMadeOnFirstUseAndBelongToOneRegistry) {
    Registry a, b;
    EXPECT_EQ(a.FindState<TestScreenTable>(), nullptr) << "asking does not make one";
    // State makes the table when it is missing, while FindState just looks.
    a.State<TestScreenTable>().panels.push_back("UIThingPanel");
    EXPECT_EQ(&a.State<TestScreenTable>(), a.FindState<TestScreenTable>()) << "the same table each time";
    EXPECT_EQ(a.FindState<TestScreenTable>()->panels, std::vector<std::string>{"UIThingPanel"});
    EXPECT_EQ(a.FindState<OtherTable>(), nullptr) << "one table per class";
    EXPECT_EQ(b.FindState<TestScreenTable>(), nullptr) << "nor is it another registry's";
    EXPECT_TRUE(b.State<TestScreenTable>().panels.empty());
}

TEST(Registry, CurrentIsTheAppRegistryWithTheCoreTypes) {
    ASSERT_NE(Registry::Current(), nullptr);
    EXPECT_NE(Registry::Current()->FindComponent("Transform"), nullptr);
    Registry* shared = Registry::Current();
    {
        Registry local;
        // Declared after local, so it is destroyed first: Current() is back to the shared registry
        // before the local one goes.
        ScopedCurrent<Registry> current(&local);
        EXPECT_EQ(Registry::Current(), &local);
    }
    EXPECT_EQ(Registry::Current(), shared);
}

// JSON values ------------------------------------------------------------------------------------

TEST(PropertyJson, ReadsEachKindAndRefusesWrongTypes) {
    bool b = false;
    EXPECT_TRUE(ReadJsonValue(Json(true), b));
    EXPECT_TRUE(b);
    // A number is not taken for a bool, not even 1.
    EXPECT_FALSE(ReadJsonValue(Json(1), b));

    // Numbers: what each field takes, and what it refuses (the field then keeps its value). A
    // double is compared with int's range before any cast, so 1e300 is refused, not undefined.
    struct IntCase {
        const char* json;
        bool ok;
        // Read for accepted rows; a refused row is checked against the starting value instead.
        int value;
    };
    // Whole doubles count as ints, so 4.0 is taken and 4.5 is not. The limits are tried both as
    // integers and as doubles, one step inside and one outside. 18446744073709551615 fits an
    // unsigned 64-bit integer alone; cast to a signed one it would become -1 and slip through a
    // range check. The lowest int is spelled as a subtraction because 2147483648 is no int
    // literal.
    const IntCase ints[] = {
        {"-3", true, -3},
        {"4.0", true, 4},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483647.0", true, 2147483647},
        {"-2147483648.0", true, -2147483647 - 1},
        {"4.5", false, 0},
        {"-0.5", false, 0},
        {"\"4\"", false, 0},
        {"3000000000", false, 0},
        {"-3000000000", false, 0},
        {"18446744073709551615", false, 0},
        {"2147483648.0", false, 0},
        {"-2147483649.0", false, 0},
        {"1e20", false, 0},
        {"1e300", false, 0},
        {"-1e300", false, 0},
        {"true", false, 0},
        {"null", false, 0},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.json);
        // No row expects 9, so an untouched field cannot be mistaken for one that was written.
        int i = 9;
        EXPECT_EQ(ReadJsonValue(Json::parse(c.json), i), c.ok);
        EXPECT_EQ(i, c.ok ? c.value : 9);
    }
    struct FloatCase {
        const char* json;
        bool ok;
        float value;
    };
    // The largest float is about 3.4028e38, so 3.4e38 still fits and 1e39 does not. The row for
    // -1e-50 compares with ==, which does not tell -0 from 0.
    const FloatCase floats[] = {
        {"0.1", true, 0.1f},
        {"2", true, 2.f},
        {"3.4e38", true, 3.4e38f},
        {"-1e-50", true, -0.f},  // below float's smallest: rounds to zero, which is defined
        {"\"1\"", false, 0},
        {"1e39", false, 0},
        {"1e300", false, 0},
        {"-1e300", false, 0},
    };
    for (const FloatCase& c : floats) {
        SCOPED_TRACE(c.json);
        float f = 9;
        EXPECT_EQ(ReadJsonValue(Json::parse(c.json), f), c.ok);
        EXPECT_EQ(f, c.ok ? c.value : 9.f);
    }

    std::string s = "keep";
    EXPECT_FALSE(ReadJsonValue(Json(1), s));
    EXPECT_EQ(s, "keep");
    EXPECT_TRUE(ReadJsonValue(Json("new"), s));
    EXPECT_EQ(s, "new");

    Vector2 v2;
    Vector3 v3{7, 7, 7};
    Vector4 v4;
    EXPECT_TRUE(ReadJsonValue(Json::parse("[1, 2]"), v2));
    EXPECT_EQ(v2, Vector2(1, 2));
    EXPECT_TRUE(ReadJsonValue(Json::parse("[1, 2.5, -3]"), v3));
    EXPECT_EQ(v3, Vector3(1, 2.5f, -3));
    EXPECT_TRUE(ReadJsonValue(Json::parse("[1, 2, 3, 4]"), v4));
    EXPECT_EQ(v4, Vector4(1, 2, 3, 4));
    // Too short, too long, a wrong type, out of range, no array. In "[1, 1e300, 3]" the first
    // element is good, so the elements must be checked before the vector is written; otherwise v3
    // would end as (1, 7, 7).
    for (const char* text : {"[1, 2]", "[1, 2, 3, 4]", "[1, \"2\", 3]", "[1, 1e300, 3]", "{\"x\": 1}", "3"}) {
        SCOPED_TRACE(text);
        v3 = {7, 7, 7};
        EXPECT_FALSE(ReadJsonValue(Json::parse(text), v3));
        EXPECT_EQ(v3, Vector3(7, 7, 7));
    }

    Quaternion q;
    // The constructor takes w first while the JSON has it last, so 0.9 changes ends. The squares
    // add up to 0.95, not 1, so the value is taken as it stands, without normalising.
    EXPECT_TRUE(ReadJsonValue(Json::parse("[0.1, 0.2, 0.3, 0.9]"), q));
    EXPECT_EQ(q, Quaternion(0.9f, 0.1f, 0.2f, 0.3f));  // [x, y, z, w]
}

TEST(PropertyJson, ColorFromArrayOrHex) {
    struct Case {
        const char* json;
        bool ok;
        Color32 expected;
    };
    // A missing alpha counts as opaque, in arrays and in hex. 0.5 * 255 = 127.5 becomes 128, and
    // the hex pair 40 is 64. "#FF80 0" has the right length, so it is the check of the digits that
    // must refuse its space.
    const Case cases[] = {
        {"[1, 0, 0.5]", true, {255, 0, 128, 255}},
        {"[0, 0, 0, 0.5]", true, {0, 0, 0, 128}},
        {"\"#FF8000\"", true, {255, 128, 0, 255}},
        {"\"#ff800040\"", true, {255, 128, 0, 64}},
        {"\"#12345\"", false, {}},
        {"\"FF8000\"", false, {}},
        {"\"#GG0000\"", false, {}},
        {"\"#FF80 0\"", false, {}},
        {"[1, 0]", false, {}},
        {"[1, 0, 0, 0, 0]", false, {}},
        {"16711680", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // No accepted row gives this colour, so a refused read that touched even one component
        // would show.
        Color color{0.25f, 0.25f, 0.25f, 0.25f};
        EXPECT_EQ(ReadJsonValue(Json::parse(c.json), color), c.ok);
        // Accepted colours are compared as bytes, which keeps the rounding of n / 255 in floats
        // out of the test.
        if (c.ok)
            EXPECT_EQ(ToColor32(color), c.expected);
        else
            EXPECT_EQ(color, Color(0.25f, 0.25f, 0.25f, 0.25f));
    }
}

// A data property of numbers reads its elements as an int property reads its value.
class Counted : public Component {
public:
    static constexpr std::string_view kTypeName = "TestCounted";
    // Starts with one element, to show that a refused read leaves the old list in place and an
    // accepted one replaces it, not appends to it.
    std::vector<int> counts{7};
    static void Describe(Properties<Counted>& p) { p.Data("counts", &Counted::counts); }
};

TEST(PropertyJson, DataListsTakeOnlyNumbersTheirElementsHold) {
    Registry r;
    r.RegisterComponent<Counted>();
    const PropertyInfo* counts = r.FindComponent("TestCounted")->FindProperty("counts");
    ASSERT_NE(counts, nullptr);
    struct Case {
        const char* json;
        bool ok;
        std::vector<int> value;
    };
    // An empty array is a valid value and clears the list. One bad element refuses the whole list:
    // "[1, 2.5]" leaves {7}, not {1}. 2147483648 is one more than an int holds.
    const Case cases[] = {
        {"[1, 2.0, -3]", true, {1, 2, -3}},
        {"[]", true, {}},
        {"[1, 2.5]", false, {7}},
        {"[1, 1e300]", false, {7}},
        {"[-1e300]", false, {7}},
        {"[2147483648]", false, {7}},
        {"[true]", false, {7}},
        {"3", false, {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Counted component;
        EXPECT_EQ(counts->read(component, Json::parse(c.json)), c.ok);
        EXPECT_EQ(component.counts, c.value);
    }
}

TEST(PropertyJson, WritesFloatsWidenedAndRoundTrips) {
    // A float widened to double keeps its exact value, so 0.1f prints with the digits of the
    // double it really is. Casting that double back gives the same float, which the round trips
    // below depend on.
    EXPECT_EQ(WriteJsonValue(0.1f).dump(), "0.10000000149011612");
    EXPECT_EQ(WriteJsonValue(Vector3(0.1f, 1, -2)).dump(), "[0.10000000149011612,1.0,-2.0]");
    EXPECT_EQ(WriteJsonValue(Quaternion(1, 0, 0, 0)).dump(), "[0.0,0.0,0.0,1.0]");
    EXPECT_EQ(WriteJsonValue(Color(1, 0, 0, 1)).dump(), "[1.0,0.0,0.0,1.0]");
    EXPECT_EQ(WriteJsonValue(3).dump(), "3");
    EXPECT_EQ(WriteJsonValue(true).dump(), "true");
    EXPECT_EQ(WriteJsonValue(std::string("a\"b")).dump(), "\"a\\\"b\"");

    const float floats[] = {0.1f, 1e-7f, 123456.789f, -0.0f, 3.4e38f};
    for (float f : floats) {
        SCOPED_TRACE(f);
        float back = 0;
        // Goes through text, so printing and parsing are covered as well as the conversion.
        ASSERT_TRUE(ReadJsonValue(Json::parse(WriteJsonValue(f).dump()), back));
        EXPECT_EQ(back, f);
    }
    Color c{0.3f, 0.6f, 0.9f, 0.5f}, cBack;
    ASSERT_TRUE(ReadJsonValue(WriteJsonValue(c), cBack));
    EXPECT_EQ(cBack, c);
    Quaternion q = math::Euler({10, 20, 30}), qBack;
    ASSERT_TRUE(ReadJsonValue(WriteJsonValue(q), qBack));
    // Exact equality, not nearness: normalising the quaternion on reading could change its last
    // bits.
    EXPECT_EQ(qBack, q);
}

TEST(PropertyJson, TableReadWriteCopyThroughTheRegistry) {
    Registry r;
    r.RegisterComponent<Speedy>();
    const PropertyInfo* speed = r.FindComponent("TestSpeedy")->FindProperty("speed");
    ASSERT_NE(speed, nullptr);
    Speedy a, b;
    // 2.5 is exact in float and in double, so the value written back equals the same literal. With
    // 0.1 the comparison below would fail, since 0.10000000149011612 would come back.
    EXPECT_TRUE(speed->read(a, Json(2.5)));
    EXPECT_EQ(a.speed, 2.5f);
    EXPECT_FALSE(speed->read(a, Json("fast")));
    EXPECT_EQ(a.speed, 2.5f);
    EXPECT_EQ(speed->write(a), Json(2.5));
    // The destination comes first: b receives the value of a.
    speed->copy(b, a);
    EXPECT_EQ(b.speed, 2.5f);
}

// Fields named once ---------------------------------------------------------------------------------

struct TestClip {
    // Gives an asset property its refType, as the check on "sound" at the end shows.
    static constexpr std::string_view kAssetKind = "TestClip";
};
// The gap in the values matters: reading 3 must give Busy, which a lookup by position would not.
enum class Mood { Calm = 0, Busy = 3 };

// One field of every kind the field's type decides, described once by name and once explicitly.
class Workbench : public Component {
public:
    static constexpr std::string_view kTypeName = "TestWorkbench";
    Ref<Transform> vice;
    Ref<GameObject> drawer;
    std::vector<Ref<Transform>> clamps;
    std::shared_ptr<TestClip> sound;
    bool lit = false;
    int drawers = 0;
    float height = 0;
    std::string owner;
    Vector2 top;
    Vector3 offset;
    Vector4 margins;
    Quaternion turn;
    Color stain;
    Mood mood = Mood::Calm;
    // Its property is called "speedOfWork". The macro takes the property's name from the field, so
    // this one has to be added by hand in both tables.
    float speed = 0;

    static void Describe(Properties<Workbench>& p) {
        // The macro's result can be chained like the explicit calls. The order here must match
        // DescribeExplicitly, because the test compares the two tables position by position.
        JOINERY_FIELDS(p, Workbench, vice, drawer, clamps, sound, lit, drawers, height, owner, top, offset, margins,
                       turn, stain, mood)
            .Float("speedOfWork", &Workbench::speed);
    }
    static void DescribeExplicitly(Properties<Workbench>& p) {
        p.Ref("vice", &Workbench::vice)
            .Ref("drawer", &Workbench::drawer)
            .RefList("clamps", &Workbench::clamps)
            .Asset("sound", &Workbench::sound)
            .Bool("lit", &Workbench::lit)
            .Int("drawers", &Workbench::drawers)
            .Float("height", &Workbench::height)
            .String("owner", &Workbench::owner)
            .Vec2("top", &Workbench::top)
            .Vec3("offset", &Workbench::offset)
            .Vec4("margins", &Workbench::margins)
            .Quat("turn", &Workbench::turn)
            .Colour("stain", &Workbench::stain)
            .Enum("mood", &Workbench::mood)
            .Float("speedOfWork", &Workbench::speed);
    }
};

// A base's fields, named through the base, in a derived class's table.
class CornerBench : public Workbench {
public:
    static constexpr std::string_view kTypeName = "TestCornerBench";
    int corners = 0;
    // Both lines add to one table, in order. A pointer to a Workbench member converts to a pointer
    // to a CornerBench member, so base fields fit the derived table; the base fields not named
    // here stay out of it.
    static void Describe(Properties<CornerBench>& p) { JOINERY_FIELDS(p, Workbench, vice, lit); JOINERY_FIELDS(p, CornerBench, corners); }
};

TEST(PropertyFields, NamedOnceGiveTheTableOfTheExplicitForm) {
    Properties<Workbench> once, spelled;
    Workbench::Describe(once);
    Workbench::DescribeExplicitly(spelled);
    // Has to stop the test on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(once.list().size(), spelled.list().size());
    for (std::size_t i = 0; i < once.list().size(); ++i) {
        const PropertyInfo& a = once.list()[i];
        const PropertyInfo& b = spelled.list()[i];
        SCOPED_TRACE(b.name);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.refType, b.refType);
        EXPECT_EQ(a.cppType, b.cppType);
        // Stored functions cannot be compared with each other, so the loop checks that the same
        // ones are set. What they do is tried on a real object below.
        EXPECT_EQ(static_cast<bool>(a.read), static_cast<bool>(b.read));
        EXPECT_EQ(static_cast<bool>(a.setRefs), static_cast<bool>(b.setRefs));
        EXPECT_EQ(static_cast<bool>(a.setAsset), static_cast<bool>(b.setAsset));
    }

    // The accessors reach the field the name came from.
    Workbench bench;
    auto find = [&](std::string_view name) -> const PropertyInfo& {
        for (const auto& p : once.list())
            if (p.name == name) return p;
        // Records the failure and then hands back the first entry, as the lambda must return a
        // reference to something.
        ADD_FAILURE() << "no " << name;
        return once.list().front();
    };
    EXPECT_TRUE(find("drawers").read(bench, Json(4)));
    EXPECT_EQ(bench.drawers, 4);
    // An enum is read from its number, not from the name of the enumerator.
    EXPECT_TRUE(find("mood").read(bench, Json(3)));
    EXPECT_EQ(bench.mood, Mood::Busy);
    EXPECT_TRUE(find("owner").read(bench, Json("Ada")));
    EXPECT_EQ(find("owner").write(bench), Json("Ada"));
    Transform vice;
    // Takes a list even for a single reference, with elements typed as the common base Object; the
    // accessor turns them back into the field's own type.
    find("vice").setRefs(bench, {Ref<Object>(&vice)});
    EXPECT_EQ(bench.vice.get(), &vice);
    // For a list, refType names the element's type, just as for a single reference.
    EXPECT_EQ(find("clamps").refType, "Transform");
    EXPECT_EQ(find("sound").refType, "TestClip");

    Properties<CornerBench> corner;
    CornerBench::Describe(corner);
    std::vector<std::string> names;
    for (const auto& p : corner.list()) names.push_back(p.name);
    // The order is that of the two macro lines, with the base fields first because they are named
    // first.
    EXPECT_EQ(names, (std::vector<std::string>{"vice", "lit", "corners"}));
}

}  // namespace
