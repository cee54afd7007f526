/*
 * Tests the checker that holds includes and link lines to a table of modules. Text is parsed into
 * numbered lines, a Table is built from them, and CheckFile and CheckLinks compare sources and
 * targets with it, each adding its findings to a problems list passed in by the caller. The first
 * tests work on strings alone. The fixture at the end writes a small tree to disk and calls Run,
 * which ties the steps together and returns 0 for no problems, 1 for broken rules and 2 for inputs
 * it cannot read.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "layers/LayerRules.h"
#include "support/TempDir.h"

namespace {

using layers::Table;

// A small table with every shape the real one uses: a chain of engine modules, a folder entry,
// a subfolder that is a module of its own, and a game module named like an engine one.
constexpr std::string_view kTable = R"(# comment line
engine/log:
engine/core: engine/log   # trailing comment

engine/app: engine/core
framework: engine
framework/screens: framework engine/core
app: framework
tests/engine: engine
)";

// Parsing and building share one list, so a test sees a malformed line and a refused entry in the
// same place.
Table BuildTable(std::string_view text, std::vector<std::string>& problems) {
    return Table::Build(layers::ParseLines(text, "layers.txt", problems), "layers.txt", problems);
}

Table GoodTable() {
    std::vector<std::string> problems;
    Table table = BuildTable(kTable, problems);
    // Calling front() is fine here: the message is evaluated only when the expectation fails, and
    // then the list has an entry.
    EXPECT_TRUE(problems.empty()) << problems.front();
    return table;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// Names are compared folder by folder from the start of the path, and the longest match wins.
// "framework/screens/Login.h" fits both framework and framework/screens and goes to the second,
// while "framework/screensaver/X.h" falls back to framework. "engine/ui/Button.h" has no module
// because the table has no line for engine itself.
TEST(LayerTable, PlacesAPathInTheModuleWithTheLongestFolderName) {
    const Table table = GoodTable();
    const struct {
        const char* path;
        const char* module;
    } cases[] = {
        {"engine/core/Object.h", "engine/core"},
        {"engine/core/sub/Deep.h", "engine/core"},
        {"engine/coreutils/X.h", ""},  // a module is a folder, not a prefix of a name
        {"engine/ui/Button.h", ""},
        {"engine/app/AppContext.h", "engine/app"},
        {"app/RegisterAll.h", "app"},
        {"framework/Util.h", "framework"},
        {"framework/screens/Login.h", "framework/screens"},
        {"framework/screensaver/X.h", "framework"},
        {"tests/engine/core/CoreTest.cpp", "tests/engine"},
        {"support/LogCapture.h", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(table.ModuleOf(c.path), c.module);
    }
}

// An entry stands for the module of that name and those inside that folder, as far as earlier
// lines define them. So "engine" on the framework line covers log, core and app, but "framework"
// on the framework/screens line cannot cover that line's own module. Permission is not passed on:
// engine/app names engine/core and still may not use engine/log.
TEST(LayerTable, AllowsTheModulesOfEarlierLinesItsEntriesName) {
    const Table table = GoodTable();
    const struct {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"engine/core", "engine/log", true},
        {"engine/core", "engine/core", true},  // itself
        {"engine/log", "engine/core", false},  // upwards
        {"engine/app", "engine/log", false},   // only what its line names, not what that uses
        {"framework", "engine/log", true},     // a folder entry allows every module inside it
        {"framework", "engine/app", true},
        {"framework", "framework/screens", false},  // a subfolder module sits above its parent
        {"framework/screens", "framework", true},
        {"framework/screens", "engine/log", false},
        {"app", "framework/screens", true},
        {"app", "engine/core", false},
        {"tests/engine", "engine/app", true},
        {"tests/engine", "framework", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(table.Allows(c.from, c.to), c.allowed);
    }
    // The order differs from the table line, which names framework first.
    EXPECT_EQ(table.AllowedText("framework/screens"), "engine/core framework");
    EXPECT_EQ(table.AllowedText("engine/log"), "nothing");
}

TEST(LayerTable, RefusesLinesThatCouldFormACycleOrNameNothing) {
    const struct {
        const char* name;
        const char* text;
        const char* problem;
    } cases[] = {
        {"later line", "a: b\nb:\n", "layers.txt:1: a allows \"b\", which is no module"},
        {"itself", "a: a\n", "layers.txt:1: a allows \"a\""},
        {"unknown", "a:\n\nb: a c\n", "layers.txt:3: b allows \"c\""},
        {"part of a name", "engine/core:\nx: engine/co\n", "layers.txt:2: x allows \"engine/co\""},
        {"twice", "a:\nb: a\na: b\n", "layers.txt:3: a has a line already"},
        {"no colon", "a:\nb a\n", "layers.txt:2: expected \"<module>: <allowed modules>\""},
        {"no name", ": a\n", "layers.txt:1: expected"},
        {"not a folder", "../a:\n", "layers.txt:1: expected"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> problems;
        BuildTable(c.text, problems);
        // One mistake must give exactly one problem, without follow-up errors.
        ASSERT_EQ(problems.size(), 1u) << Joined(problems);
        // Looks for a part of the message, as some rows give only its beginning.
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
}

TEST(LayerIncludes, FindsOnlyQuotedIncludeDirectives) {
    const auto includes = layers::QuotedIncludes(
        "#include \"a/b.h\"\n"
        "  #  include   \"c/d.h\"  // why\n"
        "#include <e/f.h>\n"
        "// #include \"g/h.h\"\n"
        "#define PATH \"i/j.h\"\n"
        "#include_next \"k/l.h\"\n"
        "#include \"Local.h\"");
    ASSERT_EQ(includes.size(), 3u);
    EXPECT_EQ(includes[0].line, 1);
    EXPECT_EQ(includes[0].path, "a/b.h");
    EXPECT_EQ(includes[1].line, 2);
    EXPECT_EQ(includes[1].path, "c/d.h");
    EXPECT_EQ(includes[2].line, 7);
    EXPECT_EQ(includes[2].path, "Local.h");
}

TEST(LayerIncludes, ReportsEachCrossingWithFileAndLine) {
    const Table table = GoodTable();
    std::vector<std::string> problems;
    layers::CheckFile(table, "src/engine/core/Object.cpp", "engine/core/Object.cpp",
                      "#include \"engine/core/Object.h\"\n"
                      "#include \"engine/log/Log.h\"\n"
                      "#include \"framework/Util.h\"\n"
                      "#include \"support/LogCapture.h\"\n"
                      "#include \"Local.h\"\n"
                      "#include \"engine/app/AppContext.h\"\n",
                      problems);
    ASSERT_EQ(problems.size(), 2u) << Joined(problems);
    EXPECT_EQ(problems[0],
              "src/engine/core/Object.cpp:3: engine/core may not include \"framework/Util.h\" (framework); it may "
              "include engine/log");
    EXPECT_NE(problems[1].find("Object.cpp:6: engine/core may not include \"engine/app/AppContext.h\" (engine/app)"),
              std::string::npos)
        << problems[1];

    // CheckFile appends, so the earlier two findings have to go before the next count.
    problems.clear();
    // A file outside the table is a problem by itself, even with no text, and is reported without
    // a line number.
    layers::CheckFile(table, "src/carving/Cut.cpp", "carving/Cut.cpp", "", problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "src/carving/Cut.cpp: belongs to no module of the layer table");
}

TEST(LayerLinks, ReportsATargetLinkingAModuleItsLineDoesNotAllow) {
    const Table table = GoodTable();
    std::vector<std::string> problems;
    const auto links = layers::ParseLines(
        "engine/core: engine/log\n"
        "engine/log: engine/core\n"
        "framework/screens: framework engine/app\n"
        "carving: framework\n",
        "links.txt", problems);
    layers::CheckLinks(table, links, "links.txt", problems);
    ASSERT_EQ(problems.size(), 3u) << Joined(problems);
    EXPECT_EQ(problems[0], "links.txt:2: engine/log links engine/core (engine/core), which engine/log may not use; "
                           "it may use nothing");
    EXPECT_NE(problems[1].find("links.txt:3: framework/screens links engine/app"), std::string::npos);
    EXPECT_NE(problems[2].find("links.txt:4: the target of carving belongs to no module"), std::string::npos);
}

// A source tree on disk, removed after the test.
class LayerTreeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Write("layers.txt", std::string(kTable));
        options.table = root / "layers.txt";
        options.root = root;
        // Files under src are looked up without that folder, but those under tests/engine keep
        // their whole path, which matches the tests/engine line of the table.
        options.folders = {"src", "tests/engine"};
    }

    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((root / path).parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before Run reads it.
        std::ofstream(root / path) << text;
    }
    // Returns the report so a test can search it, and shows it when the exit code is not the
    // expected one.
    std::string RunCheck(int expectedCode) {
        std::ostringstream out;
        EXPECT_EQ(layers::Run(options, out), expectedCode) << out.str();
        return out.str();
    }

    // Must stay declared before root: members are initialized in this order, and root takes its
    // path from dir.
    testing_support::TempDir dir{"joinery-layers"};
    const std::filesystem::path root = dir.path();
    layers::Options options;
};

TEST_F(LayerTreeFixture, PassesATreeThatKeepsToTheTable) {
    Write("src/engine/log/Log.h", "#pragma once\n");
    Write("src/engine/core/Object.cpp", "#include \"engine/log/Log.h\"\n#include <vector>\n");
    Write("src/framework/screens/Login.cpp", "#include \"framework/Util.h\"\n");
    // Would be a crossing, as framework may not use app, so it shows that the ending decides what
    // is read. Five files are written here and four are counted.
    Write("src/framework/notes.txt", "#include \"app/Main.h\"\n");  // not a source file
    Write("tests/engine/CoreTest.cpp", "#include \"engine/app/AppContext.h\"\n#include \"support/X.h\"\n");
    EXPECT_EQ(RunCheck(0), "4 files checked against layers.txt: no problems\n");
}

TEST_F(LayerTreeFixture, FailsOnEveryCrossingUnderSrcAndTheEngineTests) {
    Write("src/engine/core/Object.h", "#pragma once\n#include \"app/RegisterAll.h\"\n");
    Write("src/framework/Util.cpp", "\n\n#include \"framework/screens/Login.h\"\n");
    Write("tests/engine/CoreTest.cpp", "#include \"framework/Util.h\"\n");
    const std::string out = RunCheck(1);
    EXPECT_NE(out.find("src/engine/core/Object.h:2: engine/core may not include \"app/RegisterAll.h\" (app)"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("src/framework/Util.cpp:3: framework may not include \"framework/screens/Login.h\""),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("tests/engine/CoreTest.cpp:1: tests/engine may not include \"framework/Util.h\""),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("3 files checked against layers.txt: 3 problem(s)"), std::string::npos) << out;
}

TEST_F(LayerTreeFixture, ChecksTheLinksFileAndRefusesMissingInputs) {
    Write("src/engine/log/Log.h", "#pragma once\n");
    // An empty file is enough to create the folder; a listed folder that does not exist ends the
    // run with 2, as "bench" does below.
    Write("tests/engine/LogTest.cpp", "");
    Write("links.txt", "engine/log: engine/core\n");
    options.links = root / "links.txt";
    EXPECT_NE(RunCheck(1).find("links.txt:1: engine/log links engine/core"), std::string::npos);

    options.links = root / "missing.txt";
    EXPECT_NE(RunCheck(2).find("cannot read the links file"), std::string::npos);
    // The changes to options add up, so the missing links file has to be cleared before the folder
    // error is tested.
    options.links.clear();
    options.folders.push_back("bench");
    EXPECT_NE(RunCheck(2).find("no such folder"), std::string::npos);
    // "bench" is still in the list here, and the unreadable table must be reported all the same.
    options.table = root / "none.txt";
    EXPECT_NE(RunCheck(2).find("cannot read the layer table"), std::string::npos);
}

}  // namespace
