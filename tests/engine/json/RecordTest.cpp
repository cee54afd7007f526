/*
 * Exercises the mapping between C++ structs and JSON, where a static Map function lists a struct's
 * fields by key and both directions follow that list. ToJsonText writes the fields in the order
 * they were listed, and the golden tests fix the resulting bytes. FromJson fills a record that
 * already holds its defaults, so a missing or unusable key leaves the member as it was, with a
 * warning in the unusable case. It returns false when the top-level value is not an object. The
 * tests usually go from text through Parse into a fresh record, then compare members or the
 * record's text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/JsonText.h"
#include "engine/json/Record.h"
#include "support/LogCapture.h"

namespace {

using engine::Json;
using testing_support::ExpectLog;

// Serves as the nested record. Its defaults of -1 and 0.5 differ from zero, so a member that kept
// its default can be told from one that was zeroed.
struct Stage {
    int id = -1;
    float score = 0.5f;
    std::vector<int> stars;
    static void Map(engine::RecordMap<Stage>& m) {
        m.Field("id", &Stage::id).Field("score", &Stage::score).Field("stars", &Stage::stars);
    }
    // Lets the tests compare whole stages, and vectors or optionals of them, with EXPECT_EQ.
    bool operator==(const Stage&) const = default;
};

// Holds a spread of the value kinds a field can have. Several defaults are deliberately
// distinctive values such as 7, "guest" and 3, because many tests prove that a field was left
// alone by finding its default again.
struct Save {
    int coin = 7;
    std::int64_t uid = 0;
    bool vip = false;
    float ratio = 0.1f;
    double exact = 0.25;
    std::string name = "guest";
    std::optional<float> best;
    // Starts engaged, unlike best, so that reading null has something to clear.
    std::optional<int> lastStage = 3;
    // An 8-bit type is usually a character type in C++, yet it is written as the number 1 and
    // accepts 0 to 255.
    std::uint8_t level = 1;
    Stage current;
    std::vector<Stage> stages;
    std::map<std::string, int> counters;
    // std::vector<bool> hands out proxy objects instead of bool references, so its elements cannot
    // be read in place through a bool& as those of other vectors can.
    std::vector<bool> flags;
    // Carries any JSON value unchanged; left unset, it is written as null.
    Json extra;
    // The order of these calls is the order of keys in the written text, so moving a line breaks
    // the golden tests.
    static void Map(engine::RecordMap<Save>& m) {
        m.Field("coin", &Save::coin)
            .Field("uid", &Save::uid)
            .Field("vip", &Save::vip)
            .Field("ratio", &Save::ratio)
            .Field("exact", &Save::exact)
            .Field("name", &Save::name)
            .Field("best", &Save::best)
            .Field("lastStage", &Save::lastStage)
            .Field("level", &Save::level)
            .Field("current", &Save::current)
            .Field("stages", &Save::stages)
            .Field("counters", &Save::counters)
            .Field("flags", &Save::flags)
            .Field("extra", &Save::extra);
    }
};

Json Parse(const char* text) {
    // A failed parse is recorded without stopping the test, and the null returned in that case is
    // then refused by FromJson as a non-object.
    auto j = engine::ParseJson(text, "Test");
    EXPECT_TRUE(j) << text;
    return j.value_or(Json());
}

TEST(Record, GoldenBytesForDefaults) {
    // An empty optional and an unset Json are both written as null, not left out, so the text has
    // a key for each mapped field.
    EXPECT_EQ(engine::ToJsonText(Save{}),
              R"({"coin":7,"uid":0,"vip":false,"ratio":0.10000000149011612,"exact":0.25,"name":"guest",)"
              R"("best":null,"lastStage":3,"level":1,"current":{"id":-1,"score":0.5,"stars":[]},"stages":[],)"
              R"("counters":{},"flags":[],"extra":null})");
}

TEST(Record, GoldenBytesForAFilledRecord) {
    Save s;
    s.coin = -12;
    s.uid = 9007199254740993;  // not representable as a double: must stay an integer
    s.vip = true;
    s.ratio = 1.0f / 3.0f;
    s.name = "\xe6\x9c\xa8\xe5\xb7\xa5 \"q\"";
    s.best = 0.1f;
    s.lastStage.reset();
    s.level = 255;
    s.current = {4, 2.5f, {1, 2}};
    // Negative zero keeps its sign and comes out as -0.0.
    s.stages = {{1, 0.3f, {3}}, {2, -0.0f, {}}};
    // Given as b then a, but std::map sorts its keys, so the text has a first. The Json object in
    // extra keeps z before a, as inserted.
    s.counters = {{"b", 2}, {"a", 1}};
    s.flags = {true, false};
    s.extra = Json::object({{"z", 1}, {"a", Json::array({"x"})}});
    EXPECT_EQ(engine::ToJsonText(s),
              R"({"coin":-12,"uid":9007199254740993,"vip":true,"ratio":0.3333333432674408,"exact":0.25,)"
              "\"name\":\"\xe6\x9c\xa8\xe5\xb7\xa5 \\\"q\\\"\","
              R"("best":0.10000000149011612,"lastStage":null,"level":255,)"
              R"("current":{"id":4,"score":2.5,"stars":[1,2]},)"
              R"("stages":[{"id":1,"score":0.30000001192092896,"stars":[3]},{"id":2,"score":-0.0,"stars":[]}],)"
              R"("counters":{"a":1,"b":2},"flags":[true,false],"extra":{"z":1,"a":["x"]}})");
}

TEST(Record, RoundTripsThroughText) {
    Save s;
    s.uid = -5;
    s.ratio = 0.7f;
    s.best = 123.456f;
    s.current = {9, 0.1f, {5}};
    s.stages = {{1, 0.3f, {3, 4}}};
    s.counters = {{"k", -1}};
    s.flags = {false, true, true};
    s.extra = "raw";
    std::string text = engine::ToJsonText(s);

    // Starts from defaults, so the members compared below can match s only if they were read from
    // the text.
    Save back;
    ASSERT_TRUE(engine::FromJson(Parse(text.c_str()), back, "Test"));
    EXPECT_EQ(back.uid, s.uid);
    EXPECT_EQ(back.ratio, s.ratio);  // widening then narrowing is exact
    EXPECT_EQ(back.best, s.best);
    EXPECT_EQ(back.current, s.current);
    EXPECT_EQ(back.stages, s.stages);
    EXPECT_EQ(back.counters, s.counters);
    EXPECT_EQ(back.flags, s.flags);
    EXPECT_EQ(back.extra, s.extra);
    // Also covers the members not compared one by one above, such as coin, name and lastStage.
    EXPECT_EQ(engine::ToJsonText(back), text);
}

TEST(Record, MissingKeysKeepDefaultsSilently) {
    // Discards lines captured earlier, so the check at the end sees just what this read logged.
    testing_support::TakeLines();
    Save s;
    // The text has an unknown key as well as missing ones; neither kind is worth a warning.
    ASSERT_TRUE(engine::FromJson(Parse(R"({"coin":3,"current":{"id":8},"unknown":[1]})"), s, "Test"));
    EXPECT_EQ(s.coin, 3);
    EXPECT_EQ(s.name, "guest");
    EXPECT_EQ(s.lastStage, 3);
    EXPECT_EQ(s.current.id, 8);
    EXPECT_EQ(s.current.score, 0.5f);  // a nested record keeps its own defaults too
    EXPECT_TRUE(testing_support::TakeLines().empty());
}

TEST(Record, NullClearsAnOptionalButIsMistypedElsewhere) {
    Save s;
    {
        // The one warning is for coin. Null for lastStage is a proper value meaning empty, so it
        // passes without comment.
        ExpectLog warn(engine::LogLevel::Warning, "[Test] field 'coin' expected an integer, got null");
        ASSERT_TRUE(engine::FromJson(Parse(R"({"lastStage":null,"coin":null,"best":1.5})"), s, "Test"));
    }
    EXPECT_FALSE(s.lastStage);
    EXPECT_EQ(s.coin, 7);
    EXPECT_EQ(s.best, 1.5f);
}

// Each row sets one key to a value the field cannot take; the field keeps its default and the
// warning names the field and the reason.
struct MistypedCase {
    // Text of a whole object, not just of the value.
    const char* json;
    // May be a fragment of the logged line: most rows leave out the context prefix, and some stop
    // before the type that was found.
    const char* warning;
};

class RecordMistyped : public ::testing::TestWithParam<MistypedCase> {};

TEST_P(RecordMistyped, IsTreatedAsMissingWithAWarning) {
    const auto& c = GetParam();
    Save s;
    Save defaults;
    {
        ExpectLog warn(engine::LogLevel::Warning, c.warning);
        // A bad field does not make the read fail; the result is still true and the fault shows
        // only in the log.
        ASSERT_TRUE(engine::FromJson(Parse(c.json), s, "SaveLoad"));
    }
    // Comparing the full text shows that nothing was half applied. For stars given as [1,"2"] the
    // good first element is dropped with the bad one, and counters with one bad entry stays empty.
    EXPECT_EQ(engine::ToJsonText(s), engine::ToJsonText(defaults));
}

// The integer rows probe both sides of the type's limits and both spellings. A fraction such as
// 1.5 is reported as not an integer, while 2147483648.0 is whole but out of range. The row
// 9223372036854775808.0 is 2^63, one past the largest int64; that largest value itself rounds up
// to 2^63 as a double, so a plain "greater than max" test on doubles would miss it. Converting an
// out-of-range double to an integer is undefined, so the range has to be settled first.
INSTANTIATE_TEST_SUITE_P(
    Cases, RecordMistyped,
    ::testing::Values(
        MistypedCase{R"({"coin":"12"})", "[SaveLoad] field 'coin' expected an integer, got string"},
        MistypedCase{R"({"coin":1.5})", "field 'coin' expected an integer, got 1.5"},
        MistypedCase{R"({"coin":2147483648})", "field 'coin' value 2147483648 is out of range"},
        MistypedCase{R"({"coin":-2147483649})", "field 'coin' value -2147483649 is out of range"},
        MistypedCase{R"({"coin":3e9})", "field 'coin' value 3000000000.0 is out of range"},
        MistypedCase{R"({"coin":2147483648.0})", "field 'coin' value 2147483648.0 is out of range"},
        MistypedCase{R"({"coin":1e20})", "field 'coin' value 1e+20 is out of range"},
        MistypedCase{R"({"coin":1e300})", "field 'coin' value 1e+300 is out of range"},
        MistypedCase{R"({"coin":-1e300})", "field 'coin' value -1e+300 is out of range"},
        MistypedCase{R"({"coin":-0.5})", "field 'coin' expected an integer, got -0.5"},
        MistypedCase{R"({"coin":true})", "field 'coin' expected an integer, got boolean"},
        MistypedCase{R"({"uid":18446744073709551615})", "field 'uid' value 18446744073709551615 is out of range"},
        MistypedCase{R"({"uid":9.3e18})", "field 'uid' value 9.3e+18 is out of range"},
        MistypedCase{R"({"uid":9223372036854775808.0})", "field 'uid' value 9.223372036854776e+18 is out of range"},
        MistypedCase{R"({"level":256})", "field 'level' value 256 is out of range"},
        MistypedCase{R"({"level":-1})", "field 'level' value -1 is out of range"},
        MistypedCase{R"({"level":256.0})", "field 'level' value 256.0 is out of range"},
        MistypedCase{R"({"level":-1e300})", "field 'level' value -1e+300 is out of range"},
        MistypedCase{R"({"vip":1})", "field 'vip' expected a boolean, got number"},
        MistypedCase{R"({"ratio":"0.5"})", "field 'ratio' expected a number, got string"},
        MistypedCase{R"({"ratio":1e39})", "field 'ratio' value 1e+39 is out of range"},
        MistypedCase{R"({"ratio":-1e300})", "field 'ratio' value -1e+300 is out of range"},
        MistypedCase{R"({"best":1e300})", "field 'best' value 1e+300 is out of range"},
        MistypedCase{R"({"exact":[1]})", "field 'exact' expected a number, got array"},
        MistypedCase{R"({"name":5})", "field 'name' expected a string, got number"},
        MistypedCase{R"({"best":"x"})", "field 'best' expected a number, got string"},
        MistypedCase{R"({"current":[]})", "field 'current' expected an object, got array"},
        MistypedCase{R"({"current":{"id":"x"}})", "field 'current.id' expected an integer"},
        MistypedCase{R"({"current":{"stars":[1,"2"]}})", "field 'current.stars' element 1: expected an integer"},
        MistypedCase{R"({"stages":{}})", "field 'stages' expected an array, got object"},
        MistypedCase{R"({"stages":[{"id":1},7]})", "field 'stages' element 1: expected an object, got number"},
        MistypedCase{R"({"counters":{"a":1,"b":"2"}})", "field 'counters' key \"b\": expected an integer"},
        MistypedCase{R"({"counters":[]})", "field 'counters' expected an object, got array"},
        MistypedCase{R"({"flags":[true,0]})", "field 'flags' element 1: expected a boolean"}));

TEST(Record, WholeNumbersWrittenAsFloatsReadIntoIntegers) {
    Save s;
    // What counts is the value, not the spelling: -4.0, 1e15 and 255.0 have no fractional part and
    // fit their fields, so no warning is due.
    ASSERT_TRUE(engine::FromJson(Parse(R"({"coin":-4.0,"uid":1e15,"level":255.0})"), s, "Test"));
    EXPECT_EQ(s.coin, -4);
    EXPECT_EQ(s.uid, 1000000000000000);
    EXPECT_EQ(s.level, 255);
}

// The ends of each field's range are taken, whichever way the number is written; the rows just
// past them are in the mistyped table above.
TEST(Record, NumbersAtTheEndsOfTheirRangeAreTaken) {
    struct Case {
        const char* json;
        const char* written;  // the record's text for the field afterwards
    };
    // -2^63 is exactly representable as a double, so it is accepted although +2^63 is not. The
    // ratio row comes back as -3.3999999521443642e+38 because the value is rounded to the nearest
    // float and then widened for writing.
    const Case cases[] = {
        {R"({"coin":2147483647.0})", R"("coin":2147483647)"},
        {R"({"coin":-2147483648.0})", R"("coin":-2147483648)"},
        {R"({"uid":9223372036854775807})", R"("uid":9223372036854775807)"},
        {R"({"uid":-9223372036854775808.0})", R"("uid":-9223372036854775808)"},
        {R"({"level":0.0})", R"("level":0)"},
        {R"({"ratio":-3.4e38})", R"("ratio":-3.3999999521443642e+38)"},
        {R"({"exact":1e300})", R"("exact":1e+300)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        Save s;
        ASSERT_TRUE(engine::FromJson(Parse(c.json), s, "Test"));
        // The cases touch fields of different types, so the written text is searched instead of
        // comparing a member.
        EXPECT_NE(engine::ToJsonText(s).find(c.written), std::string::npos) << engine::ToJsonText(s);
    }
}

TEST(Record, ABadFieldInsideAListElementKeepsTheRestOfTheList) {
    Save s;
    {
        // The path names the element by index, counting from zero, and then the field inside it.
        // The damage stops at that field because the element is an object; an element of the wrong
        // type, such as the 7 in the table above, costs the whole list.
        ExpectLog warn(engine::LogLevel::Warning, "[Test] field 'stages[1].score' expected a number");
        ASSERT_TRUE(engine::FromJson(Parse(R"({"stages":[{"id":1},{"id":2,"score":"high"}]})"), s, "Test"));
    }
    ASSERT_EQ(s.stages.size(), 2u);
    EXPECT_EQ(s.stages[0], (Stage{1, 0.5f, {}}));
    // The second stage keeps the id it was given, and its score falls back to the default 0.5.
    EXPECT_EQ(s.stages[1], (Stage{2, 0.5f, {}}));
}

TEST(Record, ListsAndMapsAreReplacedNotAppended) {
    Save s;
    s.stages = {{1, 0.5f, {}}, {2, 0.5f, {}}};
    s.counters = {{"old", 1}};
    // Both members hold entries beforehand. A read that merged would leave three stages, or keep
    // the key "old" beside "new".
    ASSERT_TRUE(engine::FromJson(Parse(R"({"stages":[{"id":3}],"counters":{"new":2}})"), s, "Test"));
    EXPECT_EQ(s.stages, (std::vector<Stage>{{3, 0.5f, {}}}));
    EXPECT_EQ(s.counters, (std::map<std::string, int>{{"new", 2}}));
}

// Nests the supported kinds in one another: an optional record, maps of records and of lists, a
// list of lists, and a list of optionals.
struct Layout {
    std::optional<Stage> pinned;
    std::map<std::string, Stage> byName;
    std::vector<std::vector<int>> grid;
    std::map<std::string, std::vector<float>> curves;
    std::vector<std::optional<int>> slots;
    static void Map(engine::RecordMap<Layout>& m) {
        m.Field("pinned", &Layout::pinned)
            .Field("byName", &Layout::byName)
            .Field("grid", &Layout::grid)
            .Field("curves", &Layout::curves)
            .Field("slots", &Layout::slots);
    }
};

TEST(Record, ContainersOfContainersAndRecords) {
    Layout l;
    l.pinned.emplace().id = 5;  // (emplace: g++ 12 with sanitizers misreads assigning a whole Stage)
    l.pinned->score = 1.0f;
    l.byName = {{"oak", {1, 0.25f, {2}}}};
    l.grid = {{1, 2}, {}, {3}};
    l.curves = {{"ease", {0.0f, 0.1f}}};
    // An empty optional inside a list is written as null and keeps its position, so the list still
    // has two elements when read back.
    l.slots = {1, std::nullopt};
    const std::string text = engine::ToJsonText(l);
    EXPECT_EQ(text,
              R"({"pinned":{"id":5,"score":1.0,"stars":[]},"byName":{"oak":{"id":1,"score":0.25,"stars":[2]}},)"
              R"("grid":[[1,2],[],[3]],"curves":{"ease":[0.0,0.10000000149011612]},"slots":[1,null]})");
    Layout back;
    ASSERT_TRUE(engine::FromJson(Parse(text.c_str()), back, "Test"));
    // Layout has no equality operator, so the round trip is compared as text.
    EXPECT_EQ(engine::ToJsonText(back), text);

    // A map key appears in the path quoted and in square brackets, unlike a list index. This
    // expectation stays active to the end of the test.
    ExpectLog warn(engine::LogLevel::Warning, "[Test] field 'byName[\"oak\"].id' expected an integer");
    Layout partial;
    ASSERT_TRUE(engine::FromJson(Parse(R"({"byName":{"oak":{"id":"x","score":2}},"pinned":{"id":2}})"), partial, "Test"));
    // The entry survives its bad id: id stays at -1 while score takes 2, a JSON integer read into
    // a float.
    EXPECT_EQ(partial.byName.at("oak"), (Stage{-1, 2.0f, {}}));
    // The optional was empty before, so a new Stage is made with its own defaults and then given
    // id 2.
    EXPECT_EQ(partial.pinned, (Stage{2, 0.5f, {}}));
}

TEST(Record, NonObjectInputIsRefusedAndLeavesTheRecordAlone) {
    for (const char* text : {"[]", "null", "3", "\"coin\""}) {
        SCOPED_TRACE(text);
        Save s;
        // Differs from the default 7, so the check after the call would notice a record that was
        // reset as well as one that was overwritten.
        s.coin = 99;
        // The message has no field name, since it is the top-level value that is wrong.
        ExpectLog warn(engine::LogLevel::Warning, "[Test] expected an object");
        EXPECT_FALSE(engine::FromJson(Parse(text), s, "Test"));
        EXPECT_EQ(s.coin, 99);
    }
}

}  // namespace

namespace {
// Wraps a map that keeps insertion order, in contrast to the sorted std::map used by the other
// records.
struct Ordered {
    engine::OrderedMap<int> byId;
    static void Map(engine::RecordMap<Ordered>& m) { m.Field("byId", &Ordered::byId); }
};
}  // namespace

TEST(Record, AnOrderedMapReadsAndWritesItsKeysInTheirOrder) {
    Ordered r;
    // The keys are neither ascending nor descending, so sorting in either direction would show.
    auto parsed = engine::ParseJson(R"({"byId":{"z":1,"a":2,"m":3}})", "test");
    ASSERT_TRUE(parsed);
    ASSERT_TRUE(engine::FromJson(*parsed, r, "test"));
    std::vector<std::string> keys;
    for (const auto& [k, v] : r.byId) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));

    r.byId["b"] = 4;   // new keys go last
    r.byId["z"] = 9;   // and old ones keep their place
    // Emplacing an existing key reports false and leaves the stored 2 alone, whereas assignment
    // through the brackets above did replace a value.
    EXPECT_FALSE(r.byId.emplace("a", 7).second);
    EXPECT_EQ(r.byId["a"], 2);
    EXPECT_EQ(engine::ToJsonText(r), R"({"byId":{"z":9,"a":2,"m":3,"b":4}})");
    // Erasing by key returns the number of entries removed, so the second try gives 0. The
    // remaining keys close up without changing order.
    EXPECT_EQ(r.byId.erase("a"), 1u);
    EXPECT_EQ(r.byId.erase("a"), 0u);
    EXPECT_EQ(engine::ToJsonText(r), R"({"byId":{"z":9,"m":3,"b":4}})");
}
