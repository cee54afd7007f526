/*
 * Builds one filled-in level record: the general fields, a main part, a sub part copied from it,
 * the remaining configuration and a plan with one step. Each call returns a new value, so a test
 * may change its copy without touching another test's.
 */
#pragma once
// Player-made levels the tests share: a new level as the workshop starts it, and a completed
// one with a sub part, a plan and the other lists filled in.
#include "data/CustomConfig.h"

namespace data_test {

inline game::CustomProxyRecords::ConfigJson CompletedLevel() {
    using namespace game::CustomProxyRecords;
    ConfigJson level;
    level.Index = "T01";
    level.LastModifyTime = "638451916290000000";
    level.Guid = "20240305140709";
    level.FrameId = 3;
    level.MaterialId = 2;
    level.Ready = true;
    // A reference into the level, so the lines below write to the level itself.
    PartsSetting& main = level.Config.MainParts;
    main.CenterRoot = "Stool";
    main.SampleIndex = "1";
    main.LineMaterial = "line";
    main.CutMaterial = "cut";
    main.OutLineMaterial = "outline";
    main.DirectionMotion = "Y";
    main.LockMotion = "X|Z";
    main.MatIndex = 4;
    main.DirPosition.Y = {0, 0.25, -1.5};
    main.VecInfo.OriginPos = {0.1, 0.2, 0.3};
    main.VecInfo.DistanceMin = 0.5;
    main.VecInfo.DistanceMax = 2.75;
    main.NoEditorCube = {"1", "2"};
    main.Subsection = {4, 3, 2};
    main.ObjIndex = {"1", "2", "12_501", "12_511"};
    // Copied only after the main part is filled in, so every field not set again below is equal in
    // both parts.
    PartsSetting sub = main;
    sub.CenterRoot = "Peg";
    sub.DirectionMotion = "XR";
    sub.Subsection = {1, 1, 3};
    sub.VecInfo.ColliderScale = 0.9;
    level.Config.SubParts = {sub};
    level.Config.FillArea = {AreaPosition{{1, 0, 2}}};
    level.Config.FinishDistance = 3;
    level.Config.ShadowColor = 1;
    level.Config.Distance = 1.2;
    level.Config.MapShowOffset = 0.3f;
    level.Config.ExecuteOrder = "0|M";
    level.Config.MakePlay = "0";
    ConfigPlan plan;
    plan.ObjIndex = {"1", "12_501"};
    plan.Direction = "Y";
    plan.Angle1 = {90, 0, 0};
    level.WinDetail = {plan};
    // These ids, like the plan's, all occur in the main part's ObjIndex.
    level.WinObjIndex = {"1", "12_501", "12_511"};
    return level;
}

}  // namespace data_test
