/*
 * Holds the quoted includes of source files, and the links of build targets, against a table of
 * modules in which a line may allow only modules from earlier lines. Run drives it: ParseLines
 * turns text into Line records, Table::Build turns those into sets of allowed modules, and
 * CheckLinks and CheckFile ask the finished Table where a path belongs and what it may use.
 * Parsing, building and checking append to one shared problems vector, so a bad line or file does
 * not stop the rest. A table, links file or folder that cannot be found ends the run early.
 */
#include "layers/LayerRules.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace layers {
namespace {

// The callers split at '\n' first, so it is not listed; '\r' is, so files with Windows line ends
// parse like others.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Copies each word out of the view, so the result does not depend on the source text staying
// alive.
std::vector<std::string> Words(std::string_view s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsSpace(s[i])) ++i;
        std::size_t start = i;
        while (i < s.size() && !IsSpace(s[i])) ++i;
        // Trailing blanks leave i equal to start, which must not yield an empty word.
        if (i > start) out.emplace_back(s.substr(start, i - start));
    }
    return out;
}

std::string Where(std::string_view source, int line) { return std::string(source) + ":" + std::to_string(line); }

// A module name is a relative folder path: no empty, "." or ".." parts.
bool IsFolderName(std::string_view name) {
    if (name.empty()) return false;
    std::size_t start = 0;
    // The bound is <= to catch a trailing slash: for "engine/" start becomes 7, equal to the size,
    // and the empty last part is refused. For "engine" start ends at 7, past the size of 6, and
    // the loop stops.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// The comparison is case-sensitive and includes the dot: X.cpp counts, X.CPP and a name without an
// extension do not.
bool IsSourceFile(const std::filesystem::path& path) {
    static const std::set<std::string> kExtensions = {".h", ".hpp", ".inl", ".ipp", ".c", ".cc", ".cpp", ".cxx"};
    return kExtensions.count(path.extension().string()) > 0;
}

// Leaves text as it was when the file cannot be opened; an empty file is a success with empty
// text.
bool ReadFile(const std::filesystem::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

}  // namespace

std::vector<Line> ParseLines(std::string_view text, std::string_view source, std::vector<std::string>& problems) {
    std::vector<Line> lines;
    int number = 0;
    std::size_t pos = 0;
    // Also runs when pos equals the size, so a last line without a newline is read; after a final
    // newline that pass sees only an empty line.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        pos = end + 1;
        // Counted before any skip, so reported numbers match the file.
        ++number;
        // The comment is cut before the search for the colon, so a colon inside a comment cannot
        // make a line valid.
        if (std::size_t hash = raw.find('#'); hash != std::string_view::npos) raw = raw.substr(0, hash);
        raw = Trim(raw);
        if (raw.empty()) continue;
        std::size_t colon = raw.find(':');
        std::string_view name = colon == std::string_view::npos ? std::string_view() : Trim(raw.substr(0, colon));
        // IsFolderName lets blanks through, so they are refused here: "engine core: x" is a
        // problem.
        if (colon == std::string_view::npos || !IsFolderName(name) || name.find_first_of(" \t") != std::string_view::npos) {
            problems.push_back(Where(source, number) + ": expected \"<module>: <allowed modules>\", not \"" +
                               std::string(raw) + "\"");
            continue;
        }
        // Nothing after the colon is valid; in the table it means a module that may use only
        // itself.
        lines.push_back({number, std::string(name), Words(raw.substr(colon + 1))});
    }
    return lines;
}

bool IsInFolder(std::string_view path, std::string_view folder) {
    // The length test also keeps the index on the next line in range. An empty folder contains
    // nothing, rather than being a prefix of every path.
    if (folder.empty() || path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
    return path.size() == folder.size() || path[folder.size()] == '/';
}

// Resolves entries against the modules registered so far. After "engine/core:" and "engine/render:
// engine/core", the line "game: engine" gives game both engine modules; one listed below game is
// not added to its set.
Table Table::Build(const std::vector<Line>& lines, std::string_view source, std::vector<std::string>& problems) {
    Table table;
    for (const Line& line : lines) {
        // The first line for a name wins; a repeat is reported and its entries are dropped.
        if (table.allowed_.count(line.name)) {
            problems.push_back(Where(source, line.number) + ": " + line.name + " has a line already");
            continue;
        }
        std::set<std::string> allowed;
        for (const std::string& entry : line.entries) {
            bool any = false;
            if (IsFolderName(entry))
                for (const std::string& earlier : table.modules_)
                    if (IsInFolder(earlier, entry)) {
                        allowed.insert(earlier);
                        any = true;
                    }
            // The module is still registered with its valid entries, so later lines that name it
            // do not fail in turn.
            if (!any)
                problems.push_back(Where(source, line.number) + ": " + line.name + " allows \"" + entry +
                                   "\", which is no module (nor folder of modules) on an earlier line");
        }
        // Registered only after its own entries are resolved, so a module cannot match itself, by
        // name or through a parent folder.
        table.modules_.push_back(line.name);
        table.allowed_[line.name] = std::move(allowed);
    }
    return table;
}

std::string Table::ModuleOf(std::string_view path) const {
    std::string best;
    // With engine and engine/core in the table, "engine/core/X.h" goes to engine/core whichever
    // line came first.
    for (const std::string& m : modules_)
        if (m.size() > best.size() && IsInFolder(path, m)) best = m;
    return best;
}

bool Table::Allows(const std::string& from, const std::string& to) const {
    if (from == to) return true;
    auto it = allowed_.find(from);
    // Permissions are not passed on: if a allows b and b allows c, a still needs c on its own
    // line.
    return it != allowed_.end() && it->second.count(to) > 0;
}

std::string Table::AllowedText(const std::string& module) const {
    std::string out;
    auto it = allowed_.find(module);
    if (it != allowed_.end())
        for (const std::string& m : modules_)  // in table order, as a reader finds them
            if (it->second.count(m)) out += (out.empty() ? "" : " ") + m;
    return out.empty() ? "nothing" : out;
}

// Works line by line without preprocessing, so an include in an inactive #if branch is listed too.
// Blanks around the hash and after the keyword do not matter.
std::vector<Include> QuotedIncludes(std::string_view text) {
    std::vector<Include> out;
    int number = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view s = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        s = Trim(s);
        if (s.empty() || s.front() != '#') continue;
        s = Trim(s.substr(1));
        constexpr std::string_view kInclude = "include";
        // substr stops at the end of the view, so a short directive such as #if simply compares
        // unequal.
        if (s.substr(0, kInclude.size()) != kInclude) continue;
        s = Trim(s.substr(kInclude.size()));
        if (s.empty() || s.front() != '"') continue;
        std::size_t close = s.find('"', 1);
        if (close == std::string_view::npos) continue;
        out.push_back({number, std::string(s.substr(1, close - 1))});
    }
    return out;
}

void CheckFile(const Table& table, std::string_view shown, std::string_view modulePath, std::string_view text,
               std::vector<std::string>& problems) {
    const std::string module = table.ModuleOf(modulePath);
    // Without a module there is no rule to hold the includes against, so one problem stands for
    // the whole file.
    if (module.empty()) {
        problems.push_back(std::string(shown) + ": belongs to no module of the layer table");
        return;
    }
    for (const Include& inc : QuotedIncludes(text)) {
        // A header beside the includer, or one no module owns (a test's support/), is not a layer's.
        if (inc.path.find('/') == std::string::npos) continue;
        const std::string target = table.ModuleOf(inc.path);
        if (target.empty() || table.Allows(module, target)) continue;
        problems.push_back(Where(shown, inc.line) + ": " + module + " may not include \"" + inc.path + "\" (" +
                           target + "); it may include " + table.AllowedText(module));
    }
}

void CheckLinks(const Table& table, const std::vector<Line>& links, std::string_view source,
                std::vector<std::string>& problems) {
    for (const Line& line : links) {
        const std::string module = table.ModuleOf(line.name);
        if (module.empty()) {
            problems.push_back(Where(source, line.number) + ": the target of " + line.name +
                               " belongs to no module of the layer table");
            continue;
        }
        for (const std::string& dep : line.entries) {
            const std::string target = table.ModuleOf(dep);
            // A dependency outside every module passes without a report.
            if (target.empty() || table.Allows(module, target)) continue;
            problems.push_back(Where(source, line.number) + ": " + line.name + " links " + dep + " (" + target +
                               "), which " + module + " may not use; it may use " + table.AllowedText(module));
        }
    }
}

int Run(const Options& options, std::ostream& out) {
    std::string text;
    if (!ReadFile(options.table, text)) {
        out << options.table.string() << ": cannot read the layer table\n";
        return 2;
    }
    std::vector<std::string> problems;
    // The lines are parsed before Build starts, so syntax problems precede table problems. Line
    // and Table own their strings, which lets text be reused for each source file below.
    const Table table = Table::Build(ParseLines(text, options.table.string(), problems), options.table.string(), problems);

    if (!options.links.empty()) {
        std::string linksText;
        if (!ReadFile(options.links, linksText)) {
            out << options.links.string() << ": cannot read the links file\n";
            return 2;
        }
        CheckLinks(table, ParseLines(linksText, options.links.string(), problems), options.links.string(), problems);
    }

    int files = 0;
    for (const std::string& folder : options.folders) {
        const std::filesystem::path dir = options.root / folder;
        // A missing folder ends the run with 2, while an unreadable file inside one is a problem
        // like others and leads to 1.
        if (!std::filesystem::is_directory(dir)) {
            out << dir.string() << ": no such folder\n";
            return 2;
        }
        std::vector<std::filesystem::path> paths;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
            if (entry.is_regular_file() && IsSourceFile(entry.path())) paths.push_back(entry.path());
        // Directory iteration has no specified order; sorting keeps the report the same from run
        // to run.
        std::sort(paths.begin(), paths.end());
        for (const auto& path : paths) {
            const std::string shown = path.lexically_relative(options.root).generic_string();
            std::string_view modulePath = shown;
            // Drops the four characters of "src/": src/engine/core/X.h is placed as
            // engine/core/X.h, the form includes are written in, while shown keeps the full path
            // for reports.
            if (IsInFolder(modulePath, "src")) modulePath.remove_prefix(4);
            if (!ReadFile(path, text)) {
                problems.push_back(shown + ": cannot be read");
                continue;
            }
            CheckFile(table, shown, modulePath, text, problems);
            // Unreadable files have been skipped by now, so the summary counts only files that
            // were checked.
            ++files;
        }
    }
    for (const std::string& p : problems) out << p << "\n";
    out << files << " files checked against " << options.table.filename().string() << ": "
        << (problems.empty() ? "no problems" : std::to_string(problems.size()) + " problem(s)") << "\n";
    return problems.empty() ? 0 : 1;
}

}  // namespace layers
