#pragma once
// The state of the player-level page: what the official page keeps (CarvingProxy), for a level
// the workshop handed over (GlobalMgr.customConfig) whose parts each have their own grid, hidden
// cells and materials, plus the workshop's and the play's own state.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "carving/ToolProxy.h"
#include "data/CustomConfig.h"
#include "engine/json/Json.h"

namespace game {

class CustomProxy : public CarvingProxy {
public:
    static constexpr std::string_view kTypeName = kCustomProxyName;
    using ConfigJson = CustomProxyRecords::ConfigJson;

    explicit CustomProxy(std::string proxyName = std::string(kTypeName)) : CarvingProxy(std::move(proxyName)) {}

    // The workshop's own record, shared: the page carves what the workshop edits. Null when no
    // level was handed over.
    std::shared_ptr<ConfigJson> configJson;
    // Template name -> {"left": names, "right": names}, each a text of cell names joined by ','.
    engine::Json passCubeJson = engine::Json::object();

    std::vector<ObjectRef> subCombineMeshStatic, subCombineMeshHide;
    std::vector<std::shared_ptr<engine::Material>> lineSubMat, outlineSubMat, cutSubMat, staticSubMat, normalSubMat,
        selectSubMat;
    std::shared_ptr<engine::Material> staticMat, dirShowMat, axisLineMat, axisUpLineMat;
    engine::Ref<engine::LineRenderer> axisLine, axisUpLine;

    std::string makeCube;
    bool playMode = false, sortMapMode = false, dirMapMode = false, riddleMode = false;
    int velocityCons = 0, revokeUsage = 0, revokeUsageLimit = 0, dirMapIndex = 0, dirMapDrag = 0, positionCons = 0;
    int riddleIndex = -1;
    engine::Vector2 originDrag{0, 0};
    engine::Vector3 makeCubePos{0, 0, 0};
    std::vector<int> mapSortOrder;
    std::vector<engine::Vector2> dirMapPos;
    std::vector<engine::Vector3> makeSubCubePos;
    std::vector<ObjectRef> dirMapItem, lockGrid;
    std::vector<int> graphSetup;

    // Per part: the current part's map of names to grid positions, its reverse, and one of each
    // per sub part.
    std::map<std::string, engine::Vector3, std::less<>> curVirtualVec;
    std::vector<std::pair<engine::Vector3, std::string>> virtualVecListValue;
    std::vector<std::map<std::string, engine::Vector3, std::less<>>> virtualSubVecList;
    std::vector<std::vector<std::pair<engine::Vector3, std::string>>> virtualSubVecListValue;

    // Takes the handed-over record, the pass-cube table of "share/runtime" and the help pictures.
    void OnRegister() override;
    bool InitConfig();

    // The current part's holders: the main part's when GlobalMgr.gridIndex is -1, else entry
    // gridIndex of the sub parts' lists (empty for an index past them).
    ObjectRef combineMesh() const override;
    void SetCombineMesh(ObjectRef holder) override;
    ObjectRef combineMeshStatic() const override;
    void SetCombineMeshStatic(ObjectRef holder) override;
    ObjectRef combineMeshHide() const;
    void SetCombineMeshHide(ObjectRef holder);
    const ObjectRef& MainCombineMesh() const { return _combineMesh; }

    // The main part's range for "Plank"; none ([0, 0]) for "ResultParent" or a level without
    // sub parts; else the sub part's at the followed object's index.
    std::pair<double, double> FollowRange() const override;

    // The cell names of the template's "left" (or "right") end in the pass-cube table; empty
    // when the table does not know the template.
    std::vector<std::string> GetDoubleEndNames(std::string_view cube, bool left) const;

    // A player-made level's JSON text read as InitConfig reads it; none (logged under `context`)
    // when the text is no level record: the caller decides what follows.
    static std::optional<ConfigJson> GetObjConfig(std::string_view data, std::string_view context = "CustomProxy.GetObjConfig");

private:
    // The main part's holder for grid index -1, else the sub part's (none past the list).
    static ObjectRef Current(const ObjectRef& main, const std::vector<ObjectRef>& subs);
    static void SetCurrent(ObjectRef& main, std::vector<ObjectRef>& subs, ObjectRef holder);
    ObjectRef _combineMeshHide;
};

// The player-level page's help pictures, by level index.
std::map<int, std::vector<std::string>> CustomHelpPictures();

}  // namespace game
