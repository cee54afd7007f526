/*
 * Loads a player-made level's record and pass-cube table, and resolves which part's holders and
 * camera range apply now. The public holder accessors go through Current and SetCurrent, which
 * read the shared grid index at each call, so changing that index redirects them without any
 * notice to this proxy. OnRegister must run before FollowRange or GetDoubleEndNames can find data;
 * until then they answer with a zero range and an empty list.
 */
#include "carving/CustomProxy.h"

#include <fmt/format.h>

#include "engine/assets/TextAsset.h"
#include "engine/json/JsonText.h"
#include "engine/log/Log.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/managers/ResMgr.h"

namespace game {

namespace {

int GridIndex() {
    auto* global = GlobalMgr::Instance();
    // Without a manager the main part is chosen, as -1 stands for it.
    return global ? global->gridIndex : -1;
}

}  // namespace

std::map<int, std::vector<std::string>> CustomHelpPictures() {
    return {{0, {"5_1", "5_2", "5_3", "5_4"}}, {1, {"5_5", "5_6", "5_7", "5_8"}}};
}

void CustomProxy::OnRegister() {
    InitConfig();
    helpDic = CustomHelpPictures();
}

bool CustomProxy::InitConfig() {
    // Both are cleared first, so a repeated call cannot keep data from the level before.
    configJson.reset();
    passCubeJson = engine::Json::object();
    if (auto* global = GlobalMgr::Instance(); global && global->customConfig.HoldsRecord<ConfigJson>())
        configJson = global->customConfig.AsRecord<ConfigJson>();
    if (!configJson) engine::LogWarning("[CustomProxy.InitConfig] no player-made level was handed over");
    // The table is optional: a missing bundle, asset or object leaves it empty, and the result
    // depends on the level record alone.
    if (auto* res = ResMgr::Instance())
        if (auto bundle = res->ShareRuntime(); bundle && bundle->Contains(kPassCubeTable))
            if (auto text = bundle->LoadAsset<engine::TextAsset>(kPassCubeTable))
                if (auto table = engine::ParseJson(text->text(), "CustomProxy.InitConfig"); table && table->is_object())
                    passCubeJson = std::move(*table);
    return configJson != nullptr;
}

CarvingProxy::ObjectRef CustomProxy::combineMesh() const { return Current(_combineMesh, subCombineMesh); }
void CustomProxy::SetCombineMesh(ObjectRef holder) { SetCurrent(_combineMesh, subCombineMesh, std::move(holder)); }
CarvingProxy::ObjectRef CustomProxy::combineMeshStatic() const { return Current(_combineMeshStatic, subCombineMeshStatic); }
void CustomProxy::SetCombineMeshStatic(ObjectRef holder) {
    SetCurrent(_combineMeshStatic, subCombineMeshStatic, std::move(holder));
}
CarvingProxy::ObjectRef CustomProxy::combineMeshHide() const { return Current(_combineMeshHide, subCombineMeshHide); }
void CustomProxy::SetCombineMeshHide(ObjectRef holder) { SetCurrent(_combineMeshHide, subCombineMeshHide, std::move(holder)); }

CarvingProxy::ObjectRef CustomProxy::Current(const ObjectRef& main, const std::vector<ObjectRef>& subs) {
    const int index = GridIndex();
    // Only -1 means the main part; other negative indices give an empty reference, and SetCurrent
    // ignores them.
    if (index == -1) return main;
    return index >= 0 && static_cast<std::size_t>(index) < subs.size() ? subs[static_cast<std::size_t>(index)] : ObjectRef();
}

void CustomProxy::SetCurrent(ObjectRef& main, std::vector<ObjectRef>& subs, ObjectRef holder) {
    const int index = GridIndex();
    if (index == -1) {
        main = std::move(holder);
        return;
    }
    if (index < 0) return;
    // Sub parts may be set in any order. Storing at index 2 in an empty list grows it to three
    // entries, with 0 and 1 left empty.
    if (static_cast<std::size_t>(index) >= subs.size()) subs.resize(static_cast<std::size_t>(index) + 1);
    subs[static_cast<std::size_t>(index)] = std::move(holder);
}

std::pair<double, double> CustomProxy::FollowRange() const {
    // A zero pair stands for no range, and is also the answer for a followed object that matches
    // no part.
    if (!configJson || !_cameraFollow) return {0, 0};
    const auto& c = configJson->Config;
    if (_cameraFollow->name() == kPlankName) return RangeOf(c.MainParts.VecInfo.DistanceMin, c.MainParts.VecInfo.DistanceMax);
    if (_cameraFollow->name() == kResultParentName || c.SubParts.empty()) return {0, 0};
    const int index = FollowedPartIndex();
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // value.
    if (index < 0 || static_cast<std::size_t>(index) >= c.SubParts.size()) return {0, 0};
    const auto& info = c.SubParts[static_cast<std::size_t>(index)].VecInfo;
    return RangeOf(info.DistanceMin, info.DistanceMax);
}

std::vector<std::string> CustomProxy::GetDoubleEndNames(std::string_view cube, bool left) const {
    std::vector<std::string> names;
    auto entry = passCubeJson.find(std::string(cube));
    if (entry == passCubeJson.end() || !entry->is_object()) return names;
    auto side = entry->find(left ? "left" : "right");
    if (side == entry->end() || !side->is_string()) return names;
    std::string_view text = side->get_ref<const std::string&>();
    // Splits at commas and skips empty names: "3,,7" gives "3", then nothing for the empty piece,
    // then "7". For the last piece find returns npos, which passes the test above zero and makes
    // substr take all that remains.
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        if (comma > 0) names.emplace_back(text.substr(0, comma));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return names;
}

std::optional<CustomProxy::ConfigJson> CustomProxy::GetObjConfig(std::string_view data, std::string_view context) {
    return CustomProxyRecords::ParseConfigJson(data, context);
}

}  // namespace game
