/*
 * Loads the game's JSON tables from asset bundles, checks them and stores them in the GameConfigs
 * and GlobalData records. InitNormalConfig fills the shared tables one after another, while
 * InitCraftConfig gathers everything for the content set chosen in the save and stores it only
 * once all of it is sound, so the save's dlcType must be set before it runs. Both read through
 * ReadTable and the checkers below it, which pass the first problem upwards in a Fault; the loader
 * logs it once and returns false. GlobalData's lastDlcType records which set the held tables
 * belong to.
 */
#include "data/GameConfigs.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <set>

#include <fmt/format.h>

#include "data/ContextRecord.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/assets/TextAsset.h"
#include "engine/json/RecordShape.h"
#include "engine/log/Log.h"
#include "engine/text/Format.h"
#include "engine/text/NumberText.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/managers/ResMgr.h"

namespace game {
namespace {

using engine::Json;

// Only ASCII letters change; other bytes, including those of multi-byte characters, pass through
// whatever the locale.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// An empty text is not a number, though all_of alone would accept it.
bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A table cell read as text and parsed as a decimal integer, so a table may write 12 or "12".
std::optional<int> CellInt(const Json& cell) {
    if (cell.is_string()) return engine::ParseInt(cell.get_ref<const std::string&>());
    // The JSON library keeps signed and unsigned integers apart, and each is range-checked in its
    // own type before the cast to int.
    if (cell.is_number_integer() || cell.is_number_unsigned()) {
        if (cell.is_number_unsigned()) {
            // Read as signed, 18446744073709551615 would become -1 and slip through the range
            // check, so large values are compared while still unsigned.
            auto value = cell.get<std::uint64_t>();
            if (value > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
            return static_cast<int>(value);
        }
        auto value = cell.get<std::int64_t>();
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(value);
    }
    // A floating-point cell goes through its text to the same parser as strings, so no cast
    // silently cuts off a fraction.
    if (cell.is_number_float()) return engine::ParseInt(engine::FormatDouble(cell.get<double>()));
    return std::nullopt;
}

// A text cell: a string, or a number's decimal digits.
std::optional<std::string> CellText(const Json& cell) {
    if (cell.is_string()) return cell.get<std::string>();
    // The integer 12 becomes "12", equal to the same cell written as a string; floats, booleans
    // and containers give none.
    if (cell.is_number_integer() || cell.is_number_unsigned()) return cell.dump();
    return std::nullopt;
}

// Why a table is refused; empty while it is sound.
struct Fault {
    // The text is also the flag, so a path that fails has to put a non-empty reason here before it
    // returns.
    std::string why;
    explicit operator bool() const { return !why.empty(); }
};

// Reads an integer cell of a row into `out` when the row has it (absent leaves `out`).
bool ReadInt(const Json& row, std::string_view key, int& out, std::string_view where, Fault& fault) {
    // A missing key is not a fault: the caller's initial value stands as the default. Callers that
    // need the key must test for it themselves, as ReadStages does for "id" and "res".
    auto it = row.find(key);
    if (it == row.end()) return true;
    auto value = CellInt(*it);
    // A null cell ends up here as a fault, whereas ReadText treats null like a missing key.
    if (!value) {
        fault.why = fmt::format("{} \"{}\" is not a decimal integer", where, key);
        return false;
    }
    out = *value;
    return true;
}

// Reads a text cell into `out`, leaving it unchanged when the key is absent or null, so a caller
// that requires a text has to check for an empty one afterwards.
bool ReadText(const Json& row, std::string_view key, std::string& out, std::string_view where, Fault& fault) {
    auto it = row.find(key);
    if (it == row.end() || it->is_null()) return true;
    auto value = CellText(*it);
    if (!value) {
        fault.why = fmt::format("{} \"{}\" is not a text", where, key);
        return false;
    }
    out = std::move(*value);
    return true;
}

// The rows of a table walked by position: a JSON array, or the values of an object.
std::vector<const Json*> Rows(const Json& table) {
    // The pointers refer into `table`, which must outlive the list and stay unmodified while it is
    // used.
    std::vector<const Json*> rows;
    for (const Json& row : table) rows.push_back(&row);
    return rows;
}

// The text of a table asset parsed, or none with the fault set.
std::optional<Json> ReadTable(const ResMgr::BundlePtr& bundle, std::string_view name, Fault& fault) {
    // The kind is compared before the typed load, so an asset with the right name but another kind
    // is reported as missing too.
    if (!bundle || !bundle->Contains(name) || bundle->KindOf(name) != engine::TextAsset::kAssetKind) {
        fault.why = fmt::format("table \"{}\" is missing from the bundle", name);
        return std::nullopt;
    }
    auto asset = bundle->LoadAsset<engine::TextAsset>(name);
    if (!asset) {
        fault.why = fmt::format("table \"{}\" could not be read", name);
        return std::nullopt;
    }
    std::string why;
    std::optional<Json> parsed = engine::ParseJsonText(asset->text(), why);
    if (!parsed) {
        fault.why = fmt::format("table \"{}\" is not JSON: {}", name, why);
        return std::nullopt;
    }
    return std::move(*parsed);
}

bool RequireObject(const Json& table, std::string_view name, Fault& fault) {
    if (table.is_object()) return true;
    fault.why = fmt::format("table \"{}\" is a JSON {}, not an object", name, table.type_name());
    return false;
}

// Rows walked by position must be objects (an array, or an object of rows).
bool RequireRows(const Json& table, std::string_view name, Fault& fault) {
    // This comes before the walk because iterating a scalar yields the scalar itself as one
    // element, and null yields none, which would pass as an empty table.
    if (!table.is_array() && !table.is_object()) {
        fault.why = fmt::format("table \"{}\" is a JSON {}, not a list of rows", name, table.type_name());
        return false;
    }
    std::size_t index = 0;
    for (const Json* row : Rows(table)) {
        if (!row->is_object()) {
            fault.why = fmt::format("table \"{}\" row {} is a JSON {}, not an object", name, index, row->type_name());
            return false;
        }
        ++index;
    }
    return true;
}

// The template table: ids "1".."N" in table order (UserData pairs a template's position with its
// id through this), each row with an integer "unlock1" and a "typeid" no other row has.
bool CheckTemplates(const Json& table, Fault& fault) {
    if (!RequireObject(table, "custom", fault)) return false;
    std::set<std::string> typeIds;
    int position = 0;
    for (auto it = table.begin(); it != table.end(); ++it) {
        ++position;
        const std::string where = fmt::format("table \"custom\" template \"{}\"", it.key());
        // The comparison is on text, so keys "1", "3" fail at position 2, and "01" is refused at
        // position 1.
        if (it.key() != std::to_string(position)) {
            fault.why = fmt::format("{} is at position {}; the ids must run 1, 2, ... in table order", where, position);
            return false;
        }
        if (!it->is_object()) {
            fault.why = where + " is not an object";
            return false;
        }
        std::string typeId;
        // The value is dropped after the check; reading it only proves that a cell which is
        // present parses as an integer.
        int unlock = 0;
        if (!ReadText(*it, "typeid", typeId, where, fault) || !ReadInt(*it, "unlock1", unlock, where, fault))
            return false;
        // Covers an absent, a null and an empty cell alike, since ReadText leaves the text empty
        // for each of them.
        if (typeId.empty()) {
            fault.why = where + " has no \"typeid\"";
            return false;
        }
        // The set compares the cells as text, so a typeid written 12 in one row and "12" in
        // another counts as a repeat.
        if (!typeIds.insert(typeId).second) {
            fault.why = fmt::format("{} repeats the \"typeid\" {}", where, typeId);
            return false;
        }
    }
    return true;
}

// The integer cells of the achievement table that the achievement checks compute with.
bool CheckAchievements(const Json& table, Fault& fault) {
    if (!RequireObject(table, "achievement", fault)) return false;
    for (auto it = table.begin(); it != table.end(); ++it) {
        const std::string where = fmt::format("table \"achievement\" row \"{}\"", it.key());
        if (!it->is_object()) {
            fault.why = where + " is not an object";
            return false;
        }
        // A scratch target shared by the reads below; only their success matters, and the table
        // itself is stored as JSON.
        int value = 0;
        if (!ReadInt(*it, "dlctype", value, where, fault)) return false;
        // A row may leave out "require", but once the key is there it must hold an object, so null
        // is refused.
        if (auto require = it->find("require"); require != it->end()) {
            if (!require->is_object()) {
                fault.why = where + " \"require\" is not an object";
                return false;
            }
            if (!ReadInt(*require, "count", value, where + " require", fault) ||
                !ReadInt(*require, "star", value, where + " require", fault))
                return false;
        }
    }
    return true;
}

// Turns the rows of a style table into records, in table order, or gives none with the fault set
// at the first bad row. `material` selects the extra columns; cells that are absent keep the
// defaults of StyleConfigData.
std::optional<std::vector<StyleConfigData>> ReadStyles(const Json& table, std::string_view name, bool material,
                                                       Fault& fault) {
    if (!RequireRows(table, name, fault)) return std::nullopt;
    std::vector<StyleConfigData> styles;
    std::size_t index = 0;
    for (const Json* row : Rows(table)) {
        const std::string where = fmt::format("table \"{}\" row {}", name, index++);
        StyleConfigData style;
        if (!ReadInt(*row, "id", style.id, where, fault) || !ReadText(*row, "name", style.name, where, fault) ||
            !ReadInt(*row, "type", style.type, where, fault) || !ReadInt(*row, "cost", style.cost, where, fault))
            return std::nullopt;
        // Here "note" fills desc and "resname" fills resName. For frames these columns are not
        // looked at, so a bad value in one of them does not refuse the table.
        if (material && (!ReadText(*row, "note", style.desc, where, fault) ||
                         !ReadText(*row, "line", style.line, where, fault) ||
                         !ReadInt(*row, "resname", style.resName, where, fault)))
            return std::nullopt;
        // The id is a character position in the owned-style strings.
        if (style.id < 0) {
            fault.why = fmt::format("{} has the negative \"id\" {}", where, style.id);
            return std::nullopt;
        }
        styles.push_back(std::move(style));
    }
    return styles;
}

// Holds one content set while InitCraftConfig is still checking it, so a fault halfway through
// discards this copy and leaves the tables in use untouched.
struct ContentSetTables {
    std::vector<ChapterConfig> chapters;
    Json stages;
    std::vector<int> levels;
    // Maps a stage's "res" (the level it names) to that stage's "id".
    std::map<int, int> stageIdToId;
};

std::optional<std::vector<ChapterConfig>> ReadChapters(const Json& table, std::string_view name, Fault& fault) {
    // Only an array will do here, unlike the style tables, which may also be objects of rows.
    if (!table.is_array()) {
        fault.why = fmt::format("table \"{}\" is a JSON {}, not a list of chapters", name, table.type_name());
        return std::nullopt;
    }
    if (table.size() > GameConfigs::kMaxChapters) {
        fault.why = fmt::format("table \"{}\" has {} chapters; the progress text carries at most {}", name,
                                table.size(), GameConfigs::kMaxChapters);
        return std::nullopt;
    }
    std::vector<ChapterConfig> chapters;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::string where = fmt::format("table \"{}\" chapter {}", name, i);
        std::string why;
        // The shape is checked before the conversion, so a wrong cell refuses the table with its
        // place named and FromJson sees only chapters that passed.
        if (!engine::CheckJsonShape<ChapterConfig>(table[i], where, why)) {
            fault.why = why;
            return std::nullopt;
        }
        ChapterConfig chapter;
        engine::FromJson(table[i], chapter, "GameConfigs.InitCraftConfig");
        if (chapter.configId.size() > GameConfigs::kMaxLevelsPerChapter) {
            fault.why = fmt::format("{} has {} levels; the progress text carries at most {} a chapter", where,
                                    chapter.configId.size(), GameConfigs::kMaxLevelsPerChapter);
            return std::nullopt;
        }
        chapters.push_back(std::move(chapter));
    }
    return chapters;
}

// Checks each stage and builds the level-to-stage map as it goes. On failure `out` may already
// hold some map entries, so the caller must throw it away, as InitCraftConfig does.
bool ReadStages(const Json& table, std::string_view name, ContentSetTables& out, Fault& fault) {
    if (!RequireObject(table, name, fault)) return false;
    for (auto it = table.begin(); it != table.end(); ++it) {
        const std::string where = fmt::format("table \"{}\" stage \"{}\"", name, it.key());
        if (!it->is_object()) {
            fault.why = where + " is not an object";
            return false;
        }
        // ReadInt accepts a missing key, so without this test a stage lacking either one would
        // enter the map as 0.
        for (std::string_view key : {"id", "res"})
            if (!it->contains(key)) {
                fault.why = fmt::format("{} has no \"{}\"", where, key);
                return false;
            }
        int id = 0, res = 0, unused = 0;
        if (!ReadInt(*it, "id", id, where, fault) || !ReadInt(*it, "res", res, where, fault)) return false;
        // These cells are optional and are only checked here; their values stay in the JSON tree
        // stored below.
        for (std::string_view key : {"handle", "revoke", "tip", "cost"})
            if (!ReadInt(*it, key, unused, where, fault)) return false;
        // emplace keeps the first entry: if stage 5 has "res" 12 and stage 9 repeats it, the
        // insert fails and the message finds 5 under 12.
        if (!out.stageIdToId.emplace(res, id).second) {
            fault.why = fmt::format("{} names the level {} that stage {} names already", where, res,
                                    out.stageIdToId[res]);
            return false;
        }
    }
    // Copied only after the last row has passed.
    out.stages = table;
    return true;
}

}  // namespace

GameConfigs& GameConfigs::Get() { return ContextRecord<GameConfigs>("GameConfigs"); }

// Loads the shared tables in a fixed order and stops at the first fault. Tables before it are
// already replaced, while it and those after it keep what they held: a fault in "reward" leaves
// the material and frame styles as they were.
bool GameConfigs::InitNormalConfig() {
    constexpr std::string_view kMethod = "GameConfigs.InitNormalConfig";
    ResMgr* res = ResMgr::Instance();
    ResMgr::BundlePtr bundle = res ? res->ShareRuntime() : nullptr;
    GameConfigs& configs = Get();
    Fault fault;
    // Captures `fault` by reference, so the reason has to be set before the call; the constant
    // false lets callers return it directly.
    auto fail = [&] {
        engine::LogError(fmt::format("[{}] {}; the shared tables from here on are not loaded", kMethod, fault.why));
        return false;
    };
    if (!bundle) {
        fault.why = fmt::format("the bundle \"{}\" could not be opened", ResMgr::kShareRuntime);
        return fail();
    }

    // Each table is checked whole before it replaces the one held.
    struct TreeTable {
        std::string_view name;
        // A pointer to member lets one loop fill a different field of the record for each entry.
        Json GameConfigs::*field;
        std::function<bool(const Json&, Fault&)> check;
    };
    auto object = [](std::string_view name) {
        // The lambda copies the view, not the characters; that holds because the names passed are
        // string literals.
        return [name](const Json& table, Fault& f) { return RequireObject(table, name, f); };
    };
    const TreeTable trees[] = {
        {"analysis", &GameConfigs::analysisConfig, object("analysis")},
        {"custom", &GameConfigs::templateConfig, CheckTemplates},
        {"epithet", &GameConfigs::epithetConfig, object("epithet")},
        {"achievement", &GameConfigs::achConfig, CheckAchievements},
        {"stamp", &GameConfigs::stampConfig, object("stamp")},
        {"reward", &GameConfigs::rewardConfig, object("reward")},
    };
    for (const TreeTable& table : trees) {
        auto tree = ReadTable(bundle, table.name, fault);
        // The check runs only on a tree that was read, so a reason set by ReadTable is not
        // overwritten.
        if (!tree || !table.check(*tree, fault)) return fail();
        // The member access binds before .*, so this selects the field of `configs` that the entry
        // points to.
        configs.*table.field = std::move(*tree);
    }

    auto materials = ReadTable(bundle, "material", fault);
    // When the read failed, the rows stay empty and the fault from ReadTable is the one logged.
    auto materialRows = materials ? ReadStyles(*materials, "material", true, fault) : std::nullopt;
    if (!materialRows) return fail();
    configs.materialConfigs = std::move(*materialRows);

    auto frames = ReadTable(bundle, "frame", fault);
    auto frameRows = frames ? ReadStyles(*frames, "frame", false, fault) : std::nullopt;
    if (!frameRows) return fail();
    configs.frameConfigs = std::move(*frameRows);
    return true;
}

// Loads the chapters, stages and level list of the content set chosen in the save. On failure the
// tables of the set loaded before remain, and lastDlcType still names that set, so the next call
// tries again.
bool GameConfigs::InitCraftConfig() {
    constexpr std::string_view kMethod = "GameConfigs.InitCraftConfig";
    UserData& user = UserData::Get();
    GlobalData& global = GlobalData::Get();
    const int set = user.saveData.dlcType;
    // Nothing is redone for a set already held, which also means rushGame is not recomputed on
    // this path.
    if (global.lastDlcType == set) return true;
    // Checked before the number is used to build a bundle name or, further down, to index the
    // progress entries.
    if (set < 0 || set >= SaveData::kContentSetCount) {
        engine::LogError(fmt::format("[{}] content set {} does not exist; its tables are not loaded", kMethod, set));
        return false;
    }

    // The set's own bundle by the set being loaded, so the tables and the level list always come
    // from one bundle whatever content set the screens show at the moment.
    const std::string bundleName = ResMgr::DLCRuntimeName(set);
    ResMgr* res = ResMgr::Instance();
    ResMgr::BundlePtr bundle = res ? res->LoadBundleSync(bundleName) : nullptr;
    Fault fault;
    auto fail = [&] {
        engine::LogError(fmt::format("[{}] content set {}: {}; its tables are not loaded", kMethod, set, fault.why));
        return false;
    };
    if (!bundle) {
        fault.why = fmt::format("the bundle \"{}\" could not be opened", bundleName);
        return fail();
    }

    ContentSetTables tables;
    // For set 1 the two tables are "chapter1" and "stage1".
    const std::string chapterName = engine::Format("chapter{0}", {set});
    const std::string stageName = engine::Format("stage{0}", {set});
    auto chapterTree = ReadTable(bundle, chapterName, fault);
    if (!chapterTree) return fail();
    auto chapters = ReadChapters(*chapterTree, chapterName, fault);
    if (!chapters) return fail();
    tables.chapters = std::move(*chapters);
    auto stageTree = ReadTable(bundle, stageName, fault);
    if (!stageTree || !ReadStages(*stageTree, stageName, tables, fault)) return fail();
    // The level list comes from asset names rather than from a table, in the order the bundle
    // gives them; names that are no level are skipped.
    for (const std::string& asset : bundle->GetAllAssetNames())
        if (auto level = LevelIdOfAsset(asset)) tables.levels.push_back(*level);

    // From here on nothing can return false, so the five stores replace the old set as a whole.
    // Any new check that may fail belongs above this line.
    GameConfigs& configs = Get();
    configs.mainConfig = std::move(tables.chapters);
    configs.stageConfig = std::move(tables.stages);
    global.configArray = std::move(tables.levels);
    global.stageIdToId = std::move(tables.stageIdToId);
    // Marks the set as loaded; setting it earlier would make a failed load look finished to the
    // test at the top.
    global.lastDlcType = set;

    // Read from the record as it stands: a save without progress entries has passed nothing.
    const auto& progress = user.saveData.craftData;
    const auto index = static_cast<std::size_t>(set);
    // A save with fewer progress entries than content sets counts as 0 here instead of being read
    // past its end.
    const int reached = index < progress.size() ? progress[index].mainTitleIdx : 0;
    // With 6 chapters, a mainTitleIdx of 6 sets the flag and 5 clears it. The size is cast to int
    // so that a negative index is not compared as a huge unsigned number. Without a GlobalMgr the
    // flag is left alone.
    if (auto* globalMgr = GlobalMgr::Instance())
        globalMgr->rushGame = reached >= static_cast<int>(configs.mainConfig.size());
    return true;
}

// Gives the level number an asset name stands for, or none. "Assets/LevelConfig/12.json" is
// lowered, split at the last slash and stripped of ".json", giving 12; a bare "12" gives the same,
// and a bare "chapter1" gives none without a warning.
std::optional<int> GameConfigs::LevelIdOfAsset(std::string_view assetName) {
    const std::string name = Lower(assetName);
    const std::size_t slash = name.rfind('/');
    const bool inFolder = slash != std::string::npos;
    // The views point into the local `name`. It is converted to a view before substr because
    // substr on the string itself would return a temporary and leave the view dangling.
    std::string_view folder = inFolder ? std::string_view(name).substr(0, slash) : std::string_view();
    std::string_view base = inFolder ? std::string_view(name).substr(slash + 1) : std::string_view(name);
    // Matched anywhere in the lowered folder path, so subfolders of a level folder count as well.
    if (inFolder && folder.find("levelconfig") == std::string_view::npos) return std::nullopt;
    // Only the last extension is removed: "12.json" leaves "12", while "12.bak.json" leaves
    // "12.bak" and fails the digit test.
    if (const std::size_t dot = base.rfind('.'); dot != std::string_view::npos) {
        if (base.substr(dot) != ".json") return std::nullopt;
        base = base.substr(0, dot);
    }
    // Requiring digits alone also turns away signed names such as "-5" before ParseInt sees them.
    if (!AllDigits(base)) {
        // Bare names include the set's own tables, such as "stage1", so only a stray name inside a
        // level folder is worth a warning.
        if (inFolder)
            engine::LogWarning(fmt::format("[GameConfigs.LevelIdOfAsset] \"{}\" lies among the level records but is "
                                           "not named by a level number; it is no level",
                                           assetName));
        return std::nullopt;
    }
    return engine::ParseInt(base);
}

}  // namespace game
