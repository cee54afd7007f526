#pragma once
// The layer table of docs/layers.txt and the checks made against it: which module a file or an
// include belongs to, whether one module may include (or link) another, and a run over folders of
// the source tree. Every problem is one line, "where: what", collected rather than thrown, so that
// one run reports them all.
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace layers {

// One "<name>: <entry> <entry> ..." line of a table (or of the links file CMake writes).
struct Line {
    int number = 0;
    std::string name;
    std::vector<std::string> entries;
};

// `#` starts a comment; blank lines are skipped; a line without a name and a colon is a problem
// reported as "<source>:<line>: ...".
std::vector<Line> ParseLines(std::string_view text, std::string_view source, std::vector<std::string>& problems);

// True when `path` is `folder` or lies inside it ("engine/core/X.h" is in "engine/core" and in
// "engine", not in "engine/co").
bool IsInFolder(std::string_view path, std::string_view folder);

class Table {
public:
    // Each entry must allow at least one module of an earlier line: the order of the lines is the
    // order of the layers, so the table cannot hold a cycle.
    static Table Build(const std::vector<Line>& lines, std::string_view source, std::vector<std::string>& problems);

    // The module with the longest name that is a folder of `path`; empty when there is none.
    std::string ModuleOf(std::string_view path) const;
    // Whether module `from` may include (or link) module `to`; a module may always use itself.
    bool Allows(const std::string& from, const std::string& to) const;
    // The modules `module` may use, as a space-separated list ("nothing" when there are none).
    std::string AllowedText(const std::string& module) const;

private:
    std::vector<std::string> modules_;                    // in table order
    std::map<std::string, std::set<std::string>> allowed_;
};

struct Include {
    int line = 0;
    std::string path;
};

// The `#include "..."` lines of a source text (angle-bracket includes are another project's).
std::vector<Include> QuotedIncludes(std::string_view text);

// A file's problems: it belongs to no module, or it includes a header its module may not.
// `shown` names the file in reports; `modulePath` is the path that places it in a module.
void CheckFile(const Table& table, std::string_view shown, std::string_view modulePath, std::string_view text,
               std::vector<std::string>& problems);

// A links file's problems: a module's target links a module its line does not allow.
void CheckLinks(const Table& table, const std::vector<Line>& links, std::string_view source,
                std::vector<std::string>& problems);

struct Options {
    std::filesystem::path table;
    std::filesystem::path root;
    std::filesystem::path links;           // optional
    std::vector<std::string> folders;     // relative to root
};

// Checks every source file in the folders (a file under src/ is placed by its path under src/,
// any other by its path from the root) and, if given, the links file. Writes each problem, then
// a summary line; returns 0 when there were none, 1 when there were, 2 when an input is missing.
int Run(const Options& options, std::ostream& out);

}  // namespace layers
