/*
 * Gives the session record its start values, puts them back on a reset, and answers two lookups: a
 * switch from the login reply and a text in the current language. The record is one object per app
 * context, reached through Get(). The text lookup joins the table in GameConfigs with the language
 * in GameSettingData and keeps nothing between calls.
 */
#include "data/GlobalData.h"

#include "data/ContextRecord.h"
#include "data/GameConfigs.h"
#include "data/GameSettingData.h"
#include "engine/json/JsonText.h"
#include "framework/config/BundleVersion.h"
#include "framework/util/MethodExtendValue.h"
#include "framework/util/UtilCipher.h"

namespace game {

GlobalData::GlobalData() : official(BundleVersion::Instance().official), _aesKey(Util::FixedRequestKey()) {}

GlobalData& GlobalData::Get() { return ContextRecord<GlobalData>("GlobalData"); }

bool GlobalData::isNewyear() const {
    if (!loginData.global.is_object() || !loginData.global.contains("23")) return false;
    return MethodExtend::TryGetInt(loginData.global, "23") == 1;
}

void GlobalData::ResetData() {
    GlobalData& g = Get();
    g.devInfo = DevInfo{};
    g.official = BundleVersion::Instance().official;
    g._aesKey = Util::FixedRequestKey();
    g.serverTime = engine::DateTime{};
    g.loginData = LoginData{};
    g.levelConfigJson = LevelConfigJson{};
    // With no content set marked as loaded, the next GameConfigs::InitCraftConfig reads its tables
    // again instead of skipping.
    g.lastDlcType = -1;
    g.revokeCount = 0;
    g.isQuit = false;
    g.getTimeLogin = false;
    g.otherPlayer = nullptr;
    g.getTimeCount = 0;
}

std::optional<std::string> GlobalData::AnalysisWords(std::string_view id) {
    const engine::Json& table = GameConfigs::Get().analysisConfig;
    if (!table.is_object()) return std::nullopt;
    auto it = table.find(id);
    if (it == table.end()) return std::nullopt;
    // A copy, because a row held as JSON text is replaced by its parsed form below and the shared
    // table must stay as it is.
    engine::Json row = *it;
    if (row.is_string()) {
        auto parsed = engine::ParseJson(row.get_ref<const std::string&>(), "GlobalData.AnalysisWords");
        if (!parsed) return std::nullopt;
        row = std::move(*parsed);
    }
    if (!row.is_object()) return std::nullopt;
    std::string language = GameSettingData::Language();
    // The table's language keys are matched in lower case: "ChineseSimplified" looks up
    // "chinesesimplified".
    for (char& c : language)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    auto text = row.find(language);
    if (text == row.end() || !text->is_string()) return std::nullopt;
    return text->get<std::string>();
}

}  // namespace game
