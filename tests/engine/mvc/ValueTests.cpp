/*
 * Tests Value, the variant that carries arguments and notification bodies, from construction
 * through reading back. Each value has one kind, and a getter of another kind logs a warning and
 * returns a default instead of failing hard. The tests read the captured log through a shared
 * helper, so they can tell a silent read from one that warned. Objects are held as references that
 * may die, while records and lists are shared between copies.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/mvc/Value.h"
#include "support/LogCapture.h"

using engine::Value;
using Kind = engine::Value::Kind;

namespace {

// Two unrelated classes under the same base, so a reference to one can be asked for as the other
// and must be refused.
struct Thing : engine::Object {};
struct OtherThing : engine::Object {};

struct Score {
    int points = 0;
};
// Derives from Score to show that records are matched by their exact class, in both directions.
struct BonusScore : Score {};

// Warnings logged by Value since the last call.
std::vector<std::string> TakeValueWarnings() {
    // Empties the whole captured log and keeps the lines that begin with "[Value.", so a call also
    // discards lines from other sources.
    std::vector<std::string> out;
    for (auto& line : testing_support::TakeLines())
        if (line.rfind("[Value.", 0) == 0) out.push_back(line);
    return out;
}

// Starts each test with no warnings on record, so a test can assert that none came.
class ValueTest : public ::testing::Test {
protected:
    void SetUp() override { testing_support::TakeLines(); }
};

TEST_F(ValueTest, ConstructionPicksTheKind) {
    Thing thing;
    struct Case {
        const char* label;
        Value value;
        Kind kind;
    };
    // An empty Ref and a null texture pointer keep the kinds Object and Texture. Just the default
    // value and nullptr become Null, so a receiver can still tell what was meant to be sent.
    const Case cases[] = {
        {"default", Value(), Kind::Null},
        {"nullptr", Value(nullptr), Kind::Null},
        {"bool", Value(false), Kind::Bool},
        {"short", Value(static_cast<short>(-3)), Kind::Int},
        {"uint8", Value(std::uint8_t{200}), Kind::Int},
        {"unsigned", Value(4000000000u), Kind::Int},
        {"float", Value(0.1f), Kind::Double},
        {"literal", Value("text"), Kind::String},
        {"string_view", Value(std::string_view("text")), Kind::String},
        {"Vector2", Value(engine::Vector2(1, 2)), Kind::Vector2},
        {"Vector3", Value(engine::Vector3(1, 2, 3)), Kind::Vector3},
        {"Vector4", Value(engine::Vector4(1, 2, 3, 4)), Kind::Vector4},
        {"Quaternion", Value(engine::Quaternion(1, 0, 0, 0)), Kind::Quaternion},
        {"Color", Value(engine::Color(1, 0, 0)), Kind::Color},
        {"Ref<Thing>", Value(engine::Ref<Thing>(thing)), Kind::Object},
        {"empty Ref", Value(engine::Ref<Thing>()), Kind::Object},
        {"texture", Value(std::shared_ptr<engine::Texture2D>()), Kind::Texture},
        {"record", Value::Record(std::make_shared<Score>()), Kind::Record},
        {"list", Value::List({1, "two"}), Kind::List},
        {"empty list", Value(std::vector<Value>{}), Kind::List},
    };
    for (const auto& c : cases) {
        // Adds the case label to any failure message, since the loop reports the same source line
        // for each case.
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.value.kind(), c.kind) << Value::KindName(c.value.kind());
        EXPECT_EQ(c.value.IsNull(), c.kind == Kind::Null);
    }
}

TEST_F(ValueTest, NumbersKeepTheirValueThroughConversion) {
    EXPECT_EQ(Value(std::uint8_t{200}).AsInt(), 200);
    // 4000000000 is above the int maximum of 2147483647, so it is read back as 64 bits to show
    // that nothing was cut off or turned negative.
    EXPECT_EQ(Value(4000000000u).AsInt64(), 4000000000);
    EXPECT_EQ(Value(std::numeric_limits<std::int64_t>::min()).AsInt64(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(Value(std::numeric_limits<int>::min()).AsInt(), std::numeric_limits<int>::min());
    // A float is widened exactly, so reading it back as float gives the same float.
    EXPECT_EQ(Value(0.1f).AsDouble(), static_cast<double>(0.1f));
    EXPECT_EQ(Value(0.1f).AsFloat(), 0.1f);
    // Ints are numbers too: a handler reading a double is not bothered by how it was sent.
    EXPECT_EQ(Value(3).AsDouble(), 3.0);
    EXPECT_EQ(Value(-2).AsFloat(), -2.f);
    EXPECT_TRUE(TakeValueWarnings().empty());
}

TEST_F(ValueTest, IntOutsideIntRangeIsRefused) {
    const Value big(std::int64_t{3'000'000'000});
    {
        testing_support::ExpectLog guard(engine::LogLevel::Warning, "[Value.AsInt] 3000000000 does not fit");
        // The result is the default 0, not the wrapped number that narrowing to 32 bits would
        // give. The value itself is unchanged, as the 64-bit read below shows.
        EXPECT_EQ(big.AsInt(), 0);
    }
    EXPECT_EQ(big.AsInt64(), 3'000'000'000);
}

// Every getter against one value of every kind: the matching getters read silently, every
// other one warns once, naming itself, and returns its kind's default.
TEST_F(ValueTest, WrongKindGettersWarnAndReturnDefaults) {
    // Has to outlive the samples: the Ref among them does not own it.
    Thing thing;
    const std::vector<Value> samples = {
        Value(),
        Value(true),
        Value(7),
        Value(2.5),
        Value("text"),
        Value(engine::Vector2(1, 2)),
        Value(engine::Vector3(1, 2, 3)),
        Value(engine::Vector4(1, 2, 3, 4)),
        Value(engine::Quaternion(0.5f, 0.5f, 0.5f, 0.5f)),
        Value(engine::Color(0.1f, 0.2f, 0.3f, 0.4f)),
        Value(engine::Ref<Thing>(thing)),
        Value(std::shared_ptr<engine::Texture2D>()),
        Value::Record(std::make_shared<Score>(Score{5})),
        Value::List({1, 2}),
    };
    // Pairs a getter with the kinds it reads silently. The function calls the getter and reports
    // whether the result equals that getter's default.
    struct Getter {
        const char* name;
        std::set<Kind> accepts;
        std::function<bool(const Value&)> readsDefault;
    };
    // The double and float getters also accept ints. The object, texture and record getters accept
    // Null, which reads as an empty result without a warning. The quaternion default is (1, 0, 0,
    // 0) rather than all zeros.
    const Getter getters[] = {
        {"AsBool", {Kind::Bool}, [](const Value& v) { return v.AsBool() == false; }},
        {"AsInt", {Kind::Int}, [](const Value& v) { return v.AsInt() == 0; }},
        {"AsInt64", {Kind::Int}, [](const Value& v) { return v.AsInt64() == 0; }},
        {"AsDouble", {Kind::Double, Kind::Int}, [](const Value& v) { return v.AsDouble() == 0.0; }},
        {"AsFloat", {Kind::Double, Kind::Int}, [](const Value& v) { return v.AsFloat() == 0.f; }},
        {"AsString", {Kind::String}, [](const Value& v) { return v.AsString().empty(); }},
        {"AsVector2", {Kind::Vector2}, [](const Value& v) { return v.AsVector2() == engine::Vector2(0.f); }},
        {"AsVector3", {Kind::Vector3}, [](const Value& v) { return v.AsVector3() == engine::Vector3(0.f); }},
        {"AsVector4", {Kind::Vector4}, [](const Value& v) { return v.AsVector4() == engine::Vector4(0.f); }},
        {"AsQuaternion", {Kind::Quaternion},
         [](const Value& v) { return v.AsQuaternion() == engine::Quaternion(1, 0, 0, 0); }},
        {"AsColor", {Kind::Color}, [](const Value& v) { return v.AsColor() == engine::Color(); }},
        {"AsObject", {Kind::Object, Kind::Null}, [](const Value& v) { return !v.AsObject(); }},
        {"AsTexture", {Kind::Texture, Kind::Null}, [](const Value& v) { return v.AsTexture() == nullptr; }},
        {"AsRecord", {Kind::Record, Kind::Null}, [](const Value& v) { return v.AsRecord<Score>() == nullptr; }},
        {"AsList", {Kind::List}, [](const Value& v) { return v.AsList().empty(); }},
        {"At", {Kind::List}, [](const Value& v) { return v.At(0).IsNull(); }},
    };
    // Runs 14 samples against 16 getters, 224 pairs. A new kind needs a sample here and a getter
    // entry above to be covered.
    for (const auto& value : samples) {
        for (const auto& getter : getters) {
            SCOPED_TRACE(std::string(getter.name) + " of a " + std::string(Value::KindName(value.kind())));
            if (getter.accepts.count(value.kind())) {
                // Called for its effect on the log. The result is ignored because a matching
                // sample such as 7 rightly differs from the default.
                getter.readsDefault(value);
                EXPECT_TRUE(TakeValueWarnings().empty());
                continue;
            }
            // The closing bracket is part of the expected text, so a warning from AsInt64 cannot
            // pass for one from AsInt.
            testing_support::ExpectLog guard(engine::LogLevel::Warning, "[Value." + std::string(getter.name) + "]");
            EXPECT_TRUE(getter.readsDefault(value));
            // Exactly one warning is allowed, and taking it also empties the log for the next
            // pair.
            EXPECT_EQ(TakeValueWarnings().size(), 1u);
        }
    }
}

TEST_F(ValueTest, WrongKindWarningNamesBothKinds) {
    testing_support::ExpectLog guard(engine::LogLevel::Warning, "[Value.AsInt] expected int, the value is string");
    // The text "12" is not parsed into a number; a string stays a string and the int getter gives
    // 0.
    EXPECT_EQ(Value("12").AsInt(), 0);
}

TEST_F(ValueTest, ObjectsTravelAsRefsThatMayDie) {
    auto thing = std::make_unique<Thing>();
    const Value value{engine::Ref<Thing>(*thing)};
    // Copied while the object is alive, so the checks after its death show that a copy notices it
    // too.
    const Value copy = value;
    EXPECT_EQ(value.AsObject<Thing>().get(), thing.get());
    EXPECT_EQ(value.AsObject().get(), thing.get());  // as the base class
    {
        testing_support::ExpectLog guard(engine::LogLevel::Warning, "[Value.AsObject] expected class");
        EXPECT_FALSE(value.AsObject<OtherThing>());
    }
    thing.reset();
    // Drops the class warning logged above, so the final check covers just the reads from the dead
    // object.
    TakeValueWarnings();
    // A receiver finds it gone, whatever class it asks for; that is not a mistake.
    EXPECT_EQ(copy.kind(), Kind::Object);
    EXPECT_FALSE(copy.AsObject<Thing>());
    EXPECT_FALSE(copy.AsObject<OtherThing>());
    EXPECT_TRUE(TakeValueWarnings().empty());
}

TEST_F(ValueTest, RecordsComeBackOnlyAsTheirOwnClass) {
    auto score = std::make_shared<Score>(Score{42});
    std::weak_ptr<Score> watch = score;
    const Value value = Value::Record(score);
    // Gives up the test's own pointer. The weak pointer does not own the record, so if it has not
    // expired, the value is what keeps it alive.
    score.reset();
    ASSERT_FALSE(watch.expired()) << "the value shares the record";

    auto back = value.AsRecord<Score>();
    ASSERT_NE(back, nullptr);
    // Same address, so the getter returns the shared record itself and not a copy.
    EXPECT_EQ(back.get(), watch.lock().get());
    EXPECT_EQ(back->points, 42);
    EXPECT_TRUE(value.HoldsRecord<Score>());
    // The question is answered quietly here, while asking AsRecord for the wrong class logs a
    // warning; a receiver can use it to test first.
    EXPECT_FALSE(value.HoldsRecord<BonusScore>());

    {
        testing_support::ExpectLog guard(engine::LogLevel::Warning, "[Value.AsRecord] expected class");
        EXPECT_EQ(value.AsRecord<BonusScore>(), nullptr);
        EXPECT_EQ(value.AsRecord<std::string>(), nullptr);
    }
    // The class is matched exactly: a derived record is not read through its base.
    const Value bonus = Value::Record(std::make_shared<BonusScore>());
    {
        testing_support::ExpectLog guard(engine::LogLevel::Warning, "[Value.AsRecord] expected class");
        EXPECT_EQ(bonus.AsRecord<Score>(), nullptr);
    }
    EXPECT_NE(bonus.AsRecord<BonusScore>(), nullptr);
}

TEST_F(ValueTest, ListsIndexWithBoundsCheck) {
    const Value list = Value::List({7, "two", engine::Vector3(1, 2, 3), Value::List({true})});
    ASSERT_EQ(list.AsList().size(), 4u);
    EXPECT_EQ(list.At(0).AsInt(), 7);
    EXPECT_EQ(list.At(1).AsString(), "two");
    EXPECT_EQ(list.At(2).AsVector3(), engine::Vector3(1, 2, 3));
    EXPECT_TRUE(list.At(3).At(0).AsBool());

    const Value copy = list;
    // Comparing addresses shows that copying the value did not copy its elements.
    EXPECT_EQ(&copy.AsList(), &list.AsList()) << "copies share one list";

    {
        testing_support::ExpectLog guard(engine::LogLevel::Warning, "[Value.At] index 4 is outside a list of 4");
        // A list of 4 has indices 0 to 3, so 4 is the first one refused, and the result is a Null
        // value.
        EXPECT_TRUE(list.At(4).IsNull());
    }
    {
        testing_support::ExpectLog guard(engine::LogLevel::Warning, "[Value.At] index 0 is outside a list of 0");
        // An empty list is still a list, so the warning speaks of the index and not of a wrong
        // kind.
        EXPECT_TRUE(Value::List({}).At(0).IsNull());
    }
}

}  // namespace
