#pragma once
// The record of a player-made level and its nested records: the content of the local level files
// and of the autosave file, the "config" part uploaded when a level is published and downloaded
// when a community level is played, and the level the player-level page builds and carves.
//
// The family belongs to the player-level page's proxy (CustomProxy); it lives in this namespace
// so that the data layer can read and write it without the page. The official levels have a twin
// family of the same short names (ToolProxy's); the two are always named with their owner.
//
// JSON keys are the field names exactly, in declaration order; a key missing on reading keeps
// the default; a text that was never set is written as null. A list of three numbers is exactly
// three doubles (x, y, z).
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Json.h"
#include "engine/json/Record.h"

namespace game::CustomProxyRecords {

using Triple = std::vector<double>;

// The six direction names: along and around each axis.
struct MotionSetting {
    std::string DirX = "X";
    std::string DirY = "Y";
    std::string DirZ = "Z";
    std::string DirXR = "XR";
    std::string DirYR = "YR";
    std::string DirZR = "ZR";
    template <class M>
    static void Map(M& m) {
        m.Field("DirX", &MotionSetting::DirX).Field("DirY", &MotionSetting::DirY).Field("DirZ", &MotionSetting::DirZ);
        m.Field("DirXR", &MotionSetting::DirXR).Field("DirYR", &MotionSetting::DirYR).Field("DirZR", &MotionSetting::DirZR);
    }
};

// Per direction, a position.
struct DirectionPosition {
    Triple X{0, 0, 0};
    Triple Y{0, 0, 0};
    Triple Z{0, 0, 0};
    Triple XR{0, 0, 0};
    Triple YR{0, 0, 0};
    Triple ZR{0, 0, 0};
    template <class M>
    static void Map(M& m) {
        m.Field("X", &DirectionPosition::X).Field("Y", &DirectionPosition::Y).Field("Z", &DirectionPosition::Z);
        m.Field("XR", &DirectionPosition::XR).Field("YR", &DirectionPosition::YR).Field("ZR", &DirectionPosition::ZR);
    }
};

// Placement and camera limits of a part.
struct VectorInfo {
    Triple OriginPos{0, 0, 0};
    Triple FinishPos{0, 0, 0};
    Triple SucessPos{0, 0, 0};
    Triple ShowPos{0, 0, 0};
    Triple OriginRotate{0, 0, 0};
    Triple FinishRotate{0, 0, 0};
    double DistanceMin = 0;
    double DistanceMax = 0;
    double ColliderScale = 1;
    template <class M>
    static void Map(M& m) {
        m.Field("OriginPos", &VectorInfo::OriginPos).Field("FinishPos", &VectorInfo::FinishPos);
        m.Field("SucessPos", &VectorInfo::SucessPos).Field("ShowPos", &VectorInfo::ShowPos);
        m.Field("OriginRotate", &VectorInfo::OriginRotate).Field("FinishRotate", &VectorInfo::FinishRotate);
        m.Field("DistanceMin", &VectorInfo::DistanceMin).Field("DistanceMax", &VectorInfo::DistanceMax);
        m.Field("ColliderScale", &VectorInfo::ColliderScale);
    }
};

// One part of the level (the main part or a sub part).
struct PartsSetting {
    std::string CenterRoot;
    std::string SampleIndex;
    std::string LineMaterial;
    std::string CutMaterial;
    std::string OutLineMaterial;
    std::string DirectionMotion;
    std::string LockMotion;
    int DirMap = 0;
    int MatIndex = 1;
    MotionSetting MotSetting;
    DirectionPosition DirPosition;
    VectorInfo VecInfo;
    std::vector<std::string> NoEditorCube;
    std::vector<int> Subsection;  // cells along x, y and z
    std::vector<std::string> ObjIndex;
    template <class M>
    static void Map(M& m) {
        m.Field("CenterRoot", &PartsSetting::CenterRoot).Field("SampleIndex", &PartsSetting::SampleIndex);
        m.Field("LineMaterial", &PartsSetting::LineMaterial).Field("CutMaterial", &PartsSetting::CutMaterial);
        m.Field("OutLineMaterial", &PartsSetting::OutLineMaterial);
        m.Field("DirectionMotion", &PartsSetting::DirectionMotion).Field("LockMotion", &PartsSetting::LockMotion);
        m.Field("DirMap", &PartsSetting::DirMap).Field("MatIndex", &PartsSetting::MatIndex);
        m.Field("MotSetting", &PartsSetting::MotSetting).Field("DirPosition", &PartsSetting::DirPosition);
        m.Field("VecInfo", &PartsSetting::VecInfo).Field("NoEditorCube", &PartsSetting::NoEditorCube);
        m.Field("Subsection", &PartsSetting::Subsection).Field("ObjIndex", &PartsSetting::ObjIndex);
    }
};

// A cell position the finished joint must fill.
struct AreaPosition {
    Triple Position{0, 0, 0};
    template <class M>
    static void Map(M& m) {
        m.Field("Position", &AreaPosition::Position);
    }
};

struct ConfigSetting {
    PartsSetting MainParts;
    std::vector<PartsSetting> SubParts;
    VectorInfo SubParentVecInfo;
    std::vector<AreaPosition> FillArea;
    int FinishDistance = 0;
    int ShadowColor = 0;
    double Distance = 0;
    float MapShowOffset = 0.1f;  // single precision: written as 0.10000000149011612
    std::string IndexOffset = "-372,21";
    std::string ExecuteOrder = "M";  // part names joined by '|': "M" the main part, else a sub part's index
    std::string MakePlay = "M";
    template <class M>
    static void Map(M& m) {
        m.Field("MainParts", &ConfigSetting::MainParts).Field("SubParts", &ConfigSetting::SubParts);
        m.Field("SubParentVecInfo", &ConfigSetting::SubParentVecInfo).Field("FillArea", &ConfigSetting::FillArea);
        m.Field("FinishDistance", &ConfigSetting::FinishDistance).Field("ShadowColor", &ConfigSetting::ShadowColor);
        m.Field("Distance", &ConfigSetting::Distance).Field("MapShowOffset", &ConfigSetting::MapShowOffset);
        m.Field("IndexOffset", &ConfigSetting::IndexOffset).Field("ExecuteOrder", &ConfigSetting::ExecuteOrder);
        m.Field("MakePlay", &ConfigSetting::MakePlay);
    }
};

// One accepted solution.
struct ConfigPlan {
    std::vector<std::string> ObjIndex;
    std::string Direction = "X";
    Triple Angle1{0, 0, 0};
    Triple Angle2{0, 0, 0};
    template <class M>
    static void Map(M& m) {
        m.Field("ObjIndex", &ConfigPlan::ObjIndex).Field("Direction", &ConfigPlan::Direction);
        m.Field("Angle1", &ConfigPlan::Angle1).Field("Angle2", &ConfigPlan::Angle2);
    }
};

// The level.
struct ConfigJson {
    std::optional<std::string> Index;           // template type id
    std::optional<std::string> LastModifyTime;  // local ticks of the last save, decimal
    std::optional<std::string> Guid;            // "yyyyMMddHHmmss" of the first save
    std::optional<std::string> MD5;
    int FrameId = 0;
    int MaterialId = 0;
    bool Ready = false;
    ConfigSetting Config;
    std::vector<ConfigPlan> WinDetail;
    std::vector<std::string> WinObjIndex;
    template <class M>
    static void Map(M& m) {
        m.Field("Index", &ConfigJson::Index).Field("LastModifyTime", &ConfigJson::LastModifyTime);
        m.Field("Guid", &ConfigJson::Guid).Field("MD5", &ConfigJson::MD5);
        m.Field("FrameId", &ConfigJson::FrameId).Field("MaterialId", &ConfigJson::MaterialId);
        m.Field("Ready", &ConfigJson::Ready).Field("Config", &ConfigJson::Config);
        m.Field("WinDetail", &ConfigJson::WinDetail).Field("WinObjIndex", &ConfigJson::WinObjIndex);
    }
};

// The undo records of the player-level page; no level file holds one.
enum class CutLineMode { Normal = 0, Rest = 1, Cut = 2, Remove = 3 };

struct CubeAction {
    std::optional<std::vector<std::string>> objs;  // the cubes of the scene after the operation
    int cutLineMode = 0;                           // a CutLineMode, as its integer
    int handle = 0;                                // operation count when recorded
    int gridIndex = 0;                             // the part being edited when recorded
    CutLineMode mode() const { return static_cast<CutLineMode>(cutLineMode); }
    template <class M>
    static void Map(M& m) {
        m.Field("objs", &CubeAction::objs).Field("cutLineMode", &CubeAction::cutLineMode);
        m.Field("handle", &CubeAction::handle).Field("gridIndex", &CubeAction::gridIndex);
    }
};

struct MotionSequence {
    int OrderIndex = 0;
    std::string MotionAction;
    double Time = 1.0;
    template <class M>
    static void Map(M& m) {
        m.Field("OrderIndex", &MotionSequence::OrderIndex).Field("MotionAction", &MotionSequence::MotionAction);
        m.Field("Time", &MotionSequence::Time);
    }
};

// The level's fingerprint as publishing sends it: the lower-case hex MD5 of the JSON text of
// `config` with every part's "DirectionMotion" emptied (the assembly direction the maker sets
// after completing must not change the fingerprint).
std::string ConfigFingerprint(const ConfigSetting& config);

// A local level text (a draft or the autosave): the ordinary, forgiving reading. nullopt, with
// a warning under `context`, when the text is no JSON object.
std::optional<ConfigJson> ParseConfigJson(std::string_view text, std::string_view context);

// What the workshop's templates allow, for checking levels from outside.
struct CustomTemplateLimit {
    std::string name;             // the template name a part's "CenterRoot" gives
    std::array<int, 3> maxCells;  // the largest "Subsection" along x, y and z
};
struct CustomTemplateBounds {
    std::vector<CustomTemplateLimit> templates;
    const CustomTemplateLimit* Find(std::string_view name) const;
};

// A downloaded level, which is outside input: refused (nullopt, with the reason logged as a
// warning) when any value has the wrong kind, a part names no known template, a "Subsection"
// is not three cell counts within its template's bounds, a list of three numbers has another
// length, or "MakePlay" / "ExecuteOrder" name a part the level does not have.
std::optional<ConfigJson> ParseDownloadedConfig(std::string_view text, const CustomTemplateBounds& bounds);
std::optional<ConfigJson> ValidateDownloadedConfig(const engine::Json& json, const CustomTemplateBounds& bounds);

}  // namespace game::CustomProxyRecords
