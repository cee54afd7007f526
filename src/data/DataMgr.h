#pragma once
// The one owner of the game's local files under the persistent data folder P:
//   P/save.dat                                    the save record (UTF-7 JSON, scrambled)
//   P/Custom/<player id>/<guid>_<name>.json       player-made levels (UTF-7 JSON, scrambled)
//   P/Custom/<player id>/<guid>_1.png             their pictures
//   P/Custom/AutoSave.json, AutoSave_1.png        the workshop's autosave, shared by all accounts
//   P/Custom/sample<n>.png                        the workshop's sample pictures
//   P/Published/User_<uid>/Level_<lid>/<lid>.json the published-level cache (UTF-8 JSON, scrambled)
//   P/Published/User_<uid>/Level_<lid>/<name>.png its pictures
//   P/MachineCode.dat                             the device identifier
//
// Every write replaces its file atomically (a temporary beside it, flushed, renamed over), so a
// crash or a full disk leaves the old file readable; a failed write is logged and reported.
// Level names are percent-encoded in file names (FileNameCodec.h) and every path is checked to
// stay inside its folder, so no typed or downloaded name can move a file.
//
// A level's slot is its position in the listing of the level files of the player's folder, in
// file-name order (guid first, so the oldest level first). Nothing is cached: every operation
// lists the folder afresh, so slots shift when levels are added, renamed or removed.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/ByteScrambler.h"
#include "data/CustomConfig.h"
#include "data/LevelRecords.h"
#include "engine/crypto/Bytes.h"
#include "engine/json/Json.h"
#include "engine/json/JsonText.h"
#include "engine/json/Record.h"
#include "engine/log/Log.h"
#include "framework/managers/Singleton.h"

namespace engine {
class Texture2D;
}

namespace game {

class DataMgr : public Singleton<DataMgr> {
public:
    static constexpr std::string_view kTypeName = "DataMgr";
    static constexpr std::string_view kSaveFileName = "save.dat";
    static constexpr std::string_view kAutoSaveName = "AutoSave";

    using TextureCallback = std::function<void(std::shared_ptr<engine::Texture2D>)>;

    // The paths are fixed here, from engine::Paths::DataDir() at the moment the manager is made.
    DataMgr();

    std::string gameDataPath;     // P + "/"
    std::string machineCodePath;  // P + "/MachineCode.dat"
    std::string customPath;       // P + "/Custom/", then P + "/Custom/<player id>/" after login
    std::string publishedPath;    // P + "/Published/User_"

    // Save file -----------------------------------------------------------------------------------
    template <engine::MappedRecord T>
    bool SaveGameData(const T& record);
    // None when there is no save file, when it cannot be read (logged "GameData read error!
    // exp = ...") or when it lacks any top-level key of T (logged "GameData is obsolete!").
    template <engine::MappedRecord T>
    std::optional<T> ReadGameData();
    bool HasSaveFile() const;

    // Player-made levels --------------------------------------------------------------------------
    // The player's folder from now on. An id that is not a plain file-name component is refused.
    bool SetUserFolder(std::string_view playerId);
    int GetCustomNumber();
    // The displayed name (decoded) / guid / full path of a slot; empty and an error line for a
    // slot outside the listing.
    std::string GetCustomName(int slot);
    std::string GetCustomGuid(int slot);
    std::string GetCustomPath(int slot);
    // None for a slot outside the listing (an error) or a file that cannot be read (a warning),
    // so one damaged level never stops the others from listing; it can still be removed.
    std::optional<CustomProxyRecords::ConfigJson> GetCustomJson(int slot);
    // Deletes the level file; its picture stays.
    bool RemoveCustomConfig(int slot);
    // Gives the slot's level a new name (guid and picture stay). Refused when another file of
    // the same guid already has that name.
    bool RenameCustomConfig(std::string_view newName, int slot);
    int CustomIdxByGuid(std::string_view guid);
    // Whether some level has this name, ignoring the case of ASCII letters.
    bool CheckCustomName(std::string_view name);
    // Picture n of a slot's level, through the image loader: the callback gets the picture (or
    // none when it does not load) on a later frame, unless its owner has died; nothing happens when
    // the slot or the file is missing.
    void GetCustomPicture(int slot, int n, engine::OwnerToken owner, TextureCallback callback);
    std::optional<engine::Bytes> GetCustomPicture(int slot, int n);
    bool CheckCustomPicture(int slot, int n);
    // Saves a level and gives its slot, or -1 when nothing could be saved (logged). Three ways:
    // a new level (no guid, GlobalMgr::customSlot -1: a new guid, a name made unique), a re-save
    // of the level in GlobalMgr::customSlot (its file overwritten), a copy of a published level
    // (its guid given: a new file with a unique name). The config gets the guid; an empty
    // picture writes none. The save record remembers the guid.
    int SaveCustomData(CustomProxyRecords::ConfigJson& config, engine::ByteView picture, std::string_view inputName,
                       std::string_view oldGuid);

    // Autosave and samples ------------------------------------------------------------------------
    // The autosave copy is always written as not ready.
    bool SaveAutoData(const CustomProxyRecords::ConfigJson& config, engine::ByteView picture);
    std::optional<CustomProxyRecords::ConfigJson> GetAutoSaveJson();
    void GetAutoSavePicture(int n, engine::OwnerToken owner, TextureCallback callback);
    void GetPublicSamplePicture(int n, engine::OwnerToken owner, TextureCallback callback);
    std::optional<engine::Bytes> GetPublicSamplePicture(int n);

    // Published-level cache -----------------------------------------------------------------------
    std::string GetRealPath(int uid, int lid) const;
    bool CheckPublishLevelJson(int uid, int lid);
    bool CheckPublishLevelPicture(int uid, int lid, std::string_view name);
    // Caches GlobalData's level being played.
    bool SavePublishLevelJson();
    bool SavePublishLevelPicture(int uid, int lid, std::string_view name, engine::ByteView bytes);
    // A new record when nothing is cached; a new record with lid and uid set (and a warning)
    // when the cached file cannot be read.
    LevelConfigJson GetLevelConfigJson(int uid, int lid);
    std::optional<engine::Json> GetPublishedLevelJson(int uid, int lid);
    // Through the image loader, later: the callback gets the picture, or nullptr when it does not
    // load (a missing file too, which counts as a failed load). The other form reads at once.
    void GetPublishedLevelPicture(int uid, int lid, std::string_view name, engine::OwnerToken owner,
                                  TextureCallback callback);
    std::shared_ptr<engine::Texture2D> GetPublishedLevelPicture(int uid, int lid, std::string_view name);

    // Device id -------------------------------------------------------------------------------------
    bool SaveDeviceId();

    // The scrambled-text files ---------------------------------------------------------------------
    enum class TextEncoding { Utf7, Utf8 };
    static engine::Bytes EncodeFileText(std::string_view utf8Text, TextEncoding encoding);
    // The file's text (as UTF-8), or none with `error` saying why.
    static std::optional<std::string> DecodeFileText(engine::ByteView fileBytes, TextEncoding encoding,
                                                     std::string& error);

private:
    struct LevelFile {
        std::string path;
        std::string guid;
        std::string name;  // decoded
    };
    std::vector<LevelFile> ListCustomFiles(std::string_view method);
    // The image loader's local-file load, a task of this manager.
    void LoadPicture(std::string path, engine::OwnerToken owner, TextureCallback callback);
    std::optional<LevelFile> SlotFile(int slot, std::string_view method, bool logError = true);
    bool EnsureFolder(const std::string& folder, std::string_view method);
    bool WriteTextFile(const std::string& path, std::string_view utf8Text, TextEncoding encoding, std::string_view method);
    bool WriteBytes(const std::string& path, engine::ByteView bytes, std::string_view method);
    std::optional<engine::Json> ReadJsonFile(const std::string& path, TextEncoding encoding, std::string& error);
    std::string NewGuid();
    std::string LevelFilePath(std::string_view guid, std::string_view name) const;
    std::string PublishedPicturePath(int uid, int lid, std::string_view name) const;
    std::string TemplateDefaultName(const CustomProxyRecords::ConfigJson& config) const;
    std::string SaveFilePath() const { return gameDataPath + std::string(kSaveFileName); }
    void LogReadError(const std::string& error);
    void LogObsolete();

    std::string dataRoot_;  // P
};

template <engine::MappedRecord T>
bool DataMgr::SaveGameData(const T& record) {
    return WriteTextFile(SaveFilePath(), engine::ToJsonText(record), TextEncoding::Utf7, "DataMgr.SaveGameData");
}

template <engine::MappedRecord T>
std::optional<T> DataMgr::ReadGameData() {
    if (!HasSaveFile()) return std::nullopt;
    std::string error;
    auto json = ReadJsonFile(SaveFilePath(), TextEncoding::Utf7, error);
    if (!json) {
        LogReadError(error);
        return std::nullopt;
    }
    if (!json->is_object()) {
        LogReadError(std::string("expected a JSON object, got ") + json->type_name());
        return std::nullopt;
    }
    for (const auto& field : engine::RecordMap<T>::Get().fields())
        if (!json->contains(field.name)) {
            LogObsolete();
            return std::nullopt;
        }
    T record;
    engine::FromJson(*json, record, "DataMgr.ReadGameData");
    return record;
}

}  // namespace game
