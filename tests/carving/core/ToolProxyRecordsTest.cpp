// The official level record: its defaults, its round trip and the checks a record must pass.
#include <gtest/gtest.h>

#include <string>

#include "carving/ToolProxyRecords.h"
#include "engine/json/JsonText.h"
#include "engine/json/Record.h"
#include "support/LogCapture.h"

namespace {

using namespace game::ToolProxyRecords;

// A small level that passes every check: a 3 x 2 x 2 block, one sub part, one plan whose move
// plan plays the main part and then the sub part.
engine::Json ValidLevel() {
    // The block has 3 * 2 * 2 = 12 cells, named 1 to 12, and the broken cases lean on these
    // values. The main order "0" plays sub part 0 at step 0, while the move plan "M|0" plays it at
    // step 1, so that part needs win motions for OrderIndex 0 and 1; the main part moves just at
    // step 0 and needs one. Fixed cell 1 is absent from ObjIndex, because a plan may not keep a
    // fixed cell or a piece of one.
    return *engine::ParseJson(R"({
      "Index": 7,
      "Config": {
        "MainParts": {"CenterRoot": "plank", "MatIndex": 2,
                      "WinDirection": [{"OrderIndex": 0, "MotionAction": "0,0,0", "Time": 1}]},
        "SubParts": [{"CenterRoot": "mate", "MatIndex": 1,
                      "FinishDirection": [{"OrderIndex": 0, "MotionAction": "-Y", "Time": 1}],
                      "WinDirection": [{"OrderIndex": 0, "MotionAction": "0.03,0,0", "Time": 1},
                                       {"OrderIndex": 1, "MotionAction": "0.03,0,0", "Time": 1}]}],
        "Subsection": [3, 2, 2],
        "ExecuteOrder": "0",
        "NoEditorCube": ["1"],
        "UVString": "0-0-0.05-0.05"
      },
      "WinDetail": [{"ObjIndex": ["3", "2", "4", "5_101"], "Direction": "-X",
                     "MovePlan": [{"CutCube": ["3"], "ContainCube": ["6"], "ExecuteOrder": "M|0"}]}]
    })", "test");
}

// Writes the edited JSON back to text so that it passes through the same reader as a level file's
// text; "test" is the source label that error lines carry.
std::optional<ConfigJson> Parse(const engine::Json& json) { return ParseLevel(engine::WriteJson(json), "test"); }

TEST(ToolProxyRecords, ARecordOfConfigAndPlansOnlyReadsWithTheDefaultsAndWritesThemBack) {
    // The main part's motion for OrderIndex 0 cannot be dropped from this minimal record: the
    // default order "M" plays the main part at step 0, and a step without a motion is refused.
    auto level = Parse(*engine::ParseJson(R"({"Config": {"MainParts": {"CenterRoot": "p", "WinDirection": [{"OrderIndex": 0, "MotionAction": "0,0,0"}]},
                                                         "Subsection": [2, 2, 2]},
                                              "WinDetail": [{"ObjIndex": ["1"]}]})", "test"));
    ASSERT_TRUE(level);
    EXPECT_EQ(level->Index, 0);
    EXPECT_EQ(level->Config.ExecuteOrder, "M");
    EXPECT_EQ(level->Config.StaticCenter, "0");
    // This and the SpeedDown value are the floats 0.1 and 0.3 widened to double. The comparison is
    // exact, so a default of plain 0.1 would fail, and the written text must keep all the digits
    // too.
    EXPECT_EQ(level->Config.StopTime, 0.10000000149011612);
    EXPECT_EQ(level->Config.SpeedDown, 0.30000001192092896);
    EXPECT_EQ(level->WinDetail[0].Direction, "X");
    const std::string text = engine::ToJsonText(*level);
    EXPECT_NE(text.find("\"SpeedDown\":0.30000001192092896"), std::string::npos) << text;
    EXPECT_NE(text.find("\"StopTime\":0.10000000149011612"), std::string::npos) << text;
    EXPECT_NE(text.find("\"ExecuteOrder\":\"M\""), std::string::npos) << text;
    // The text reads back as the same record.
    auto again = ParseLevel(text, "test");
    ASSERT_TRUE(again);
    // Comparing the two texts covers every written field at once, without listing the fields here.
    EXPECT_EQ(engine::ToJsonText(*again), text);
}

TEST(ToolProxyRecords, AValidLevelPassesAndKeepsItsTextureWindowTextUnread) {
    auto level = Parse(ValidLevel());
    ASSERT_TRUE(level);
    EXPECT_EQ(level->Config.UVString, "0-0-0.05-0.05");
    // A window text that is no four numbers fails nothing: the build does not read it.
    engine::Json odd = ValidLevel();
    odd["Config"]["UVString"] = "0-x";
    auto kept = Parse(odd);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Config.UVString, "0-x");
}

TEST(ToolProxyRecords, EachBrokenPartOfARecordRefusesIt) {
    struct Case {
        const char* name;
        const char* pointer;  // JSON pointer into ValidLevel()
        const char* value;    // the JSON put there
        const char* why;      // part of the error line
    };
    // Each value breaks one rule of ValidLevel. Cell 13 is one past its 12 cells, and 17 is one
    // past the limit of 16 per axis. OrderIndex 2 is no step because the longest order, "M|0", has
    // steps 0 and 1. Turning that order round to "0|M" puts the main part at step 1, where it has
    // no motion. Fixing cell 2 clashes with the kept "2", and fixing cell 5 clashes with the kept
    // piece "5_101".
    const Case cases[] = {
        {"two cell counts", "/Config/Subsection", "[3, 2]", "Config.Subsection: expected three cell counts"},
        {"no cells along an axis", "/Config/Subsection", "[3, 0, 2]", "Config.Subsection[1]: 0 is outside 1..16"},
        {"more cells than the templates make", "/Config/Subsection", "[17, 2, 2]", "Config.Subsection[0]: 17"},
        {"a count of the wrong kind", "/Config/Subsection", "[3, \"2\", 2]", "level refused"},
        {"a main part without template", "/Config/MainParts/CenterRoot", "\"\"", "Config.MainParts.CenterRoot"},
        {"a wood that is none", "/Config/SubParts/0/MatIndex", "9", "Config.SubParts[0].MatIndex: 9 is no wood"},
        {"an order naming a missing sub part", "/Config/ExecuteOrder", "\"1\"", "'1' names no part"},
        {"an empty step", "/Config/ExecuteOrder", "\"0||M\"", "an empty step"},
        {"a turn without degrees", "/Config/ExecuteOrder", "\"RX\"", "names no part"},
        {"a motion for a step no order has", "/Config/SubParts/0/WinDirection/0/OrderIndex", "2", "OrderIndex: 2 is no step"},
        {"an order ending in a skip", "/Config/ExecuteOrder", "\"0|J\"", "the last step is a skip"},
        {"an order that is one skip", "/Config/ExecuteOrder", "\"J\"", "the last step is a skip"},
        {"a skip inside one step", "/Config/ExecuteOrder", "\"0J\"", "'J' names no part"},
        {"a scripted move without a third sub part", "/Config/ExecuteOrder", "\"0|A2\"", "moves the first and third sub parts"},
        {"a step whose part has no motion for it", "/Config/SubParts/0/WinDirection", "[]",
         "sub part 0 has no WinDirection entry with OrderIndex 0"},
        {"a move plan's step without a motion", "/WinDetail/0/MovePlan/0/ExecuteOrder", "\"0|M\"",
         "MovePlan[0].ExecuteOrder: step 1 (\"M\"): the main part has no WinDirection entry with OrderIndex 1"},
        {"a win motion that is a direction", "/Config/SubParts/0/WinDirection/0/MotionAction", "\"-Y\"", "is not three numbers"},
        {"a failure motion of no direction", "/Config/SubParts/0/FinishDirection/0/MotionAction", "\"up\"", "neither three numbers"},
        {"a negative duration", "/Config/SubParts/0/WinDirection/0/Time", "-1", "is not a duration"},
        {"a position of two numbers", "/Config/VecInfo/OriginPos", "[0, 0]", "Config.VecInfo.OriginPos: expected three"},
        {"no plan", "/WinDetail", "[]", "no solution plan"},
        {"a plan keeping nothing", "/WinDetail/0/ObjIndex", "[]", "keeps nothing"},
        {"a plan naming a cell past the block", "/WinDetail/0/ObjIndex/0", "\"13\"", "names cell 13, outside 1..12"},
        {"a plan naming cell 0", "/WinDetail/0/ObjIndex/0", "\"0\"", "names cell 0"},
        {"a piece label with equal corners", "/WinDetail/0/ObjIndex/3", "\"5_331\"", "is no cell or piece name"},
        {"a piece digit that is no side", "/WinDetail/0/ObjIndex/3", "\"5_102\"", "is no cell or piece name"},
        {"a name given twice", "/WinDetail/0/ObjIndex/1", "\"3\"", "is named twice"},
        {"a direction that is none", "/WinDetail/0/Direction", "\"W\"", "is no direction name"},
        {"an angle of four numbers", "/WinDetail/0/Angle1", "[0, 0, 0, 0]", "Angle1: expected three"},
        {"a move plan naming no cell", "/WinDetail/0/MovePlan/0/ContainCube/0", "\"x\"", "ContainCube[0]"},
        {"a move plan's bad order", "/WinDetail/0/MovePlan/0/ExecuteOrder", "\"M|5\"", "MovePlan[0].ExecuteOrder"},
        {"a fixed cell that is a piece", "/Config/NoEditorCube/0", "\"1_101\"", "is a piece, not a cell"},
        {"a plan keeping a fixed cell", "/Config/NoEditorCube/0", "\"2\"", "\"2\" is of the fixed cell 2"},
        {"a plan keeping a piece of a fixed cell", "/Config/NoEditorCube/0", "\"5\"", "\"5_101\" is of the fixed cell 5"},
        {"a sample past the block", "/Config/SampleIndex", "\"40\"", "Config.SampleIndex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh level for each row keeps one row's damage from causing the next row's refusal.
        engine::Json level = ValidLevel();
        // The pointer may name a member ValidLevel leaves out, such as VecInfo/OriginPos, Angle1
        // or SampleIndex; indexing then adds it.
        level[engine::Json::json_pointer(c.pointer)] = *engine::ParseJson(c.value, "test");
        // Matching part of the error line ties the refusal to the intended check; a bare failure
        // could come from a different one. It is declared before the parse so that it is in place
        // when the line is logged.
        testing_support::ExpectLog expect(engine::LogLevel::Error, c.why);
        EXPECT_FALSE(Parse(level));
    }
}

TEST(ToolProxyRecords, TextThatIsNoLevelIsRefused) {
    // The empty and cut-off texts are not JSON at all, while the array and the number are valid
    // JSON of the wrong kind. Both sorts must be refused with a logged error and no exception.
    for (const char* text : {"", "[1, 2]", "{\"Config\": ", "42"}) {
        SCOPED_TRACE(text);
        testing_support::ExpectLog expect(engine::LogLevel::Error, "[test]");
        EXPECT_FALSE(ParseLevel(text, "test"));
    }
}

TEST(ToolProxyRecords, CellAndPieceNames) {
    struct Case {
        const char* name;
        std::optional<int> cell;
    };
    // A name is a cell number, optionally followed by three-digit piece labels. The accepted
    // labels 501, 731 and 100 have a first digit larger than the second and end in 0 or 1. The
    // refused ones break this pattern: 51 is a digit short, 151 has its first two digits the other
    // way round, 801 starts with 8 and 502 ends in 2. 1234567890 is refused although it would fit
    // a 32-bit int.
    const Case cases[] = {{"12", 12},         {"12_501", 12},  {"12_501_731", 12}, {"1_100", 1},      {"12_", std::nullopt},
                          {"12_51", std::nullopt}, {"12_151", std::nullopt}, {"12_801", std::nullopt}, {"12_502", std::nullopt},
                          {"b12", std::nullopt},   {"", std::nullopt},       {"-3", std::nullopt},     {"1234567890", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CellNumberOfName(c.name), c.cell);
    }
    // CellNumberOfName gives 12 for both names, so the number alone cannot tell a whole cell from
    // its piece; this check can.
    EXPECT_TRUE(IsWholeCellName("12"));
    EXPECT_FALSE(IsWholeCellName("12_501"));
}

TEST(ToolProxyRecords, OrdersSplitIntoTheStepsTheFinishPlays) {
    EXPECT_EQ(SplitOrder("M"), (std::vector<std::string>{"M"}));
    // Only the bars separate steps, so "0M", which names two parts, stays one step.
    EXPECT_EQ(SplitOrder("J|RX90|0M|A2"), (std::vector<std::string>{"J", "RX90", "0M", "A2"}));
    // CheckOrder returns the reason for a refusal, or an empty string when the order is good; its
    // second argument is the number of sub parts. With 3, parts 0 and 1 of "01M" exist and A2 has
    // its third part. With 2, "01M" would still pass, so A2 alone makes the same order fail.
    EXPECT_EQ(CheckOrder("J|RX-90|RZ45|01M|A2|m", 3), "");
    // Scripted moves need a first and a third sub part; a skip needs a step after it.
    EXPECT_NE(CheckOrder("J|RX-90|RZ45|01M|A2|m", 2), "");
    EXPECT_NE(CheckOrder("M|J", 3), "");
    EXPECT_NE(CheckOrder("J", 3), "");
    // Turns take whole degrees, negative ones included, so the fraction is refused where RX-90
    // passed.
    EXPECT_NE(CheckOrder("RX9.5", 2), "");
    EXPECT_NE(CheckOrder("A", 2), "");
    // An empty order counts as one empty step, not as an order with nothing to play, so it is
    // refused.
    EXPECT_NE(CheckOrder("", 2), "");
}

}  // namespace
