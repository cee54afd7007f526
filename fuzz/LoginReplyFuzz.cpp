// The game server's login reply: its JSON text, applied as the login does it, to the session
// record (GlobalData::SetLoginData) and then to the player record (UserData::UpdateData), which
// takes the profile, the progress of every content set and the template unlocks and writes the
// save record. The reply is checked whole first; the fixture is the workshop's template table of
// the data tests, which the unlocks are read against.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/DataMgr.h"
#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "data/LoginReply.h"
#include "data/SaveData.h"
#include "data/UserData.h"
#include "engine/json/JsonText.h"
#include "engine/json/Record.h"
#include "FuzzApp.h"
#include "FuzzSupport.h"

namespace {

const char* const kTemplates = R"({
  "1": {"typeid": "11", "typename": "T_1", "unlock1": 0, "unlock2": "", "templatepic": "t11", "difficult": 1},
  "2": {"typeid": "12", "typename": "T_2", "unlock1": "150", "unlock2": "", "templatepic": "t12", "difficult": 1},
  "3": {"typeid": "21", "typename": "T_3", "unlock1": 300, "unlock2": "A_2", "templatepic": "t21", "difficult": 2},
  "4": {"typeid": "22", "typename": "T_1", "unlock1": 0, "unlock2": "A_1", "templatepic": "t22", "difficult": 3}
})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::App& app = fuzz::App::Get();
    app.Restart();
    game::GameConfigs::Get().templateConfig = engine::Json::parse(kTemplates);
    game::UserData::ResetSaveData();

    std::optional<engine::Json> reply = engine::ParseJson(fuzz::Text(data, size), "LoginReplyFuzz");
    if (!reply) return 0;
    if (!game::GlobalData::SetLoginData(*reply)) return 0;
    fuzz::Check(game::LoginReply::IsUsableKey(game::GlobalData::Get().aesKey()),
                "the session key the requests would use is not 16 printable characters");
    fuzz::Check(game::UserData::UpdateData(*reply), "a reply the session took is refused by the player record");

    game::UserData& user = game::UserData::Get();
    for (const game::CraftData& set : user.saveData.craftData)
        fuzz::Check(set.subMapUnlock.size() == set.subTitleStar.size() && set.subTitleStar.size() == set.subTitleFiled.size(),
                    "the per-stage lists of a content set differ in length");
    fuzz::Check(user.saveData.craftData.size() >= static_cast<std::size_t>(game::SaveData::kContentSetCount),
                "the save record lacks a content set");
    // The record the login wrote is the one the next start-up reads.
    auto saved = game::DataMgr::Instance()->ReadGameData<game::SaveData>();
    fuzz::Check(saved && engine::ToJsonText(*saved) == engine::ToJsonText(user.saveData),
                "the save record written at login reads back different");
    return 0;
}
