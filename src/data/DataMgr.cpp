/*
 * Keeps the game's local files in one data folder: player-made levels, the autosave, the cache of
 * published levels, their pictures and the device id. A level goes out as JSON text, then its text
 * encoding, then scrambling, and WriteBytes puts it on disk; reading runs the same steps
 * backwards. No index of player-made levels is kept: a slot is a position in the sorted listing of
 * customPath, made anew on every call, so a slot number holds only until a level is added, removed
 * or renamed. SetUserFolder moves customPath, and with it the meaning of every slot, while the
 * autosave and the samples stay directly in Custom. Failures come back as false, -1, nullopt or an
 * empty value, mostly with a log line.
 */
#include "data/DataMgr.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "data/FileNameCodec.h"
#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/json/RecordShape.h"
#include "engine/platform/Clock.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Paths.h"
#include "engine/render/Texture2D.h"
#include "engine/text/Utf7.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/util/Download.h"

namespace game {
namespace fs = std::filesystem;

namespace {

// One path component on the platforms we run on; the encoded level name must fit beside the
// guid and the extension.
constexpr std::size_t kMaxFileNameBytes = 255;

// The error_code overload makes a missing or unreadable path count as "no file" instead of
// throwing.
bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Only A to Z change. The bytes of multi-byte UTF-8 characters lie outside that range and pass
// through untouched, so accented letters still differ by case.
std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// At once, with the image loader's checks of size and dimensions.
std::shared_ptr<engine::Texture2D> LoadTexture(const std::string& path) {
    std::error_code ec;
    // The size is asked before the file is read, so an oversized picture never reaches memory.
    const auto size = fs::file_size(path, ec);
    if (ec || size > Download::kMaxPictureBytes) {
        engine::LogWarning(fmt::format("[DataMgr] the picture {} is missing or larger than {} bytes", path,
                                       Download::kMaxPictureBytes));
        return nullptr;
    }
    auto bytes = engine::ReadFile(path);
    if (!bytes) return nullptr;
    std::string why;
    auto texture = Download::DecodePicture(*bytes, why);
    if (!texture) {
        engine::LogWarning(fmt::format("[DataMgr] the picture {} cannot be used: {}", path, why));
        return nullptr;
    }
    // The texture is named after the file without folder and extension: ".../Level_7/a.png" gives
    // "a".
    texture->SetName(fs::path(path).stem().string());
    return texture;
}

}  // namespace

// Trailing slashes are cut before the paths are joined, so "/data//" gives "/data" and then
// "/data/Custom/". The loop stops at one character, so a bare "/" does not become empty.
DataMgr::DataMgr() {
    dataRoot_ = engine::Paths::DataDir();
    while (dataRoot_.size() > 1 && dataRoot_.back() == '/') dataRoot_.pop_back();
    gameDataPath = dataRoot_ + "/";
    machineCodePath = dataRoot_ + "/MachineCode.dat";
    customPath = dataRoot_ + "/Custom/";
    // This is a prefix and no folder: GetRealPath appends the uid straight after "User_".
    publishedPath = dataRoot_ + "/Published/User_";
}

// Encoding -----------------------------------------------------------------------------------------

engine::Bytes DataMgr::EncodeFileText(std::string_view utf8Text, TextEncoding encoding) {
    // The text encoding comes first and the scrambling last; DecodeFileText must undo them in the
    // opposite order. Nothing here marks the file with its encoding, so a reader has to pass the
    // one the writer used: Utf7 for player-made levels and the autosave, Utf8 for the published
    // cache.
    std::string text = encoding == TextEncoding::Utf7 ? engine::Utf7EncodeUtf8(utf8Text) : std::string(utf8Text);
    return ByteScrambler::Scramble(engine::AsBytes(text));
}

std::optional<std::string> DataMgr::DecodeFileText(engine::ByteView fileBytes, TextEncoding encoding,
                                                   std::string& error) {
    auto plain = ByteScrambler::Unscramble(fileBytes);
    if (!plain) {
        error = "the file is too short to be one of ours";
        return std::nullopt;
    }
    std::string text = engine::ToText(*plain);
    if (encoding == TextEncoding::Utf7) return engine::Utf7DecodeToUtf8(text);
    return text;
}

// Each failing stage (reading, decoding, parsing) sets `error` and returns nullopt without
// logging; the callers log. On success `error` is left as it was, and GetCustomJson and
// GetAutoSaveJson rely on that when they test it for being empty.
std::optional<engine::Json> DataMgr::ReadJsonFile(const std::string& path, TextEncoding encoding, std::string& error) {
    auto bytes = engine::ReadFile(path);
    if (!bytes) {
        error = "cannot read '" + path + "'";
        return std::nullopt;
    }
    auto text = DecodeFileText(*bytes, encoding, error);
    if (!text) return std::nullopt;
    auto json = engine::ParseJson(*text, "DataMgr.ReadJsonFile");
    if (!json) {
        error = "'" + path + "' holds no valid JSON";
        return std::nullopt;
    }
    return json;
}

bool DataMgr::EnsureFolder(const std::string& folder, std::string_view method) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The result of create_directories is ignored because it is also false when the folder already
    // exists. What counts is that a directory stands there afterwards, which also catches a plain
    // file of that name.
    if (ec || !fs::is_directory(folder, ec)) {
        engine::Logf(engine::LogLevel::Error, "[{}] cannot create the folder '{}': {}", method, folder,
                     ec ? ec.message() : std::string("a file is in the way"));
        return false;
    }
    return true;
}

// Every file this class writes passes through here. The path is tested before the parent folder is
// made, so a refused path leaves no folder behind either.
bool DataMgr::WriteBytes(const std::string& path, engine::ByteView bytes, std::string_view method) {
    if (!FileName::IsUnder(dataRoot_, path)) {
        engine::Logf(engine::LogLevel::Error, "[{}] '{}' lies outside the data folder; not written", method, path);
        return false;
    }
    if (!EnsureFolder(fs::path(path).parent_path().string(), method)) return false;
    if (!engine::AtomicWriteFile(path, bytes)) {
        engine::Logf(engine::LogLevel::Error, "[{}] '{}' was not written; the old file is kept", method, path);
        return false;
    }
    return true;
}

bool DataMgr::WriteTextFile(const std::string& path, std::string_view utf8Text, TextEncoding encoding,
                            std::string_view method) {
    engine::Bytes bytes = EncodeFileText(utf8Text, encoding);
    return WriteBytes(path, bytes, method);
}

void DataMgr::LogReadError(const std::string& error) {
    engine::LogError(fmt::format("GameData read error! exp = {}", error));
}

void DataMgr::LogObsolete() { engine::LogError("GameData is obsolete!"); }

// Save file ----------------------------------------------------------------------------------------

bool DataMgr::HasSaveFile() const { return IsRegularFile(SaveFilePath()); }

// Player-made levels -------------------------------------------------------------------------------

bool DataMgr::SetUserFolder(std::string_view playerId) {
    // The id becomes a folder name, so it must be a single path component. On refusal customPath
    // keeps its former value and the slots go on meaning the former folder.
    if (!FileName::IsPlainComponent(playerId)) {
        engine::LogError("[DataMgr.SetUserFolder] the player id is no plain folder name; the folder stays");
        return false;
    }
    // The folder is not created here; ListCustomFiles and SaveCustomData do that when they first
    // need it.
    customPath = dataRoot_ + "/Custom/" + std::string(playerId) + "/";
    return true;
}

// Takes apart the names LevelFilePath builds, "<guid>_<encoded name>.json", without opening the
// files, so a level with damaged contents still takes up a slot.
std::vector<DataMgr::LevelFile> DataMgr::ListCustomFiles(std::string_view method) {
    std::vector<LevelFile> files;
    if (!EnsureFolder(customPath, method)) return files;
    std::error_code ec;
    // Advancing with an error code ends the loop on failure instead of throwing; the levels found
    // so far are still returned, after a warning. The type test has its own error code so that one
    // unreadable entry is skipped without ending the listing.
    for (fs::directory_iterator it(customPath, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::string fileName = it->path().filename().string();
        // Hidden files are the temporaries of unfinished writes; a stem without '_' is not a
        // level (the autosave lies in this folder before the first login).
        if (fileName.empty() || fileName[0] == '.' || it->path().extension() != ".json") continue;
        std::string stem = it->path().stem().string();
        auto first = stem.find('_');
        if (first == std::string::npos || first == 0) continue;
        auto second = stem.find('_', first + 1);
        // The name is what stands between the first and the second '_': the stem "G1_abc_x" gives
        // the guid "G1" and the name "abc". Without a second '_' it runs to the end of the stem.
        std::string rawName = stem.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        files.push_back({it->path().string(), stem.substr(0, first), FileName::Decode(rawName)});
    }
    if (ec) engine::Logf(engine::LogLevel::Warning, "[{}] cannot list '{}': {}", method, customPath, ec.message());
    // Directory order is unspecified, and slots need a repeatable one. The guid leads the file
    // name, so guids made from the time of the first save sort the levels oldest first.
    std::sort(files.begin(), files.end(), [](const LevelFile& a, const LevelFile& b) {
        return fs::path(a.path).filename() < fs::path(b.path).filename();
    });
    return files;
}

// Lists the folder anew each time, so the slot is judged against what is on disk now. The picture
// methods pass logError = false, which makes a slot without a level a quiet "nothing there" for
// them.
std::optional<DataMgr::LevelFile> DataMgr::SlotFile(int slot, std::string_view method, bool logError) {
    auto files = ListCustomFiles(method);
    if (slot < 0 || static_cast<std::size_t>(slot) >= files.size()) {
        if (logError) engine::LogError(fmt::format("{} length error", method));
        return std::nullopt;
    }
    return files[static_cast<std::size_t>(slot)];
}

int DataMgr::GetCustomNumber() { return static_cast<int>(ListCustomFiles("GetCustomNumber").size()); }

std::string DataMgr::GetCustomName(int slot) {
    auto file = SlotFile(slot, "GetCustomName");
    return file ? file->name : std::string();
}

std::string DataMgr::GetCustomGuid(int slot) {
    auto file = SlotFile(slot, "GetCustomGuid");
    return file ? file->guid : std::string();
}

std::string DataMgr::GetCustomPath(int slot) {
    auto file = SlotFile(slot, "GetCustomPath");
    return file ? file->path : std::string();
}

std::optional<CustomProxyRecords::ConfigJson> DataMgr::GetCustomJson(int slot) {
    auto file = SlotFile(slot, "GetCustomJson");
    if (!file) return std::nullopt;
    std::string error;
    auto json = ReadJsonFile(file->path, TextEncoding::Utf7, error);
    CustomProxyRecords::ConfigJson level;
    if (json && !engine::FromJson(*json, level, "DataMgr.GetCustomJson")) error = "the level is no JSON object";
    // Two failures meet here: no JSON at all, with the reason from ReadJsonFile, or JSON of the
    // wrong kind, with the reason set just above. Either way the partly filled record is dropped.
    if (!json || !error.empty()) {
        engine::LogWarning("[DataMgr.GetCustomJson] level " + std::to_string(slot) + " skipped: " + error);
        return std::nullopt;
    }
    return level;
}

// Only the level file goes. Its pictures stay in the folder, and every later level moves down one
// slot.
bool DataMgr::RemoveCustomConfig(int slot) {
    auto file = SlotFile(slot, "RemoveCustomConfig");
    if (!file) return false;
    std::error_code ec;
    // remove returns false without an error code when the file has vanished since the listing;
    // that counts as a failure too.
    if (!fs::remove(file->path, ec) || ec) {
        engine::LogError("[DataMgr.RemoveCustomConfig] cannot remove '" + file->path + "': " + ec.message());
        return false;
    }
    return true;
}

// The guid goes into the name as it is and only the level name is encoded, so the guid itself must
// hold no '_' or ListCustomFiles would split it in the wrong place.
std::string DataMgr::LevelFilePath(std::string_view guid, std::string_view name) const {
    return customPath + std::string(guid) + "_" + FileName::Encode(name) + ".json";
}

// Only the name part changes. Pictures are found by guid and number alone, so they still belong to
// the level after renaming.
bool DataMgr::RenameCustomConfig(std::string_view newName, int slot) {
    auto file = SlotFile(slot, "RenameCustomConfig");
    if (!file) return false;
    std::string target = (fs::path(file->path).parent_path() / (file->guid + "_" + FileName::Encode(newName) + ".json")).string();
    // The limit applies to the encoded name in bytes, together with guid and extension, not to the
    // characters the player typed.
    if (fs::path(target).filename().string().size() > kMaxFileNameBytes) {
        engine::LogError("[DataMgr.RenameCustomConfig] the name is too long for a file name; not renamed");
        return false;
    }
    // This must come before the test for an existing target, which would otherwise find the
    // level's own file and refuse an unchanged name.
    if (target == file->path) return true;
    if (!FileName::IsUnder(dataRoot_ + "/Custom", target)) {
        engine::LogError("[DataMgr.RenameCustomConfig] the new path leaves the level folder; not renamed");
        return false;
    }
    std::error_code ec;
    // A rename can silently replace an existing file, so an occupied target is refused beforehand.
    if (fs::exists(target, ec)) {
        engine::LogError("[DataMgr.RenameCustomConfig] a level of the same guid already has that name; not renamed");
        return false;
    }
    fs::rename(file->path, target, ec);
    if (ec) {
        engine::LogError("[DataMgr.RenameCustomConfig] cannot rename '" + file->path + "': " + ec.message());
        return false;
    }
    return true;
}

// Gives the slot in the present listing, or -1 when no level has the guid. If several files share
// it, the first in file-name order wins.
int DataMgr::CustomIdxByGuid(std::string_view guid) {
    auto files = ListCustomFiles("CustomIdxByGuid");
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i].guid == guid) return static_cast<int>(i);
    return -1;
}

// Compares decoded names without regard to ASCII case, so "Box" is taken once "box" exists.
bool DataMgr::CheckCustomName(std::string_view name) {
    std::string wanted = LowerAscii(name);
    for (const auto& file : ListCustomFiles("CheckCustomName"))
        if (LowerAscii(file.name) == wanted) return true;
    return false;
}

void DataMgr::GetCustomPicture(int slot, int n, engine::OwnerToken owner, TextureCallback callback) {
    auto file = SlotFile(slot, "GetCustomPicture", false);
    // When the slot or the picture is missing, the callback is not called at all; a caller must
    // not wait for it.
    if (!file) return;
    std::string path = customPath + file->guid + "_" + std::to_string(n) + ".png";
    if (!IsRegularFile(path)) return;
    LoadPicture(std::move(path), std::move(owner), std::move(callback));
}

// Hands out the undecoded PNG file contents, read before returning, unlike the overload with a
// callback.
std::optional<engine::Bytes> DataMgr::GetCustomPicture(int slot, int n) {
    auto file = SlotFile(slot, "GetCustomPicture", false);
    if (!file) return std::nullopt;
    std::string path = customPath + file->guid + "_" + std::to_string(n) + ".png";
    if (!IsRegularFile(path)) return std::nullopt;
    return engine::ReadFile(path);
}

bool DataMgr::CheckCustomPicture(int slot, int n) {
    auto file = SlotFile(slot, "CheckCustomPicture", false);
    return file && IsRegularFile(customPath + file->guid + "_" + std::to_string(n) + ".png");
}

std::string DataMgr::NewGuid() {
    // The local time of the first save, moved on by a second while a level (or a picture left by
    // a removed level) already has it: two saves within one second must not share a guid.
    std::int64_t ticks = engine::Clock::NowTicks();
    auto files = ListCustomFiles("SaveCustomData");
    for (;;) {
        std::string guid = engine::Clock::FormatCompact(engine::Clock::FromTicks(ticks));
        bool taken = std::any_of(files.begin(), files.end(), [&](const LevelFile& f) { return f.guid == guid; }) ||
                     IsRegularFile(customPath + guid + "_1.png");
        if (!taken) return guid;
        // The second is added to the ticks and not to the text, so a guid ending in 59 seconds
        // carries over correctly into the next minute, hour or day.
        ticks += engine::Clock::kTicksPerSecond;
    }
}

// Follows a chain: the level's type id to a template id, that id to its row in the template table,
// and the row's "typename" to AnalysisWords. Any missing link gives an empty name.
std::string DataMgr::TemplateDefaultName(const CustomProxyRecords::ConfigJson& config) const {
    if (!config.Index) return {};
    const auto& typeIds = UserData::Get().typeIdToId;
    auto id = typeIds.find(*config.Index);
    if (id == typeIds.end()) return {};
    const engine::Json& table = GameConfigs::Get().templateConfig;
    if (!table.is_object()) return {};
    auto row = table.find(id->second);
    if (row == table.end() || !row->is_object()) return {};
    auto key = row->find("typename");
    if (key == row->end() || !key->is_string()) return {};
    return GlobalData::AnalysisWords(key->get<std::string>()).value_or(std::string());
}

// Returns the level's slot after saving, or -1. A given oldGuid makes a new file under that guid;
// without one, the level selected in GlobalMgr is overwritten; with neither, a new file gets a new
// guid.
int DataMgr::SaveCustomData(CustomProxyRecords::ConfigJson& config, engine::ByteView picture, std::string_view inputName,
                            std::string_view oldGuid) {
    constexpr std::string_view kMethod = "DataMgr.SaveCustomData";
    if (!EnsureFolder(customPath, kMethod)) return -1;
    std::optional<LevelFile> existing;
    std::string guid(oldGuid);
    if (guid.empty()) {
        GlobalMgr* global = GlobalMgr::Instance();
        // A customSlot of -1 means no level is selected. A slot beyond the listing is logged by
        // SlotFile and yields nothing, so the level is then saved as a new one.
        if (global && global->customSlot != -1) existing = SlotFile(global->customSlot, "GetCustomPath");
        guid = existing ? existing->guid : NewGuid();
    } else if (!FileName::IsPlainComponent(guid)) {
        engine::LogError("[DataMgr.SaveCustomData] the guid is no plain file-name component; not saved");
        return -1;
    }

    std::string path;
    if (existing) {
        path = existing->path;  // the same file, overwritten (renaming is RenameCustomConfig)
    } else {
        std::string base = inputName.empty() ? TemplateDefaultName(config) : std::string(inputName);
        std::string name = base;
        // The number is always added to the base name, not to the last try: with "box" and "box1"
        // taken, the result is "box2". An overwritten level skips this, since its own name would
        // count as taken.
        for (int k = 1; CheckCustomName(name); ++k) name = base + std::to_string(k);
        path = LevelFilePath(guid, name);
        if (fs::path(path).filename().string().size() > kMaxFileNameBytes) {
            engine::LogError("[DataMgr.SaveCustomData] the level name is too long for a file name; not saved");
            return -1;
        }
    }
    if (!FileName::IsUnder(dataRoot_ + "/Custom", path)) {
        engine::LogError("[DataMgr.SaveCustomData] the level path leaves the level folder; not saved");
        return -1;
    }

    // Set before the text is made so that the file carries its own guid. The caller's record is
    // changed as well, and keeps the guid even if a write below fails.
    config.Guid = guid;
    // The picture first: a level file never points at a half-made picture, and a failure leaves
    // no new level behind.
    if (!picture.empty() && !WriteBytes(customPath + guid + "_1.png", picture, kMethod)) return -1;
    if (!WriteTextFile(path, engine::ToJsonText(config), TextEncoding::Utf7, kMethod)) return -1;

    // Reached only after both writes succeeded, so the save file never names a level whose saving
    // failed.
    UserData::Get().saveData.lastModifyGuid = guid;
    UserData::SaveGameData();
    // Looked up again because a new file can shift the positions in the sorted listing.
    return CustomIdxByGuid(guid);
}

// Autosave and samples -----------------------------------------------------------------------------

bool DataMgr::SaveAutoData(const CustomProxyRecords::ConfigJson& config, engine::ByteView picture) {
    constexpr std::string_view kMethod = "DataMgr.SaveAutoData";
    // Uses Custom itself and not customPath, so there is one autosave whichever player folder is
    // set.
    std::string folder = dataRoot_ + "/Custom/";
    if (!EnsureFolder(folder, kMethod)) return false;
    CustomProxyRecords::ConfigJson copy = config;
    // Ready is cleared in a copy, so the level being edited keeps its own flag.
    copy.Ready = false;
    if (!WriteTextFile(folder + std::string(kAutoSaveName) + ".json", engine::ToJsonText(copy), TextEncoding::Utf7,
                       kMethod))
        return false;
    // The text is already on disk here, so false can also mean that only the picture failed. With
    // no picture given, an earlier autosave picture stays.
    if (!picture.empty()) return WriteBytes(folder + std::string(kAutoSaveName) + "_1.png", picture, kMethod);
    return true;
}

std::optional<CustomProxyRecords::ConfigJson> DataMgr::GetAutoSaveJson() {
    std::string path = dataRoot_ + "/Custom/" + std::string(kAutoSaveName) + ".json";
    // Having no autosave is an ordinary state and gives no warning; an unreadable one does.
    if (!IsRegularFile(path)) return std::nullopt;
    std::string error;
    auto json = ReadJsonFile(path, TextEncoding::Utf7, error);
    CustomProxyRecords::ConfigJson level;
    if (json && !engine::FromJson(*json, level, "GetAutoSaveJson")) error = "the level is no JSON object";
    if (!json || !error.empty()) {
        engine::LogWarning("[GetAutoSaveJson] " + error);
        return std::nullopt;
    }
    return level;
}

void DataMgr::GetAutoSavePicture(int n, engine::OwnerToken owner, TextureCallback callback) {
    std::string path = dataRoot_ + "/Custom/" + std::string(kAutoSaveName) + "_" + std::to_string(n) + ".png";
    // As with the level pictures, a missing file means the callback is never called.
    if (IsRegularFile(path)) LoadPicture(std::move(path), std::move(owner), std::move(callback));
}

void DataMgr::GetPublicSamplePicture(int n, engine::OwnerToken owner, TextureCallback callback) {
    std::string path = dataRoot_ + "/Custom/sample" + std::to_string(n) + ".png";
    if (IsRegularFile(path)) LoadPicture(std::move(path), std::move(owner), std::move(callback));
}

std::optional<engine::Bytes> DataMgr::GetPublicSamplePicture(int n) {
    std::string path = dataRoot_ + "/Custom/sample" + std::to_string(n) + ".png";
    if (!IsRegularFile(path)) return std::nullopt;
    return engine::ReadFile(path);
}

// Published-level cache ----------------------------------------------------------------------------

std::string DataMgr::GetRealPath(int uid, int lid) const {
    // For uid 5 and lid 12 this ends in "Published/User_5/Level_12/", and the level text in it is
    // "12.json".
    return publishedPath + std::to_string(uid) + "/Level_" + std::to_string(lid) + "/";
}

// Saving, checking and loading all build the path here, so a name is encoded the same way each
// time and is found again.
std::string DataMgr::PublishedPicturePath(int uid, int lid, std::string_view name) const {
    return GetRealPath(uid, lid) + FileName::Encode(name) + ".png";
}

bool DataMgr::CheckPublishLevelJson(int uid, int lid) {
    return IsRegularFile(GetRealPath(uid, lid) + std::to_string(lid) + ".json");
}

bool DataMgr::CheckPublishLevelPicture(int uid, int lid, std::string_view name) {
    return IsRegularFile(PublishedPicturePath(uid, lid, name));
}

bool DataMgr::SavePublishLevelJson() {
    constexpr std::string_view kMethod = "DataMgr.SavePublishLevelJson";
    // The uid and lid come from the level held in GlobalData, so that level must be set before
    // this is called.
    const auto& level = GlobalData::Get().levelConfigJson;
    if (!level) {
        engine::LogError("保存关卡json失败");
        return false;
    }
    std::string folder = GetRealPath(level->uid, level->lid);
    if (!EnsureFolder(folder, kMethod)) return false;
    return WriteTextFile(folder + std::to_string(level->lid) + ".json", engine::ToJsonText(*level), TextEncoding::Utf8,
                         kMethod);
}

bool DataMgr::SavePublishLevelPicture(int uid, int lid, std::string_view name, engine::ByteView bytes) {
    constexpr std::string_view kMethod = "DataMgr.SavePublishLevelPicture";
    // CheckPublishLevelPicture only asks whether the file exists, so an empty file would pass for
    // a cached picture.
    if (bytes.empty()) {
        engine::LogError(fmt::format("保存关卡{}的图片{}.png失败", lid, name));
        return false;
    }
    std::string path = PublishedPicturePath(uid, lid, name);
    if (fs::path(path).filename().string().size() > kMaxFileNameBytes) {
        engine::LogError("[DataMgr.SavePublishLevelPicture] the picture name is too long for a file name; not saved");
        return false;
    }
    // Narrower than the test in WriteBytes, which would accept any place in the data folder.
    if (!FileName::IsUnder(dataRoot_ + "/Published", path)) {
        engine::LogError("[DataMgr.SavePublishLevelPicture] the picture path leaves the cache folder; not saved");
        return false;
    }
    if (!EnsureFolder(GetRealPath(uid, lid), kMethod)) return false;
    return WriteBytes(path, bytes, kMethod);
}

// There are three outcomes: without a file, a default record; with an unusable file, a warning and
// a record holding only uid and lid; otherwise the stored level, less its cubeActions and
// objIndex.
LevelConfigJson DataMgr::GetLevelConfigJson(int uid, int lid) {
    std::string path = GetRealPath(uid, lid) + std::to_string(lid) + ".json";
    if (!IsRegularFile(path)) return LevelConfigJson{};
    std::string error;
    auto json = ReadJsonFile(path, TextEncoding::Utf8, error);
    LevelConfigJson level;
    // The shape is checked before any field is filled. Clearing the JSON sends a misshapen level
    // down the same path as an unreadable one, with the reason in `error`.
    if (json && !engine::CheckRecordShape<LevelConfigJson>(*json, error)) json.reset();
    if (!json) {
        engine::LogWarning("[GetLevelConfigJson] " + error);
        level.lid = lid;
        level.uid = uid;
        return level;
    }
    engine::FromJson(*json, level, "GetLevelConfigJson");
    level.cubeActions.reset();
    level.objIndex.reset();
    return level;
}

// Returns the JSON as stored, without the shape check of GetLevelConfigJson, so the caller has to
// check the values itself.
std::optional<engine::Json> DataMgr::GetPublishedLevelJson(int uid, int lid) {
    std::string path = GetRealPath(uid, lid) + std::to_string(lid) + ".json";
    if (!IsRegularFile(path)) return std::nullopt;
    std::string error;
    auto json = ReadJsonFile(path, TextEncoding::Utf8, error);
    if (!json) engine::LogWarning("[DataMgr.GetPublishedLevelJson] " + error);
    return json;
}

void DataMgr::GetPublishedLevelPicture(int uid, int lid, std::string_view name, engine::OwnerToken owner,
                                       TextureCallback callback) {
    // No test of the file first: a missing one is the loader's failure, reported as any other.
    LoadPicture(PublishedPicturePath(uid, lid, name), std::move(owner), std::move(callback));
}

// Loads and decodes before returning. A missing file gives nullptr silently, while an oversized or
// undecodable one is logged by LoadTexture.
std::shared_ptr<engine::Texture2D> DataMgr::GetPublishedLevelPicture(int uid, int lid, std::string_view name) {
    std::string path = PublishedPicturePath(uid, lid, name);
    if (!IsRegularFile(path)) return nullptr;
    return LoadTexture(path);
}

void DataMgr::LoadPicture(std::string path, engine::OwnerToken owner, TextureCallback callback) {
    // With no callback or an owner already gone, nobody could receive the picture, so no load is
    // started. The test has to come before the owner is moved away below.
    if (!callback || !owner.alive()) return;
    Download::PictureCallback done(std::move(owner), [callback = std::move(callback)](
                                                         const std::shared_ptr<engine::Texture2D>& picture) { callback(picture); });
    engine::StartTask(*this, Download::LoadPicture(DownloadSource::LocalFile, std::move(path),
                                                   std::string(Download::kPictureTag), std::move(done)));
}

// Device id ----------------------------------------------------------------------------------------

bool DataMgr::SaveDeviceId() {
    // The id is written as plain bytes, without the encoding and scrambling of the level files, so
    // DecodeFileText is not the way to read it back.
    return WriteBytes(machineCodePath, engine::AsBytes(engine::DeviceInfo::deviceUniqueIdentifier()),
                      "DataMgr.SaveDeviceId");
}

}  // namespace game
