// The save file "save.dat", read at start-up by UserData::InitSaveData: the scrambled UTF-7 text
// of the save record, taken as far as it can be and mended where the game would index it.
//
// The input is the file's text before scrambling, so that mutations reach the record rather than
// only the scrambler; the same bytes are also tried as the file itself (a file of another program
// or a damaged one). Whatever the game takes must survive its own save: written and read again,
// the record gives the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/ByteScrambler.h"
#include "data/DataMgr.h"
#include "data/SaveData.h"
#include "data/UserData.h"
#include "engine/crypto/Bytes.h"
#include "engine/json/Record.h"
#include "engine/platform/Paths.h"
#include "FuzzApp.h"
#include "FuzzSupport.h"

namespace {

// Writes `file` as the save file and reads it as the game starts; the player record with what
// was taken.
game::UserData& StartWith(fuzz::App& app, const engine::Bytes& file) {
    app.Restart();
    const std::string path = (app.dataDir() / std::string(game::DataMgr::kSaveFileName)).string();
    fuzz::Check(engine::AtomicWriteFile(path, file), "the save file could not be written");
    game::UserData::InitSaveData();
    game::UserData& user = game::UserData::Get();
    const game::CraftData& progress = user.curCraftData();
    fuzz::Check(progress.subMapUnlock.size() == progress.subTitleStar.size() &&
                    progress.subTitleStar.size() == progress.subTitleFiled.size() &&
                    progress.subTitleStar.size() >= static_cast<std::size_t>(game::CraftData::kNewStageCount),
                "the per-stage lists of the current content set differ in length or are short");
    return user;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::App& app = fuzz::App::Get();
    const engine::ByteView input(data, size);

    game::UserData& user = StartWith(app, game::ByteScrambler::Scramble(input));
    const std::string taken = engine::ToJsonText(user.saveData);
    fuzz::Check(game::UserData::SaveGameData(), "the save record could not be written");
    auto again = game::DataMgr::Instance()->ReadGameData<game::SaveData>();
    fuzz::Check(again.has_value(), "the save record the game wrote cannot be read");
    fuzz::Check(engine::ToJsonText(*again) == taken, "the save record reads back different from what was written");

    // As the file itself the bytes are nearly always refused, and a new record is made.
    StartWith(app, engine::Bytes(input.begin(), input.end()));
    return 0;
}
