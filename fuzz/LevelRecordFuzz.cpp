// The record of a player-made level, wherever it comes from outside: a level file of the player's
// folder (DataMgr::GetCustomJson) and the workshop's autosave (GetAutoSaveJson), both scrambled
// UTF-7; the published-level cache (GetLevelConfigJson, scrambled UTF-8); and a downloaded
// community level, checked strictly against the templates' bounds (ParseDownloadedConfig).
//
// The input is the record's text: as the files hold it before scrambling, and as the download
// delivers it. What is taken must come back the same through the game's own writer: a level
// re-saved or re-published is the level that was read.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "data/ByteScrambler.h"
#include "data/CustomConfig.h"
#include "data/DataMgr.h"
#include "data/GlobalData.h"
#include "data/LevelRecords.h"
#include "engine/json/Record.h"
#include "engine/platform/Paths.h"
#include "FuzzApp.h"
#include "FuzzSupport.h"

namespace {

using game::CustomProxyRecords::ConfigJson;

// The workshop's two templates of the data tests' levels, with their largest parts.
const game::CustomProxyRecords::CustomTemplateBounds kBounds{{{"Stool", {5, 5, 5}}, {"Peg", {1, 1, 4}}}};

void WriteScrambled(const std::filesystem::path& path, engine::ByteView text) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    fuzz::Check(engine::AtomicWriteFile(path.string(), game::ByteScrambler::Scramble(text)), "a level file could not be written");
}

void LocalFiles(fuzz::App& app, engine::ByteView text) {
    app.Restart();
    WriteScrambled(app.dataDir() / "Custom" / "20240305140709_Fuzz.json", text);
    WriteScrambled(app.dataDir() / "Custom" / (std::string(game::DataMgr::kAutoSaveName) + ".json"), text);
    game::DataMgr& files = *game::DataMgr::Instance();
    fuzz::Check(files.GetCustomNumber() == 1, "the level file is not listed");
    std::optional<ConfigJson> level = files.GetCustomJson(0);
    std::optional<ConfigJson> autosave = files.GetAutoSaveJson();
    fuzz::Check(level.has_value() == autosave.has_value(), "the same text reads as a level file but not as the autosave");
    if (!level) return;
    game::CustomProxyRecords::ConfigFingerprint(level->Config);

    // The autosave is written as not ready.
    level->Ready = false;
    const std::string taken = engine::ToJsonText(*level);
    fuzz::Check(files.SaveAutoData(*level, {}), "the autosave could not be written");
    std::optional<ConfigJson> again = files.GetAutoSaveJson();
    fuzz::Check(again && engine::ToJsonText(*again) == taken, "a level reads back different from what was saved");
}

void PublishedCache(fuzz::App& app, engine::ByteView text) {
    app.Restart();
    constexpr int kUid = 41, kLid = 7;
    game::DataMgr& files = *game::DataMgr::Instance();
    WriteScrambled(files.GetRealPath(kUid, kLid) + std::to_string(kLid) + ".json", text);
    game::LevelConfigJson level = files.GetLevelConfigJson(kUid, kLid);

    // Played and cached again: the cache gives back the record that was put in.
    const std::string taken = engine::ToJsonText(level);
    game::GlobalData::Get().levelConfigJson = level;
    fuzz::Check(files.SavePublishLevelJson(), "the published level could not be cached");
    fuzz::Check(engine::ToJsonText(files.GetLevelConfigJson(level.uid, level.lid)) == taken,
                "a cached level reads back different from what was cached");
}

void Downloaded(std::string_view text) {
    std::optional<ConfigJson> level = game::CustomProxyRecords::ParseDownloadedConfig(text, kBounds);
    if (!level) return;
    game::CustomProxyRecords::ConfigFingerprint(level->Config);
    // What one player publishes, the next downloads: an accepted level written by the game is
    // accepted again, unchanged.
    const std::string written = engine::ToJsonText(*level);
    std::optional<ConfigJson> again = game::CustomProxyRecords::ParseDownloadedConfig(written, kBounds);
    fuzz::Check(again && engine::ToJsonText(*again) == written, "an accepted level is refused or changed once written");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::App& app = fuzz::App::Get();
    const engine::ByteView bytes(data, size);
    LocalFiles(app, bytes);
    PublishedCache(app, bytes);
    Downloaded(fuzz::Text(data, size));
    return 0;
}
