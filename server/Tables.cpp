/*
 * Loads the game's JSON tables into one GameTables, so that prices, rewards and positions come
 * from the same files the game uses. Load runs a reader function per kind of table; each fetches
 * its file through Reader, checks the rows and fills its part of the result. The first fault stops
 * the load with a text naming the table, so a caller gets complete tables or none. Several tables
 * are addressed by a row's position, so those readers refuse a bad row or count it instead of
 * skipping it.
 */
#include "server/Tables.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "engine/json/JsonText.h"

namespace server {
namespace {

using engine::Json;

// The tables may hold a number as a JSON integer or as its decimal text, as the game reads them.
std::optional<std::int64_t> Number(const Json& value) {
    // An integer passes as it is; a fraction such as 1.5 is neither an integer nor a string and
    // gives nullopt.
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (!value.is_string()) return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    std::int64_t n = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text has to be the number: "12" gives 12 and "-3" gives -3, while "", " 12", "12a"
    // and a value too large for 64 bits give nullopt.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

// A missing key and an unreadable value both come back as nullopt, so callers cannot tell them
// apart.
std::optional<std::int64_t> NumberAt(const Json& row, const char* key) {
    auto it = row.find(key);
    return it == row.end() ? std::nullopt : Number(*it);
}

// An id written as 5 or as "5" gives the same text, so ids can be compared as strings. A missing
// key or another kind of value gives an empty string.
std::string TextAt(const Json& row, const char* key) {
    auto it = row.find(key);
    if (it == row.end()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<std::int64_t>());
    return {};
}

// Keeps "no price" (nullopt) apart from a price of 0. A negative number counts as no price.
std::optional<std::int64_t> Price(const Json& row, const char* key) {
    auto price = NumberAt(row, key);
    if (!price || *price < 0) return std::nullopt;
    return price;
}

struct Reader {
    std::string dir;
    // Refers to the string Load was given, so a message written here reaches Load's caller
    // directly.
    std::string& why;

    std::optional<Json> File(const std::string& relative) {
        const std::string path = dir + "/" + relative;
        std::ifstream in(path);
        if (!in) {
            why = "cannot read the table " + path;
            return std::nullopt;
        }
        std::stringstream text;
        text << in.rdbuf();
        std::string parseWhy;
        auto json = engine::ParseJsonText(text.str(), parseWhy);
        // A bare number or string is valid JSON but has no rows, so it is refused here and the
        // readers can count on an object or an array.
        if (!json || !(json->is_object() || json->is_array())) {
            why = fmt::format("the table {} is not JSON rows: {}", path, json ? "not an object or array" : parseWhy);
            return std::nullopt;
        }
        return json;
    }

    // Returns false so that a reader can set the message and leave in one statement.
    bool Fail(const std::string& relative, const std::string& what) {
        why = fmt::format("the table {}/{}: {}", dir, relative, what);
        return false;
    }
};

// Rows walked by position: an array, or an object whose values are the rows.
std::vector<const Json*> Rows(const Json& table) {
    // The pointers lead into `table`, so it must outlive the list. The callers keep it in a local
    // variable while they walk the rows.
    std::vector<const Json*> rows;
    for (const auto& row : table) rows.push_back(&row);
    return rows;
}

// A row's index in `out` is its position in the table, which is why a bad row fails the load:
// skipping it would shift those after it. A missing price is kept as nullopt. The row number in
// the message counts from 0.
bool ReadStyles(Reader& r, const std::string& file, std::vector<StyleRow>& out) {
    auto table = r.File(file);
    if (!table) return false;
    for (const Json* row : Rows(*table)) {
        if (!row->is_object()) return r.Fail(file, "a row is not an object");
        auto type = NumberAt(*row, "type");
        if (!type) return r.Fail(file, fmt::format("row {} has no type", out.size()));
        out.push_back({static_cast<int>(*type), Price(*row, "cost")});
    }
    return true;
}

// The table must be an object because its keys become the template ids. A template without a
// typeid fails the load, since TemplateOfType would have nothing to match.
bool ReadTemplates(Reader& r, GameTables& t) {
    const std::string file = "share/runtime/tables/custom.json";
    auto table = r.File(file);
    if (!table) return false;
    if (!table->is_object()) return r.Fail(file, "not an object of templates");
    for (const auto& [key, row] : table->items()) {
        if (!row.is_object()) return r.Fail(file, "template " + key + " is not an object");
        TemplateRow tr;
        tr.id = key;
        tr.typeId = TextAt(row, "typeid");
        if (tr.typeId.empty()) return r.Fail(file, "template " + key + " has no typeid");
        tr.unlockPrice = Price(row, "unlock1");
        tr.unlockAchievement = TextAt(row, "unlock2");
        // The amount is the second entry of the reward array: [1, 50] gives 50. An entry that is
        // unreadable or negative gives 0, and a shorter array leaves the field's default.
        if (auto reward = row.find("reward"); reward != row.end() && reward->is_array() && reward->size() > 1)
            tr.firstPassReward = std::max<std::int64_t>(0, Number((*reward)[1]).value_or(0));
        t.templates.push_back(std::move(tr));
    }
    return true;
}

// Gives each key the next number in walking order, so with `count` starting at 0 the third key
// gets place 2 and `count` ends as the number of keys. The rows' contents are not looked at.
bool ReadPlaces(Reader& r, const std::string& file, std::map<std::string, int, std::less<>>& places, int& count) {
    auto table = r.File(file);
    if (!table) return false;
    if (!table->is_object()) return r.Fail(file, "not an object keyed by id");
    for (const auto& [key, row] : table->items()) places.emplace(key, count++);
    return true;
}

bool ReadAchievements(Reader& r, GameTables& t) {
    const std::string file = "share/runtime/tables/achievement.json";
    auto table = r.File(file);
    if (!table) return false;
    if (!table->is_object()) return r.Fail(file, "not an object keyed by achievement id");
    for (const auto& [aid, row] : table->items()) {
        // The game skips an entry whose id is not its key; so does the server.
        if (!row.is_object() || TextAt(row, "id") != aid) continue;
        AchievementRule a;
        auto require = row.find("require");
        auto total = require != row.end() && require->is_object() ? NumberAt(*require, "count") : std::nullopt;
        // A goal below 1 would be met before any play, so it fails the load.
        if (!total || *total < 1) return r.Fail(file, aid + " has no positive require.count");
        a.total = *total;
        // An entry with no reward array is accepted and simply has no rewards.
        if (auto rewards = row.find("reward"); rewards != row.end() && rewards->is_array()) {
            for (const Json& reward : *rewards) {
                auto kind = reward.is_object() ? NumberAt(reward, "type") : std::nullopt;
                if (!kind) return r.Fail(file, aid + " has a reward without a type");
                // The second value of a stored reward depends on its kind: a position for a
                // template, an id for a title or seal, and an amount for the rest. A template
                // entry is split into one reward per position, so the ids [3, "7"] give two
                // rewards, 3 and 7.
                if (*kind == protocol::reward::kTemplate) {
                    auto ids = reward.find("id");
                    if (ids == reward.end() || !ids->is_array()) return r.Fail(file, aid + ": a template reward lists no positions");
                    for (const Json& id : *ids) {
                        auto place = Number(id);
                        if (!place || *place < 0) return r.Fail(file, aid + ": a template position is not a number");
                        a.rewards.push_back({protocol::reward::kTemplate, static_cast<int>(*place)});
                    }
                } else if (*kind == protocol::reward::kTitle || *kind == protocol::reward::kSeal) {
                    auto id = NumberAt(reward, "id");
                    if (!id) return r.Fail(file, aid + ": a title or seal reward names no id");
                    a.rewards.push_back({static_cast<int>(*kind), static_cast<int>(*id)});
                } else {
                    // Zero is a valid amount here; a missing or negative one fails the load.
                    auto count = NumberAt(reward, "count");
                    if (!count || *count < 0) return r.Fail(file, aid + ": a reward has no count");
                    a.rewards.push_back({static_cast<int>(*kind), static_cast<int>(*count)});
                }
            }
        }
        // Records the walking order beside the lookup by id. Entries skipped above appear in
        // neither, so the two hold the same ids.
        t.achievementOrder.push_back(aid);
        t.achievements.emplace(aid, std::move(a));
    }
    return true;
}

// Each content set has its own file with the set number in both folder and name: set 1 reads
// dlc1/runtime/tables/stage1.json. All kContentSets files must be present.
bool ReadStages(Reader& r, GameTables& t) {
    for (int set = 0; set < GameTables::kContentSets; ++set) {
        const std::string file = fmt::format("dlc{0}/runtime/tables/stage{0}.json", set);
        auto table = r.File(file);
        if (!table) return false;
        for (const Json* row : Rows(*table)) {
            auto id = row->is_object() ? NumberAt(*row, "id") : std::nullopt;
            // The range is checked before the number is narrowed to int and used as a key.
            if (!id || *id < 1 || *id > 199) return r.Fail(file, "a stage has no number from 1 to 199");
            // A stage without a readable cost is still entered, with nullopt as its price. If a
            // number occurs twice, the later row replaces the earlier.
            t.stages[set][static_cast<int>(*id)] = Price(*row, "cost");
        }
    }
    return true;
}

}  // namespace

// Returns the first match in table order, or null. The pointer leads into `templates`, so it lasts
// only while that list is unchanged.
const TemplateRow* GameTables::TemplateOfType(std::string_view typeId) const {
    for (const TemplateRow& t : templates)
        if (t.typeId == typeId) return &t;
    return nullptr;
}

// Ids are kept as text, so the number is compared in its plain decimal form: 7 finds "7" but not
// "07".
const TemplateRow* GameTables::TemplateOfId(int id) const {
    for (const TemplateRow& t : templates)
        if (t.id == std::to_string(id)) return &t;
    return nullptr;
}

// The || chain stops at the first reader that fails, so `why` describes that fault and is not
// overwritten by a later one. The partly filled tables are dropped.
std::optional<GameTables> GameTables::Load(const std::string& assetsDir, std::string& why) {
    GameTables t;
    Reader r{assetsDir, why};
    if (!ReadStyles(r, "share/runtime/tables/material.json", t.materials) ||
        !ReadStyles(r, "share/runtime/tables/frame.json", t.frames) || !ReadTemplates(r, t) ||
        !ReadAchievements(r, t) || !ReadPlaces(r, "share/runtime/tables/epithet.json", t.titlePlace, t.titleCount) ||
        !ReadPlaces(r, "share/runtime/tables/stamp.json", t.sealPlace, t.sealCount) || !ReadStages(r, t))
        return std::nullopt;
    return t;
}

}  // namespace server
