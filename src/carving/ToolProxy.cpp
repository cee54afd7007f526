/*
 * Loads the record of the level being played and answers questions about it: its stage number and
 * row, its help pictures, and how near or far the camera may be from the object it follows.
 * Registration reads the record into configJson, and the zoom functions take their ranges from
 * there. Setting the followed object clamps distance at once, so the record must be loaded before
 * that for a real range to apply. The stage lookups keep no state and read the global tables anew
 * at each call.
 */
#include "carving/ToolProxy.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "engine/assets/TextAsset.h"
#include "engine/log/Log.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/managers/ResMgr.h"

namespace game {

std::map<int, std::vector<std::string>> OfficialHelpPictures(int dlcType) {
    if (dlcType == 0) return {{0, {"1_1", "1_2", "1_3", "1_4", "1_5"}}, {1, {"2_1", "2_2"}}, {2, {"3_1", "3_2"}}, {3, {"4_1"}}};
    if (dlcType == 1) return {{0, {"6_1", "6_2"}}};
    return {};
}

int ToolProxy::LevelNumber() {
    auto* global = GlobalMgr::Instance();
    const int level = global ? global->nowLevel : 1;
    const auto& stages = GlobalData::Get().stageIdToId;
    auto it = stages.find(level);
    // A level outside the stage table keeps its own id here, where Stage gives -1.
    return it == stages.end() ? level : it->second;
}

int ToolProxy::Stage() {
    auto* global = GlobalMgr::Instance();
    if (!global) return -1;
    const auto& stages = GlobalData::Get().stageIdToId;
    const auto it = stages.find(global->nowLevel);
    return it == stages.end() ? -1 : it->second;
}

const engine::Json* ToolProxy::StageRow() {
    const int stage = Stage();
    if (stage < 0) return nullptr;
    const engine::Json& rows = GameConfigs::Get().stageConfig;
    const auto row = rows.find(std::to_string(stage));
    return row == rows.end() ? nullptr : &*row;
}

std::optional<int> ToolProxy::StageValue(std::string_view key) {
    const engine::Json* row = StageRow();
    if (!row) return std::nullopt;
    const auto at = row->find(key);
    if (at == row->end()) return std::nullopt;
    if (at->is_number_integer()) return at->get<int>();
    if (!at->is_string()) return std::nullopt;
    const std::string& text = at->get_ref<const std::string&>();
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number: "12" gives 12, while "12a" leaves a rest and an empty or
    // too large number sets an error, so these give nothing.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

void ToolProxy::OnRegister() {
    InitConfig();
    auto* global = GlobalMgr::Instance();
    helpDic = OfficialHelpPictures(global ? global->dlcType : 0);
}

bool ToolProxy::InitConfig() {
    // Cleared first, so that a failed load leaves no record instead of the previous level's.
    configJson.reset();
    auto* global = GlobalMgr::Instance();
    auto* res = ResMgr::Instance();
    if (!global || !res) return false;
    const std::string asset = std::to_string(global->nowLevel);
    auto bundle = res->DLCRuntime();
    if (!bundle || !bundle->Contains(asset)) {
        engine::LogError(fmt::format("[ToolProxy.InitConfig] content set {} has no record of level {}", global->dlcType,
                                     global->nowLevel));
        return false;
    }
    auto text = bundle->LoadAsset<engine::TextAsset>(asset);
    if (!text) return false;
    configJson = ToolProxyRecords::ParseLevel(
        text->text(), fmt::format("ToolProxy.InitConfig] [{}:{}", ResMgr::DLCRuntimeName(global->dlcType), asset));
    return configJson.has_value();
}

void CarvingProxy::SetCameraFollow(ObjectRef follow) {
    _cameraFollow = std::move(follow);
    CheckMaxMinDistance();
}

int CarvingProxy::FollowedPartIndex() const {
    // With no followed object nothing matches, not even an empty entry of objParts.
    for (std::size_t i = 0; i < objParts.size(); ++i)
        if (_cameraFollow && objParts[i].get() == _cameraFollow.get()) return static_cast<int>(i);
    return -1;
}

std::pair<double, double> ToolProxy::FollowRange() const {
    if (!configJson || !_cameraFollow) return {0, 0};
    const ConfigSetting& c = configJson->Config;
    if (_cameraFollow->name() == kPlankName) return RangeOf(c.MainParts.VecInfo.DistanceMin, c.MainParts.VecInfo.DistanceMax);
    if (_cameraFollow->name() == kResultParentName) return RangeOf(c.VecInfo.DistanceMin, c.VecInfo.DistanceMax);
    const int index = FollowedPartIndex();
    // The index counts objParts, whose length nothing here ties to SubParts, so it is checked
    // before it is used.
    if (index < 0 || static_cast<std::size_t>(index) >= c.SubParts.size()) return {0, 0};
    const VectorInfo& info = c.SubParts[static_cast<std::size_t>(index)].VecInfo;
    return RangeOf(info.DistanceMin, info.DistanceMax);
}

void CarvingProxy::CheckMaxMinDistance() {
    // Without a record, a followed object or a matching part the range is [0, 0], which brings
    // distance to 0.
    const auto [min, max] = FollowRange();
    if (distance < min)
        distance = min;
    else if (distance > max)
        distance = max;
}

void CarvingProxy::SetMaxMinDistance(bool isMax, float fod) {
    const auto [min, max] = FollowRange();
    // With distance 15 the snap needs fod within 0.1 of 17, since 32 - 17 = 15; otherwise distance
    // stays as it is.
    if (std::abs((32.f - fod) - static_cast<float>(distance)) < 0.1f) distance = isMax ? max : min;
}

}  // namespace game
