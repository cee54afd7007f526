#pragma once
// The state of the official carving page while one level is played: the level record, the
// objects and materials the block build makes, the counters and the input switches. The page's
// mediator keeps nothing of its own; every carving step reads and writes these fields.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "carving/CarvingNames.h"
#include "carving/ToolProxyRecords.h"
#include "engine/assets/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/mvc/Proxy.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"

namespace game {

class ColliderController;

// What the two carving pages keep alike (the official page's ToolProxy, the player-level page's
// CustomProxy): the objects and materials of the block build, the input switches, the counters,
// the camera's follow and zoom.
class CarvingProxy : public engine::mvc::Proxy {
public:
    using ObjectRef = engine::Ref<engine::GameObject>;

    explicit CarvingProxy(std::string proxyName) : Proxy(std::move(proxyName)) {}

    int MAX_RECORD = 30;
    std::shared_ptr<engine::Template> mainTemplate;
    std::vector<std::shared_ptr<engine::Template>> results;
    ObjectRef managerObj;
    std::shared_ptr<engine::Template> woodChipp;
    engine::Ref<engine::Transform> obj;   // "Plank"
    engine::Ref<engine::Transform> obj2;  // "ResultParent"
    std::vector<ObjectRef> objParts;
    ObjectRef beginCube;
    ObjectRef oldSelectCube;
    std::vector<ObjectRef> subCombineMesh;
    std::shared_ptr<engine::Material> lineMat, outlineMat, cutMat, normalMat, selectMat, hideMat;
    std::vector<std::shared_ptr<engine::Material>> hideSubMat;
    std::shared_ptr<engine::PhysicMaterial> physicMat;
    bool frameSwitch = true;
    bool onMenuPage = false;
    float xSpeed = 500, ySpeed = 240;
    double distance = 15;
    float lineWidth = 3;
    engine::Color greenCol = engine::Color(46 / 255.f, 135 / 255.f, 63 / 255.f, 225 / 255.f);
    engine::Color redCol = engine::Color(135 / 255.f, 46 / 255.f, 46 / 255.f, 225 / 255.f);
    std::vector<engine::Ref<ColliderController>> colliderCtr;
    bool canClickDown = true, isSingleFinger = true, canRotateScreen = true, canRaycast = true;
    bool enableCollider = false;
    bool canRemove = true;
    bool helpMapFlag = true;
    bool perfectRate = false;
    bool removing = false;
    bool moveMode = false;
    bool boxMode = true;
    bool rbCanMove = false;
    bool finishWin = false;
    bool isEditorMode = false;
    bool flagCollider = false;
    bool autoJumpMap = false;
    bool dismissCube = false;
    bool showTime = false;
    int currentPlan = -1;
    int choosePlan = 0;
    int orderIndex = 0, orderCount = 0;
    int oldSelecCount = 0;
    int handleCount = 0;
    int revokeCount = 0;
    int rateStar = 0;
    int helpTexIdx = 0;
    float stopTime = 0, delayTime = 0, distanceDelay = 0;
    engine::Ref<engine::LineRenderer> vectorLine;
    std::vector<engine::Ref<engine::LineRenderer>> vectorLineCross;
    engine::Vector2 oldPosition1{0, 0}, oldPosition2{0, 0};
    engine::Vector3 startFingerPos{0, 0, 0}, oldTempRotate{0, 0, 0}, newTempRotate{0, 0, 0}, distancePos{0, 0, 0},
        startCameraPos{0, 0, 0};
    std::vector<engine::Vector3> debugDrawPoint, debugDrawEnd;
    std::vector<ObjectRef> selectGrid;
    std::vector<ObjectRef> velocityList;
    // Each cell's and piece's grid position.
    std::map<std::string, engine::Vector3, std::less<>> virtualVecList;
    // The cells split by the current cut line, each with its two pieces.
    std::vector<std::pair<ObjectRef, std::vector<ObjectRef>>> spliteTempObj;
    // Help picture names by level index (the level's number - 1).
    std::map<int, std::vector<std::string>> helpDic;

    const ObjectRef& cameraFollow() const { return _cameraFollow; }
    // Stores the object, then clamps the distance into its range.
    void SetCameraFollow(ObjectRef follow);
    virtual ObjectRef combineMesh() const { return _combineMesh; }
    virtual void SetCombineMesh(ObjectRef holder) { _combineMesh = std::move(holder); }
    virtual ObjectRef combineMeshStatic() const { return _combineMeshStatic; }
    virtual void SetCombineMeshStatic(ObjectRef holder) { _combineMeshStatic = std::move(holder); }

    // The camera range [min, max] of the followed object ([0, 0] when it has none).
    virtual std::pair<double, double> FollowRange() const = 0;
    void CheckMaxMinDistance();
    // Once the field of view `fod` has caught up (|(32 - fod) - distance| < 0.1 in single
    // precision), snaps the distance to the range's max (isMax) or min.
    void SetMaxMinDistance(bool isMax, float fod);

protected:
    // The range of a part's record.
    static std::pair<double, double> RangeOf(double min, double max) { return {min, max}; }
    // The index of the followed object in objParts, or -1.
    int FollowedPartIndex() const;

    ObjectRef _cameraFollow;
    ObjectRef _combineMesh;
    ObjectRef _combineMeshStatic;
};

class ToolProxy : public CarvingProxy {
public:
    static constexpr std::string_view kTypeName = kToolProxyName;
    using ConfigJson = ToolProxyRecords::ConfigJson;
    using ConfigSetting = ToolProxyRecords::ConfigSetting;
    using PartsSetting = ToolProxyRecords::PartsSetting;
    using VectorInfo = ToolProxyRecords::VectorInfo;
    using MotionSequence = ToolProxyRecords::MotionSequence;
    using ConfigPlan = ToolProxyRecords::ConfigPlan;
    using CubeMovePlan = ToolProxyRecords::CubeMovePlan;

    explicit ToolProxy(std::string proxyName = std::string(kTypeName)) : CarvingProxy(std::move(proxyName)) {}

    // The kinds of operation the undo list records.
    enum class CutLineMode { Normal = 0, Rest = 1, Cut = 2, Remove = 3 };
    // One undo record: the piece names of the scene before the operation, its kind, the
    // operation count.
    struct CubeAction {
        std::vector<std::string> objs;
        CutLineMode mode = CutLineMode::Normal;
        int handle = 0;
    };
    std::vector<CubeAction> recordList;
    // The names taken before the current cut.
    std::vector<std::string> tempSceneRecord;
    // Every piece the page has made, with its cut labels in the order the cuts were made: a
    // piece's name sorts its labels, and cutting in another order can make another shape.
    std::map<std::string, std::vector<std::string>, std::less<>> cutHistory;
    // Drops the oldest records beyond MAX_RECORD, and with them any Remove record left at the
    // front: it is undone together with the Cut record before it, which went.
    void TrimRecords();

    // None until the record of the level was read and passed its checks.
    std::optional<ConfigJson> configJson;
    bool phyMode = false;
    bool enableButtons = true;
    int constraintsIdx = 0;
    int questUsage = 0, questUsageLimit = 0;
    int beginCubeNum = 0;

    // The finish: each part moved in the current step, its distance from the assembly parent when
    // the step began and its position at the last physics step.
    std::vector<float> vecLength;
    std::vector<engine::Vector3> oldRigPos;

    // Reads the level record (InitConfig), then fills helpDic.
    void OnRegister() override;

    // The record of level GlobalMgr.nowLevel from "dlc{0}/runtime": configJson, or none (with an
    // error line) when the text asset is missing or the record fails its checks.
    bool InitConfig();

    // The main part's range for "Plank", the level's own for "ResultParent", else the sub part's
    // at the followed object's index in objParts.
    std::pair<double, double> FollowRange() const override;

    // The level's number within its content set (the stage number the stage table gives the
    // level id, else the id itself), from which the help pictures and the first expansion level
    // are told.
    static int LevelNumber();
    // The stage of GlobalMgr.nowLevel (-1 without one), its row of the stage table (null without
    // one), and a whole number of that row given as a number or as text.
    static int Stage();
    static const engine::Json* StageRow();
    static std::optional<int> StageValue(std::string_view key);
};

// The help pictures of an official level of the content set, by level index.
std::map<int, std::vector<std::string>> OfficialHelpPictures(int dlcType);

}  // namespace game
