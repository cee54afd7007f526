#pragma once
// The names of the carving pages, each spelled once; the texts are the game's own (scene, panel,
// template and bundle names are those of the content in assets/ and of the generated bundles).
#include <string_view>

namespace game {

// Scenes and the page ------------------------------------------------------------------------------

inline constexpr std::string_view kWoodSceneName = "Scenes/WoodScene";     // main set
inline constexpr std::string_view kOvankSceneName = "Scenes/OvankScene";   // expansion
inline constexpr std::string_view kLevelSceneName = "Scenes/LevelScene";   // the designer's
// The active scene's name that puts the page in the designer's mode.
inline constexpr std::string_view kDesignerSceneShortName = "LevelScene";
// The object of the level scenes that carries the page view (a page of its scene, not a panel the
// page manager shows), also its screen's name.
inline constexpr std::string_view kToolPageName = "UIToolPage";
// The designer's level list.
inline constexpr std::string_view kSelectScenePanelName = "UISelectScenePanel";
// The designer's scene of that list, reached only in developer mode.
inline constexpr std::string_view kLevelSelectSceneName = "Scenes/LevelSelect";

// Proxies (each is also its class's registered name) -----------------------------------------------

inline constexpr std::string_view kToolProxyName = "ToolProxy";
inline constexpr std::string_view kCustomProxyName = "CustomProxy";

// Bundles and assets -------------------------------------------------------------------------------

// {0}: the content set, {1}: the level number.
inline constexpr std::string_view kLevelBundleFormat = "dlc{0}/craft/{1}";
inline constexpr std::string_view kDefaultPhysicsName = "DefaultPhysics";
inline constexpr std::string_view kWoodChipTemplate = "eff_xiaochu";
inline constexpr std::string_view kWoodChipTemplateLight = "eff_xiaochu_01";
inline constexpr std::string_view kPassCubeTable = "modelcube";
inline constexpr std::string_view kLevelItemTemplate = "PanelLevel";
// A plan of the designer's list.
inline constexpr std::string_view kPlanItemTemplate = "PanelPlan";

// Scene objects ------------------------------------------------------------------------------------

inline constexpr std::string_view kManagerName = "Manager";
inline constexpr std::string_view kPlankName = "Plank";
inline constexpr std::string_view kResultParentName = "ResultParent";
inline constexpr std::string_view kCombineMeshName = "CombineMesh";
inline constexpr std::string_view kCombineMeshStaticName = "CombineMeshStatic";
inline constexpr std::string_view kCenterRootName = "CenterRoot";
inline constexpr std::string_view kPoolObjectsName = "PoolObjects";
inline constexpr std::string_view kWoodLayerName = "Wood";
inline constexpr std::string_view kDustParticlesName = "DustParticles";

// Notifications the page handles -------------------------------------------------------------------

inline constexpr std::string_view kSendButtonClickNotification = "SendButtonClick";
inline constexpr std::string_view kWinToNextNotification = "WinToNext";
inline constexpr std::string_view kSetButtonStateNotification = "SetButtonState";
inline constexpr std::string_view kDestroyToolMediatorNotification = "DestroyToolMediator";
inline constexpr std::string_view kLineUiGreyNotification = "LineUiGrey";
inline constexpr std::string_view kCutCubeLineNotification = "CutCubeLine";
inline constexpr std::string_view kCutLineFinishNotification = "CutLineFinish";

// Notifications of the cutting components (the pages handle them) ---------------------------------

inline constexpr std::string_view kSetMakegroupStateNotification = "SetMakegroupState";
inline constexpr std::string_view kReadyCubeSplitNotification = "ReadyCubeSplit";
inline constexpr std::string_view kOnCubeSplitNotification = "OnCubeSplit";
inline constexpr std::string_view kOnSplitOverNotification = "OnSplitOver";
inline constexpr std::string_view kSplitLineName = "SplitLineRender";

// Back-key actions, tween and delayed-call ids, animator states, sounds ----------------------------

inline constexpr std::string_view kToolBackAction = "UIToolPage_OnBackClick";
inline constexpr std::string_view kFieldOfViewTween = "fieldOfView";
inline constexpr std::string_view kRandomPlayVoiceId = "RandomPlayVoice";
inline constexpr std::string_view kHelpSequenceTween = "HelpSequence";
inline constexpr std::string_view kBackToMakeTween = "BackToMake";
inline constexpr std::string_view kIntoState = "Into";
inline constexpr std::string_view kCarvingMusic = "BGM03";
inline constexpr std::string_view kNightVoice = "e91";
inline constexpr std::string_view kSetCutModeTween = "SetCutMode";
inline constexpr std::string_view kLineToolAnimation = "LevelScene_Canvas_ani06";
inline constexpr std::string_view kSplitOverSound = "e25";
inline constexpr std::string_view kClearSelectSound = "e22";
inline constexpr std::string_view kLineToolSound = "e12";
inline constexpr std::string_view kSetWoodHandleNotification = "SetWoodHandle";
inline constexpr std::string_view kSetSelectCubeNotification = "SetSelectCube";
inline constexpr std::string_view kSelectCubeRemoveNotification = "SelectCubeRemove";
inline constexpr std::string_view kClearCubeSelectNotification = "ClearCubeSelect";
inline constexpr std::string_view kSetCalcCubeNotification = "SetCalcCube";
inline constexpr std::string_view kCheckSelectCubeNotification = "CheckSelectCube";
inline constexpr std::string_view kSelectSound = "e21";
inline constexpr std::string_view kChangeCameraFollowNotification = "ChangeCameraFollow";
inline constexpr std::string_view kSetWoodRotateNotification = "SetWoodRotate";
inline constexpr std::string_view kExchangePositionTween = "ExchangePosition";
inline constexpr std::string_view kSetExchangeModeTween = "SetExchangeMode";
inline constexpr std::string_view kSelfRotateTween = "SelfRotate";
inline constexpr std::string_view kMainObjName = "MainObj";
inline constexpr std::string_view kRemoveOneSound = "e23";
inline constexpr std::string_view kRemoveManySound = "e24";
inline constexpr std::string_view kRevokeSound = "e15";
inline constexpr std::string_view kRevokeAnimation = "LevelScene_Canvas_ani11";
inline constexpr std::string_view kResetSound = "e02";
inline constexpr std::string_view kResetAnimation = "LevelScene_Canvas_ani03";
// The solution check: the result page asks for a hint after a loss; a hint asked for on a block
// that already matches asks the page to finish.
inline constexpr std::string_view kTipErrorNotification = "TIP_ERROR";
inline constexpr std::string_view kTipCombineNotification = "TipCombine";
// The result page sends the player back to carving (also resetting the block, or with a hint).
inline constexpr std::string_view kRestToFixNotification = "RestToFix";
inline constexpr std::string_view kBackToHelpNotification = "BackToHelp";
inline constexpr std::string_view kBackToFixNotification = "BackToFix";
inline constexpr std::string_view kBackAnimation = "LevelScene_Canvas_ani02";
inline constexpr std::string_view kCombineTipAnimation = "LevelScene_Canvas_ani04";

}  // namespace game
