#pragma once
// The official level record and its nested records: one text asset per level in the content
// set's runtime bundle ("dlc{0}/runtime", named by the level number). The player-made levels have
// a twin family of the same short names (CustomProxyRecords, data/CustomConfig.h); the two are
// always named with their owner.
//
// JSON keys are the field names exactly, in declaration order; a key missing on reading keeps
// the default. A list of three numbers is [x, y, z]: positions in scene units (a cell is 0.03 on a
// side), rotations as Euler angles in degrees. Single-precision defaults (SpeedDown, StopTime)
// are kept as the double they widen to, so a record written back shows 0.30000001192092896.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/CustomConfig.h"
#include "engine/json/Json.h"
#include "engine/json/Record.h"

namespace game::ToolProxyRecords {

using Triple = std::vector<double>;

struct VectorInfo {
    Triple OriginPos{0, 0, 0};
    Triple FinishPos{0, 0, 0};
    Triple OriginRotate{0, 0, 0};
    Triple FinishRotate{0, 0, 0};
    double DistanceMin = 0;
    double DistanceMax = 0;
    double ColliderScale = 1;
    template <class M>
    static void Map(M& m) {
        m.Field("OriginPos", &VectorInfo::OriginPos).Field("FinishPos", &VectorInfo::FinishPos);
        m.Field("OriginRotate", &VectorInfo::OriginRotate).Field("FinishRotate", &VectorInfo::FinishRotate);
        m.Field("DistanceMin", &VectorInfo::DistanceMin).Field("DistanceMax", &VectorInfo::DistanceMax);
        m.Field("ColliderScale", &VectorInfo::ColliderScale);
    }
};

// One scripted motion of a part in one step of the finish order: the step (OrderIndex), "x,y,z"
// (a local target) or a direction name (MotionAction), the seconds (Time). The player-made levels
// write the same record.
using MotionSequence = CustomProxyRecords::MotionSequence;

struct PartsSetting {
    std::string CenterRoot;  // the part's template in "dlc{0}/runtime"
    int MatIndex = 0;        // the wood
    std::vector<MotionSequence> FinishDirection;
    std::vector<MotionSequence> WinDirection;
    VectorInfo VecInfo;
    template <class M>
    static void Map(M& m) {
        m.Field("CenterRoot", &PartsSetting::CenterRoot).Field("MatIndex", &PartsSetting::MatIndex);
        m.Field("FinishDirection", &PartsSetting::FinishDirection).Field("WinDirection", &PartsSetting::WinDirection);
        m.Field("VecInfo", &PartsSetting::VecInfo);
    }
};

struct ConfigSetting {
    PartsSetting MainParts;
    std::vector<PartsSetting> SubParts;
    VectorInfo VecInfo;            // the result parent's
    std::vector<int> Subsection;   // the main block's cells along x, y and z
    double Glossiness = 1;         // kept, not read
    std::string LineMaterial;      // in "share/runtime"
    std::string CutMaterial;
    std::string OutLineMaterial;
    double Distance = 0;
    int FinishDistance = 0;
    double SpeedDown = static_cast<double>(0.3f);
    std::string ExecuteOrder = "M";  // steps joined by '|'
    std::string StaticCenter = "0";
    std::string SampleIndex;
    int ShadowColor = 0;
    bool PhysicsMode = false;
    int OtherShape = 0;
    std::string UVString;  // kept for round trips; the build does not read it
    double StopTime = static_cast<double>(0.1f);
    std::vector<std::string> NoEditorCube;
    template <class M>
    static void Map(M& m) {
        m.Field("MainParts", &ConfigSetting::MainParts).Field("SubParts", &ConfigSetting::SubParts);
        m.Field("VecInfo", &ConfigSetting::VecInfo).Field("Subsection", &ConfigSetting::Subsection);
        m.Field("Glossiness", &ConfigSetting::Glossiness).Field("LineMaterial", &ConfigSetting::LineMaterial);
        m.Field("CutMaterial", &ConfigSetting::CutMaterial).Field("OutLineMaterial", &ConfigSetting::OutLineMaterial);
        m.Field("Distance", &ConfigSetting::Distance).Field("FinishDistance", &ConfigSetting::FinishDistance);
        m.Field("SpeedDown", &ConfigSetting::SpeedDown).Field("ExecuteOrder", &ConfigSetting::ExecuteOrder);
        m.Field("StaticCenter", &ConfigSetting::StaticCenter).Field("SampleIndex", &ConfigSetting::SampleIndex);
        m.Field("ShadowColor", &ConfigSetting::ShadowColor).Field("PhysicsMode", &ConfigSetting::PhysicsMode);
        m.Field("OtherShape", &ConfigSetting::OtherShape).Field("UVString", &ConfigSetting::UVString);
        m.Field("StopTime", &ConfigSetting::StopTime).Field("NoEditorCube", &ConfigSetting::NoEditorCube);
    }
};

// An alternative finish order for a failed carving.
struct CubeMovePlan {
    std::vector<std::string> CutCube;
    std::vector<std::string> ContainCube;
    std::string ExecuteOrder;
    template <class M>
    static void Map(M& m) {
        m.Field("CutCube", &CubeMovePlan::CutCube).Field("ContainCube", &CubeMovePlan::ContainCube);
        m.Field("ExecuteOrder", &CubeMovePlan::ExecuteOrder);
    }
};

// One solution: the cells and pieces that remain.
struct ConfigPlan {
    std::vector<std::string> ObjIndex;
    std::string Direction = "X";
    Triple Angle1{0, 0, 0};
    Triple Angle2{0, 0, 0};
    std::vector<CubeMovePlan> MovePlan;
    template <class M>
    static void Map(M& m) {
        m.Field("ObjIndex", &ConfigPlan::ObjIndex).Field("Direction", &ConfigPlan::Direction);
        m.Field("Angle1", &ConfigPlan::Angle1).Field("Angle2", &ConfigPlan::Angle2);
        m.Field("MovePlan", &ConfigPlan::MovePlan);
    }
};

struct ConfigJson {
    int Index = 0;  // the level number; kept, not read
    ConfigSetting Config;
    std::vector<ConfigPlan> WinDetail;
    template <class M>
    static void Map(M& m) {
        m.Field("Index", &ConfigJson::Index).Field("Config", &ConfigJson::Config).Field("WinDetail", &ConfigJson::WinDetail);
    }
};

// Limits the level records are held to.
inline constexpr int kMaxCellsPerAxis = 16;  // the largest block the template generator makes
inline constexpr int kWoodCount = 9;         // material indices 0..8 (tools/README.md)
inline constexpr std::string_view kDirectionNames[] = {"X", "-X", "Y", "-Y", "Z", "-Z"};

// The cell number of a cell or piece name ("12", "12_501", "12_501_731"): the decimal number
// before the first '_' when the name is a whole cell or a well-formed piece (each cut a '_', a
// two-digit label of corner indices, the larger first, both 0..7, and the piece digit 0 or 1);
// none for anything else.
std::optional<int> CellNumberOfName(std::string_view name);
// A name without '_' (a whole cell).
bool IsWholeCellName(std::string_view name);

// The steps of a finish order (split at '|'); each step is "J", "RX"/"RY"/"RZ" with an integer,
// "A" with a number, or part keys ("M" or "m" for the main part, a digit for a sub part).
std::vector<std::string> SplitOrder(std::string_view order);
// Why the order is not one the finish can play with `subParts` sub parts; "" when it is. A skip
// ("J") must have a step after it, and a scripted move ("A") needs three sub parts.
std::string CheckOrder(std::string_view order, std::size_t subParts);

// The checks of a level record once it is read: sizes, indices, part keys, orders (each part a
// step moves has a WinDirection entry for that step) and names ("" when it passes, else the first
// problem, naming the field).
std::string CheckLevel(const ConfigJson& level);

// A packaged level text read strictly: the whole record is refused (nullopt, with the reason as
// an error line under `context`) when it is no JSON object, a value has the wrong kind, or
// CheckLevel finds a problem.
std::optional<ConfigJson> ParseLevel(std::string_view text, std::string_view context);

}  // namespace game::ToolProxyRecords
