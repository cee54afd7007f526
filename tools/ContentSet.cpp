/*
 * Turns a chapter table into the list of its entries that are levels. The chapter table is read
 * first because its "dlc" and "bundle" values give the path of the stage table; the entries are
 * then matched against the "res" numbers of the stage rows. JSON shapes are checked before values
 * are taken, and a refused shape ends in one line on stderr and nullopt, not a partly filled
 * result.
 */
#include "ContentSet.h"

#include <cstdio>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "Generators.h"

namespace assetgen {

namespace {

using Json = nlohmann::ordered_json;

// Returning nullopt_t, which converts to the caller's optional, lets a check report and give up in
// one return statement.
std::nullopt_t Refuse(const std::filesystem::path& file, const char* why) {
    std::fprintf(stderr, "joinery_assetgen: %s: %s\n", file.string().c_str(), why);
    return std::nullopt;
}

}  // namespace

std::optional<ContentSetTables> ReadContentSetTables(const std::filesystem::path& chaptersFile,
                                                     const std::filesystem::path& recordsRoot) {
    const Json set = ReadJsonFile(chaptersFile);
    // Each contains() has to come before its lookup: operator[] on a const Json must not be given
    // a missing key.
    if (!set.is_object() || !set.contains("dlc") || !set["dlc"].is_number_integer() || !set.contains("bundle") ||
        !set["bundle"].is_string() || !set.contains("chapters") || !set["chapters"].is_array())
        return Refuse(chaptersFile, "not a chapter table (\"dlc\", \"bundle\", \"chapters\")");
    ContentSetTables out;
    out.dlc = set["dlc"].get<int>();
    out.bundle = set["bundle"].get<std::string>();
    for (const Json& chapter : set["chapters"]) {
        if (!chapter.is_object() || !chapter.contains("configId") || !chapter["configId"].is_array())
            return Refuse(chaptersFile, "a chapter without its \"configId\" list");
        std::vector<int> entries;
        for (const Json& id : chapter["configId"]) {
            if (!id.is_number_integer()) return Refuse(chaptersFile, "an entry id that is not an integer");
            entries.push_back(id.get<int>());
        }
        out.chapters.push_back(std::move(entries));
    }
    // With dlc 2 and bundle "b" this is <recordsRoot>/b/tables/stage2.json.
    const std::filesystem::path stageFile = recordsRoot / out.bundle / "tables" / ("stage" + std::to_string(out.dlc) + ".json");
    const Json stages = ReadJsonFile(stageFile);
    if (!stages.is_object()) return Refuse(stageFile, "no stage table");
    std::set<int> staged;
    // Rows without an integer "res" are passed over, not refused, and rows sharing a "res"
    // collapse into one set element.
    for (const auto& row : stages.items())
        if (row.value().is_object() && row.value().contains("res") && row.value()["res"].is_number_integer())
            staged.insert(row.value()["res"].get<int>());
    // Walking the chapters instead of the set keeps chapter order; an id listed twice is added
    // twice, and a staged id that no chapter lists is left out.
    for (const auto& chapter : out.chapters)
        for (int id : chapter)
            if (staged.count(id)) out.levels.push_back(id);
    return out;
}

}  // namespace assetgen
