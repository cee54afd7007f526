// The player-level record: byte-stable text pinned by fixture files and fingerprints, forgiving
// reading of local files, and refusal of hostile downloaded records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "data/CustomConfig.h"
#include "data/LevelRecords.h"
#include "engine/crypto/Md5.h"
#include "engine/json/JsonText.h"
#include "engine/json/Record.h"
#include "engine/platform/Paths.h"
#include "DataFixture.h"
#include "LevelSamples.h"
#include "framework/managers/GlobalMgr.h"
#include "support/LogCapture.h"

namespace data_test {
namespace {

using namespace game::CustomProxyRecords;
using engine::LogLevel;
using testing_support::ExpectLog;

// Puts level records through three paths: writing with ToJsonText against stored text and hashes,
// reading local text with ParseConfigJson, which fills gaps with defaults, and reading downloaded
// text with ParseDownloadedConfig, which also takes the cell limits of the known templates and
// refuses a bad record with a logged reason. CompletedLevel supplies the filled-in record that
// tests edit or damage. The last test passes a record through GlobalMgr and checks that both sides
// hold one object.
std::string Fixture(const std::string& name) {
    std::filesystem::path folder;
    // The environment variable comes first because __FILE__ is a path from build time, which may
    // not exist where the test runs.
    if (const char* source = std::getenv("JOINERY_SOURCE_DIR")) folder = std::filesystem::path(source) / "tests/data";
    else folder = std::filesystem::path(__FILE__).parent_path();
    auto text = engine::ReadTextFile((folder / "fixtures" / name).string());
    // EXPECT does not stop the test, so a missing file goes on as empty text and the caller's
    // comparison fails as well, with the file named here.
    EXPECT_TRUE(text) << "missing fixture " << name;
    return text.value_or("");
}

TEST(CustomConfigTest, RecordsAreWrittenByteIdenticallyToTheFixtures) {
    struct Case {
        const char* fixture;
        ConfigJson level;
        // Checked besides the fixture text: overwriting the fixture with new output still fails
        // until this hash is changed too.
        const char* fileMd5;
        // Taken over level.Config alone, not over the fields around it.
        const char* fingerprint;
    };
    const Case cases[] = {
        {"new_level.json", ConfigJson{}, "a00490e1f9813a69e21fe8a7001931de", "629de9d359e7e73cfd474de285ce063d"},
        {"completed_level.json", CompletedLevel(), "2ee26dc83872ac05c811239477a82c68", "4451da45d2597ed5757ea3601fe20139"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::string expected = Fixture(c.fixture);
        std::string written = engine::ToJsonText(c.level);
        EXPECT_EQ(written, expected);
        EXPECT_EQ(engine::Md5Hex(written), c.fileMd5);
        EXPECT_EQ(ConfigFingerprint(c.level.Config), c.fingerprint);
        // Reading the fixture and writing it again gives the same bytes.
        auto back = ParseConfigJson(expected, "test");
        ASSERT_TRUE(back);
        EXPECT_EQ(engine::ToJsonText(*back), expected);
    }
}

TEST(CustomConfigTest, NewLevelTextCarriesTheDefaults) {
    std::string text = engine::ToJsonText(ConfigJson{});
    // The long MapShowOffset is the float nearest to 0.1 written with double digits. Unset texts
    // are written as null rather than left out, and ColliderScale keeps its ".0" where the integer
    // MatIndex has none.
    for (const char* part : {R"("Index":null)", R"("MD5":null)", R"("MapShowOffset":0.10000000149011612)",
                             R"("IndexOffset":"-372,21")", R"("ExecuteOrder":"M")", R"("MakePlay":"M")",
                             R"("MotSetting":{"DirX":"X","DirY":"Y","DirZ":"Z","DirXR":"XR","DirYR":"YR","DirZR":"ZR"})",
                             R"("ColliderScale":1.0)", R"("MatIndex":1)"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
}

TEST(CustomConfigTest, FingerprintIgnoresTheAssemblyDirections) {
    ConfigJson level = CompletedLevel();
    std::string before = ConfigFingerprint(level.Config);
    // One direction is replaced and another emptied, in a main part and in a sub part, and neither
    // may change the fingerprint.
    level.Config.MainParts.DirectionMotion = "ZR";
    level.Config.SubParts[0].DirectionMotion.clear();
    EXPECT_EQ(ConfigFingerprint(level.Config), before);
    // A cell count does count. This also shows that the check above did not pass merely because
    // sub parts are left out of the fingerprint.
    level.Config.SubParts[0].Subsection[2] = 4;
    EXPECT_NE(ConfigFingerprint(level.Config), before);
}

TEST(CustomConfigTest, MissingKeysKeepTheDefaults) {
    // Only DistanceMax is given inside VecInfo, yet ColliderScale beside it must still read 1.0:
    // defaults hold key by key at each depth, not only for objects that are missing as a whole.
    auto level = ParseConfigJson(R"({"FrameId":2,"Config":{"MainParts":{"VecInfo":{"DistanceMax":3}}}})", "test");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->FrameId, 2);
    EXPECT_TRUE(level->Config.SubParts.empty());
    EXPECT_EQ(level->Config.MainParts.VecInfo.ColliderScale, 1.0);
    EXPECT_EQ(level->Config.MainParts.VecInfo.DistanceMax, 3.0);
    EXPECT_EQ(level->Config.IndexOffset, "-372,21");
    EXPECT_FALSE(level->Index);

    // The text is valid JSON, but a level must be an object at its root.
    ExpectLog notObject(LogLevel::Warning, "expected an object");
    EXPECT_FALSE(ParseConfigJson("[1]", "test"));
}

TEST(LevelConfigJsonTest, CachedRecordWithoutLevelWritesNull) {
    game::LevelConfigJson record;
    record.lid = 5;
    std::string text = engine::ToJsonText(record);
    // Comparing the whole text pins the order of the keys as well as their values.
    EXPECT_EQ(text,
              R"({"lid":5,"uid":0,"cid":0,"grade":0,"lName":null,"uName":null,"time":null,"config":null,)"
              R"("cubeActions":null,"objIndex":null,"step":-1})");
    // The null must read back as no config at all, not as a config full of defaults.
    game::LevelConfigJson back;
    ASSERT_TRUE(engine::FromJson(*engine::ParseJson(text, "test"), back, "test"));
    EXPECT_FALSE(back.config);
    EXPECT_EQ(back.step, -1);
}

TEST(LevelCellDataTest, Defaults) {
    game::LevelCellData row;
    // A row that nothing has filled in counts as deleted. Its grade of -1 differs from the 0 that
    // a default LevelConfigJson writes.
    EXPECT_EQ(row.status, game::LevelState::delete_);
    EXPECT_EQ(row.myGrade, -1);
    EXPECT_FALSE(row.levelName);
    EXPECT_TRUE(row.guid.empty());
    EXPECT_FALSE(row.scrollRect);
}

// The largest cell count on each axis, by template name; the least is 1. Stool's 5 and Peg's 4 are
// the upper ends quoted in the refusals "outside 1..5" and "outside 1..4".
CustomTemplateBounds Bounds() { return {{{"Stool", {5, 5, 5}}, {"Peg", {1, 1, 4}}}}; }

TEST(DownloadedConfigTest, WellFormedLevelIsAccepted) {
    std::string text = engine::ToJsonText(CompletedLevel());
    auto level = ParseDownloadedConfig(text, Bounds());
    ASSERT_TRUE(level);
    // Checking a record must not alter it: written again, it gives the same bytes that came in.
    EXPECT_EQ(engine::ToJsonText(*level), text);
}

TEST(DownloadedConfigTest, HostileRecordsAreRefused) {
    // Held as a JSON tree, not as a ConfigJson, because much of the damage below puts in types
    // that the record's own fields could not hold.
    const engine::Json good = engine::ToJson(CompletedLevel());
    struct Case {
        const char* name;
        std::function<void(engine::Json&)> damage;
        // Text expected in the warning, so that a case passes for its own reason and not because
        // some other check refused the record first.
        const char* reason;
    };
    // Limits go by template and axis: {1, 1, 5} fails on the third axis, where Peg allows 4,
    // though Stool would allow 5. The name "peg" fails because template names are compared with
    // their case. In {4, 3, 1e20} the last number is too large for an integer and must be
    // reported, not converted.
    const Case cases[] = {
        {"unknown template", [](engine::Json& j) { j["Config"]["MainParts"]["CenterRoot"] = "../../etc"; }, "no known template"},
        {"template name of another case", [](engine::Json& j) { j["Config"]["SubParts"][0]["CenterRoot"] = "peg"; }, "no known template"},
        {"no template", [](engine::Json& j) { j["Config"]["MainParts"].erase("CenterRoot"); }, "no known template"},
        {"grid too large", [](engine::Json& j) { j["Config"]["SubParts"][0]["Subsection"] = {1, 1, 5}; }, "outside 1..4"},
        {"grid of no cells", [](engine::Json& j) { j["Config"]["MainParts"]["Subsection"] = {0, 3, 2}; }, "outside 1..5"},
        {"negative grid", [](engine::Json& j) { j["Config"]["MainParts"]["Subsection"] = {4, -3, 2}; }, "outside 1..5"},
        {"grid of two counts", [](engine::Json& j) { j["Config"]["MainParts"]["Subsection"] = {4, 3}; }, "three cell counts"},
        {"grid as text", [](engine::Json& j) { j["Config"]["MainParts"]["Subsection"] = "4,3,2"; }, "expected an array"},
        {"grid of texts", [](engine::Json& j) { j["Config"]["MainParts"]["Subsection"] = {"4", "3", "2"}; }, "Subsection[0]"},
        {"huge grid count", [](engine::Json& j) { j["Config"]["MainParts"]["Subsection"] = {4, 3, 1e20}; }, "out of range"},
        {"mistyped number", [](engine::Json& j) { j["FrameId"] = "3"; }, "FrameId"},
        {"fraction for an integer", [](engine::Json& j) { j["MaterialId"] = 1.5; }, "MaterialId"},
        {"mistyped flag", [](engine::Json& j) { j["Ready"] = 1; }, "Ready"},
        {"mistyped text", [](engine::Json& j) { j["Index"] = 17; }, "Index"},
        {"sub parts as object", [](engine::Json& j) { j["Config"]["SubParts"] = engine::Json::object(); }, "SubParts"},
        {"setting as array", [](engine::Json& j) { j["Config"] = engine::Json::array(); }, "Config"},
        {"position of two numbers", [](engine::Json& j) { j["Config"]["MainParts"]["VecInfo"]["ShowPos"] = {1, 2}; }, "ShowPos"},
        {"position as null", [](engine::Json& j) { j["Config"]["FillArea"][0]["Position"] = nullptr; }, "Position"},
        {"plan angles too long", [](engine::Json& j) { j["WinDetail"][0]["Angle2"] = {1, 2, 3, 4}; }, "Angle2"},
        {"plan as text", [](engine::Json& j) { j["WinDetail"][0] = "1"; }, "WinDetail[0]"},
        {"playing a missing part", [](engine::Json& j) { j["Config"]["MakePlay"] = "1"; }, "MakePlay"},
        {"order naming a missing part", [](engine::Json& j) { j["Config"]["ExecuteOrder"] = "M|0|3"; }, "ExecuteOrder"},
        {"empty order", [](engine::Json& j) { j["Config"]["ExecuteOrder"] = ""; }, "ExecuteOrder"},
        {"whole record an array", [](engine::Json& j) { j = engine::Json::array({1}); }, "expected an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages a fresh copy, so exactly one thing is wrong with the record at a time.
        engine::Json damaged = good;
        c.damage(damaged);
        ExpectLog refused(LogLevel::Warning, c.reason);
        EXPECT_FALSE(ParseDownloadedConfig(engine::WriteJson(damaged), Bounds()));
    }
    // The text stops in the middle of an object, so it fails as JSON before any field can be
    // looked at.
    ExpectLog invalid(LogLevel::Warning, "invalid JSON");
    EXPECT_FALSE(ParseDownloadedConfig(R"({"Config":{"MainParts":)", Bounds()));
}

}  // namespace
}  // namespace data_test

namespace data_test {
namespace {

// Unlike the plain tests above, this one needs an app context with an active scene, because
// GlobalMgr is a manager that lives in it.
class HandOverTest : public DataFixture {};

// The workshop hands its own record to the player-level page: what the page reads is the same
// object, with every later edit of the workshop.
TEST_F(HandOverTest, GlobalMgrCarriesThePlayerLevelRecordItselfNotACopy) {
    auto* global = game::GlobalMgr::Instance();
    ASSERT_NE(global, nullptr);
    // An empty value gives null and no warning is expected here, unlike the record of another
    // class at the end.
    EXPECT_EQ(global->customConfig.AsRecord<ConfigJson>(), nullptr) << "nothing handed over yet";

    auto workshop = std::make_shared<ConfigJson>();
    workshop->Index = "3";
    global->customConfig = engine::Value::Record(workshop);
    workshop->Index = "4";  // edited after the hand-over
    auto page = global->customConfig.AsRecord<ConfigJson>();
    // This compares pointers, not contents, so a copy with equal fields would fail.
    ASSERT_EQ(page, workshop);
    EXPECT_EQ(page->Index, "4");

    // The value knows the class of the record it holds. Asking a string for a ConfigJson gives
    // null and a warning instead of a pointer to the wrong type.
    global->customConfig = engine::Value::Record(std::make_shared<std::string>("not a level"));
    ExpectLog refused(LogLevel::Warning, "AsRecord");
    EXPECT_EQ(global->customConfig.AsRecord<ConfigJson>(), nullptr) << "a record of another class is refused";
}

}  // namespace
}  // namespace data_test
