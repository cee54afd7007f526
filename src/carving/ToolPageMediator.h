#pragma once
// The mediator of the official carving page: it builds the level's scene from its record (the
// main block "Plank" as a grid of cells, the sub parts under "ResultParent", their materials,
// colliders and outlines), starts play, and reacts to the page's buttons and notifications. Its
// state lives in ToolProxy; it holds only that proxy.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "carving/ToolProxy.h"
#include "carving/UIToolPage.h"
#include "engine/core/GameObject.h"
#include "engine/mvc/Mediator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/screens/ScreenKit.h"

namespace game {

class ToolPageMediator : public engine::mvc::Mediator {
public:
    static constexpr std::string_view kTypeName = "ToolPageMediator";
    using Mediator::Mediator;

    std::vector<std::string> ListNotificationInterests() const override;
    void HandleNotification(const engine::mvc::Notification& n) override;
    // Registers ToolProxy (which reads the record), binds the page, loads the level bundle and
    // builds the level; a level whose record or templates fail their checks is refused with an
    // error line and the page goes back to the map (the loading panel fades out).
    void OnRegister() override;
    void OnRemove() override;

    const std::shared_ptr<ToolProxy>& proxy() const { return proxy_; }
    const engine::Ref<UIToolPage>& page() const { return page_; }
    // Whether the level was built (false for a refused one).
    bool built() const { return built_; }

    // The three build steps and the start of play.
    void InitData();
    bool GenerateSetup();
    void ConsultSetup();
    void InitFinish();

    // Colliders: every mesh collider under the parent, hidden ones included.
    void EnableAllCollider(engine::Transform& parent, bool enable);
    void EnableAllColliderFlag(engine::Transform& parent, bool enable);
    void ChangeMeshRender(bool showMode);
    void SetNormalMaterals(const engine::Ref<engine::GameObject>& part);
    void ReCombineMesh();
    void ScaleAllCollider(float scale);

    // Materials.
    std::shared_ptr<engine::Material> GetPartMaterial(int index);
    std::shared_ptr<engine::Material> CreateNormalMaterial(std::string_view centre, int matIndex);
    std::shared_ptr<engine::Material> CreateOffsetMaterial(std::string_view centre, int matIndex);
    std::shared_ptr<engine::Material> CreateHideMaterial(std::string_view centre, int matIndex);
    void SetMaterialTextures(engine::Material& material, std::string_view centre, int matIndex);
    void InitShadowColor();

    // Outlines: the union of the cells' feature edges in world coordinates, read in pairs (also
    // clears each cell's selection and stores its merged corners).
    static std::vector<engine::Vector3> LineInsideTrim(const GlobalMgr::PieceList& cubes);
    void FastLineSetup(bool enableOptimize);
    void FastLineChange();
    void SetAllVecLine(bool enable);
    void OnFrameSwitchClick();
    // Drops every group of more than three segments that lie within one segment: for each index,
    // the segments whose first two points are both points of the segment there (itself
    // included); a group of four or more goes and the search starts over. Nothing calls it.
    static std::vector<std::vector<engine::Vector3>> ClearEqualEdge(std::vector<std::vector<engine::Vector3>> segments);

    // The shell.
    void SetAllButtonState(bool enable);
    void DestroyToolMediator();
    void SendButtonClick(std::string_view buttonName);
    void RandomPlayVoice(std::string voice);
    void EnableBoxSelect(bool enableFX, bool back);
    void OnBackClick(bool mute);
    // From the finish pose back to carving: the parts travel to their origin poses (tween
    // "BackToMake", 1.7 s), then the tools come back.
    void BackToMake();
    void BackToMakeDone();
    // The result page's ways back to carving: the return, then after 0.6 s the follow-up (reset,
    // hint or nothing) and the buttons.
    void BackToCarving(std::function<void()> then);
    // A hint on a block that already matches: once the hint animation has played a third, the
    // finish button is pressed for the player.
    void TipTheCombine();

    // The blueprint: its content, opening, closing and purchase with coins. The stage, the price
    // and the unlock are all those of the level on show.
    void InitMapItemData();
    void OnMapClick();
    void OnMapBack();
    void OnPurchaseMapClick();
    void CostMapData();
    void CostMapCallBack(const engine::Json& reply);
    // The price of the blueprint of the level on show (none when its stage has none or a
    // negative one), and whether that blueprint is open.
    static std::optional<int> MapPrice();
    static bool MapUnlocked();
    // A title in a language without CJK characters: the words that fit in 28 characters, a line
    // break, the rest.
    static std::string LongMapTitle(const std::string& title);
    // The font size of a title of that many characters in the short box.
    static int ShortMapTitleFontSize(int length, bool japanese);

    // The designer's plan editor (the designer scene, developer mode only): the level's solution
    // plans are carved, posed and written back to the level's file, every change at once.
    // Selects the plan the list item names; nothing for the plan already selected.
    void OnPointClick(const engine::GameObject& item);
    void OnAddPlanClick();
    void OnRemovePlanClick();
    void OnSavePlanClick();
    // Reads every item's three fields into its plan; a plan whose fields do not parse keeps its
    // values, shows them again and the designer is told why.
    void OnEndEdit(const std::string& text);
    // Poses the level as finished with the selected plan's angles.
    void OnStateClick();
    void SetNoEditorCube();
    // Writes the record to the level's file in the data folder; false (told and logged) when it
    // could not be written.
    bool WriteJsonFile();
    void OnReStartClick();
    void OnReLevelClick();
    void OnBeginDrag(engine::ui::PointerEventData& event);
    void OnDrag(engine::ui::PointerEventData& event);
    void OnEndDrag(engine::ui::PointerEventData& event);
    // Hooks a list item's click, drags and field edits to the editor.
    void WirePlanItem(engine::GameObject& item);
    // Whether the page may run as the designer: in the designer scene of a developer build.
    static bool DesignerAllowed(std::string_view activeScene);
    // "x,y,z" as three finite numbers, or none.
    static std::optional<ToolProxyRecords::Triple> ParseAngles(std::string_view text);
    // In the designer the record edited is the level's file once there is one that passes the
    // level checks, so that a restart or a new session goes on from the last change.
    void ReadDesignerFile();

    // Cutting: the split bookkeeping, the end of a cut, the line tool and the cut mode.
    void OnSplitCube(const engine::Ref<engine::GameObject>& object, std::vector<engine::Ref<engine::GameObject>> pieces);
    void OnSplitOver();
    void CutCubeLine(const std::string& cellName, int i1, int i2);
    void CutLineFinish();
    void SetMakegroupState(bool flag);
    void ClearAllPositive();
    void HideCutLine();
    void ClearBeginDraw();
    void EnableDrawLine();
    void EnableDrawLineFX(bool enable, bool back);
    void SetCutMode(bool enable);
    // The scene as the undo list keeps it: the current grid's names, in list order. (This page
    // hides no cells; the player-level page's record adds its hidden ones.)
    std::vector<std::string> GetRecordScene() const;
    // Every cell and piece under the block's holder, shown or not, in child order.
    std::vector<std::string> GetRecordScene(bool all) const;
    void RecordSceneCube(ToolProxy::CutLineMode mode);
    // A Cut record of the given names; it counts no operation.
    void RecordSceneCube(std::vector<std::string> data);
    // A cut line starts splitting: the scene before it is kept and recorded.
    void ReadyRecordScene();

    // Undo, reset and the rebuild of the block from a list of names.
    void OnRevokeClick(bool playAnim);
    void RestAllWood();
    void RestAllWood(bool needRecord);
    // Shows exactly the named cells and pieces under the block's holder; a piece that is gone is
    // cut again from its cell, in the order its cuts were made when the page made them.
    void MakeDataCube(const std::vector<std::string>& indices, bool ignoreCut);
    void SetCubeHandle(bool clickDown, bool rotate, bool raycast, bool remove);
    void SetEditMode(bool enable);
    // Stars 0 to 3 from the operation and undo counts against the stage's limits.
    int GetFinishRate() const;
    // The same rule on plain numbers.
    static int StarsFor(int handleCount, int revokeCount, int handleLimit, int revokeLimit);
    // Nothing to do: the line tool's own view answers these.
    void LineUIGrey(bool) {}
    void CutLineUpdate() {}

    // Selection and removal on the current grid.
    void CalcSelectCube(const engine::Ref<engine::GameObject>& start, const engine::Ref<engine::GameObject>& end);
    void SelectCubeRemove(bool changeClick = true);
    void SetSelectMode(const std::vector<std::string>& names);
    void ClearSelectMode();
    void SetCalcCube(const std::vector<std::string>& names);

    // The solution check against the level's plans, the hints, the counters and help pictures.
    // Finish mode (false) or hint mode (true); returns the matching or closest plan's index.
    int ProcessAnalysis(bool doTipHelp);
    // One plan held against the block: its measure of closeness (live plan names plus one-cut
    // plan pieces whose cube is still whole), the live plan names, the names the block lacks and
    // the live cells the plan does not use followed by those one-cut pieces.
    struct PlanCheck {
        int score = 0;
        int count = 0;
        std::vector<std::string> error;
        std::vector<std::string> lack;
    };
    struct Analysis {
        int result = 0;
        bool exact = false;
        // By plan index, up to the exactly matching plan.
        std::vector<PlanCheck> plans;
        // Plan pieces of two or more cuts that can still be cut from a live cell.
        std::vector<std::string> cutList;
    };
    // A name of the block's holder and whether its object is active.
    using HolderName = std::pair<std::string, bool>;
    // The comparison itself, on names only: `live` in grid order, `full` every child of the holder.
    static Analysis AnalysePlans(const std::vector<std::string>& live, const std::vector<HolderName>& full,
                                 const std::vector<ToolProxy::ConfigPlan>& plans);
    // The first live piece all of whose parts are parts of the target: a piece on the way to it.
    static std::optional<std::string> IsProcessCube(const std::string& target, const std::vector<std::string>& live);
    // What the last analysis found.
    const Analysis& lastAnalysis() const { return analysis_; }
    // Moves the name whose cell lies furthest up, back or right to the front (the hint's pick).
    void SortByXYZ(std::vector<std::string>& names) const;
    // The hint button: one hint of the stage's allowance, none on the main set's first level.
    void OnQuestClick();
    // The five pips of hint power: lit for the hints left.
    void RefreshPowerBar();
    // Operations and undos left against the stage's limits, with their star marks; `begin` sets
    // both texts of each rolling counter.
    void UpdateTipsText(bool begin);
    // The help pictures of the first levels, when the page opens in normal play.
    void CheckHelpTexture();
    void OnHelpTextureOpen();
    void OnHelpTextureTap();
    void OnHelpTextureClose();
    // Fills the picture's "Text|KEY" texts in the current language.
    static void HelpTexTranslate(engine::GameObject& picture);
    // The designer's list of plans.
    void InitWinPlan();
    // The text of a designer input field of plan item `index`, upper-cased in the field.
    std::string GetAngleByIndex(int index, std::string_view path);

private:
    // Hint mode: red for what the closest plan needs, else green for what to take away.
    void ShowHint(const std::vector<std::string>& restore);
    // The named cell or piece under the block's holder, cut from its cube when it is not there yet.
    engine::Ref<engine::GameObject> MakeHintPiece(const std::string& name);
    // Blinks the cell in the colour with the shared select material; `end` runs once it has faded.
    void BlinkCell(const engine::Ref<engine::GameObject>& cell, const engine::Color& colour, std::function<void()> end);
    void RestoreAfterHint(const std::vector<std::string>& restore);
    void OnQuestPress(engine::ui::Button& pressed);
    void OnHelpOpenPress(engine::ui::Button& pressed);
    void OnHelpTapPress(engine::ui::Button& pressed);
    void OnHelpClosePress(engine::ui::Button& pressed);
    // The level's help pictures, none beyond the first levels.
    const std::vector<std::string>* HelpPictures() const;
    // Picture `index` of the level made under the slot as its "DetailTex".
    void MakeHelpPicture(const engine::Ref<engine::Transform>& slot, int index);
    void BindHelpClose();
    void ShowHelpCloseButtons();
    Analysis analysis_;

public:

    // The page view's frame: orbit, zoom, selection, removal, follow switch, keys.
    void Update();
    engine::Vector3 GetTouchPosition() const;
    bool OnUIPoint() const;
    static bool IsTouchFingerBegin();
    void RayCastHit();
    void RayCastUp();
    // Swaps the places of the two objects in 1 s; the editing follows the main block.
    void ExchangePosition(const engine::Ref<engine::GameObject>& obj, const engine::Ref<engine::GameObject>& exobj);
    void UpdateCurGrid();
    void ChangeCameraFollow(const std::string& partName);
    void SetCubeRotate(const engine::Vector3& euler);
    void KeyBoardUpdate();
    // Developer aids of debug builds: F1 (desktop) clicks the first plan of the designer's list,
    // as the wheel zoom and a three-finger pinch do; the assembly test's contact rays are drawn.
    void KeyBoardPlan();
    void DebugDrawLine();
    void ClickFirstPlan();

    // The finish: the pose, the assembly test step by step, the result.
    void OnFinishClick();
    // Fades the tool, make and tips panels in (true) or out; `action` runs when the tips panel's
    // fade ends.
    void FadeToFinish(bool enable, std::function<void()> action = {});
    // The parts go to their finish places and the plan to prove is chosen; the test starts 1.2 s
    // later.
    void FinishPose();
    void FinishStart();
    // Starts the step at orderIndex; ends the test when there is none left.
    void ExecuteByOrder();
    // Moves the parts of one step: 'M'/'m' the main block, a digit the sub part of that index.
    void MoveFinishShowObj(const std::string& keys);
    // The page view's physics step: the settling watch of the current step.
    void FixedUpdate();
    // Keeps only the velocity along the body's own axis constraintsIdx (0 x, 1 y, 2 z).
    void FixedVelocityDirection(engine::Rigidbody& body) const;
    void ProcessToResult(bool flag);
    // Turns the assembly parent by the angles about its own axes.
    void AngleWithRotate(float x, float y, float z, float duration);
    // The unit motion of a direction name ("Z" is -z in tween mode, +z with physics).
    static engine::Vector3 GetDirectionMotion(std::string_view direction, bool physicsMode);
    // 0 for "X"/"-X", 1 for "Y"/"-Y", 2 for anything else.
    static int GetDirectionType(std::string_view direction);
    // The travel offset of `distance` along the direction ("Z" is -z).
    static engine::Vector3 IteraDistance(std::string_view direction, float distance);
    // The ray origins of the contact test: per line along the motion axis through the cells, the
    // point furthest ahead, in world space.
    static std::vector<engine::Vector3> FindOutOfPoints(std::string_view direction, const GlobalMgr::PieceList& cells);
    // The free travel before the first hit on the cells' layer beyond 0.03; 0 when nothing is hit.
    float RayCastByVertex(const std::vector<engine::Vector3>& points, const engine::Vector3& direction,
                          const engine::Ref<engine::GameObject>& holder);
    static engine::Vector3 GetOutMostKey(const engine::Vector3& point, std::string_view direction);
    static float GetOutMostValue(const engine::Vector3& point, std::string_view direction);
    // The planned travel cut short so that it ends within half a grid step of the contact at
    // `freeTravel` (grid step from OtherShape: 1 → 0.0424, 2 → 0.024, else 0.03).
    static float SnapTravel(float planned, float freeTravel, int otherShape);
    void ScaleTheCollider(engine::Transform& part, float scale);
    void SetHideMaterals(const engine::Ref<engine::GameObject>& part, float alpha, bool finishNormal);
    // Whether a test is running (from the press until the result), and the steps played so far.
    bool finishRunning() const { return finishRunning_; }
    const std::vector<std::string>& playedSteps() const { return playedSteps_; }
    // Puts every tween back to full speed and drops the test's tweens: the test has ended or the
    // page goes.
    void EndFinishTest();

private:
    std::weak_ptr<ToolPageMediator> Self();
    void OnFinishPress();
    void OpenResultPage();
    // The steps of the order this finish plays (the level's, or a move plan's).
    std::vector<std::string> FinishOrderSteps() const;
    bool finishRunning_ = false;
    std::vector<std::string> playedSteps_;

private:
    // The click dispatcher's latch: false when the press is to be ignored (also a press on a
    // button that is not interactable).
    bool Latch();
    bool Latch(const engine::ui::Button& pressed);
    void OnFrameSwitchPress(engine::ui::Button& pressed);
    void OnConfigPress(engine::ui::Button& pressed);
    void OnBackPress(engine::ui::Button& pressed);
    void OnLinePress(engine::ui::Button& pressed);
    void OnMapPress(engine::ui::Button& pressed);
    void OnMapBackPress(engine::ui::Button& pressed);
    void OnUnlockMapPress(engine::ui::Button& pressed);
    void OnPurchaseMapPress(engine::ui::Button& pressed);
    void OnStatePress(engine::ui::Button& pressed);
    void OnNoEditorPress(engine::ui::Button& pressed);
    void OnReLevelPress(engine::ui::Button& pressed);
    void OnReStartPress(engine::ui::Button& pressed);
    void OnAddPlanPress(engine::ui::Button& pressed);
    void OnRemovePlanPress(engine::ui::Button& pressed);
    void OnSavePlanPress(engine::ui::Button& pressed);
    // Tells the designer why an edit was refused, and logs it.
    static void RefuseEdit(const std::string& why);
    // Refuses the level: an error line, the loading panel fades, back to the map.
    void RefuseLevel(const std::string& why);
    // The template's cells: names (leading "b"s stripped) that are the numbers 1..nx·ny·nz, each
    // once; "" when they are, else what is wrong.
    std::string CheckMainTemplate() const;
    engine::Ref<engine::GameObject> MakeLine(const std::string& name, std::shared_ptr<engine::Material> material,
                                             float width, engine::Transform& follow, bool smooth);
    bool IsFirstExpansionLevel() const;
    std::shared_ptr<engine::Material> MakeWoodMaterial(engine::ShaderKind kind, engine::RenderingMode mode,
                                                       std::string_view centre, int matIndex);
    engine::Transform* ManagerTransform() const;
    // The image "Avoid" that greys a tool button out, and the 0.3 s alpha fades of the tool bar.
    static engine::Ref<engine::ui::Image> AvoidOf(const engine::Ref<engine::ui::Button>& button);
    void FadeAlpha(const engine::Ref<engine::ui::Image>& image, float to, std::string_view id);
    void FadeAlpha(const engine::Ref<engine::ui::CanvasGroup>& group, float to, std::string_view id);

    // The ray from the main camera through the pointer, against the cells' layer.
    bool PointerHit(engine::RaycastHit& hit) const;
    // Cuts again the piece `name` from its cell: the labels in `cuts` one after the other.
    void ReplayCuts(const std::string& name, const std::vector<std::string>& cuts);

    std::shared_ptr<ToolProxy> proxy_;
    // While the rebuild cuts pieces again, the split handler keeps its bookkeeping but does not
    // end a cut.
    bool rebuilding_ = false;
    bool menuRegistered_ = false;
    engine::Ref<UIToolPage> page_;
    std::string levelBundle_;
    bool built_ = false;
    // Owns the page's tweens, delayed calls and back-key action: they go with the mediator.
    std::unique_ptr<engine::Object> lifetime_ = std::make_unique<engine::Object>();
    ClickTable<UIToolPage, ToolPageMediator> clicks_{{&UIToolPage::btn_frameSwitch, &ToolPageMediator::OnFrameSwitchPress},
                                                     {&UIToolPage::btn_back, &ToolPageMediator::OnBackPress},
                                                     {&UIToolPage::btn_config, &ToolPageMediator::OnConfigPress},
                                                     {&UIToolPage::btn_line, &ToolPageMediator::OnLinePress},
                                                     {&UIToolPage::btn_finish, &ToolPageMediator::OnFinishPress},
                                                     {&UIToolPage::btn_map, &ToolPageMediator::OnMapPress},
                                                     {&UIToolPage::Btn_mapback, &ToolPageMediator::OnMapBackPress},
                                                     {&UIToolPage::Btn_mapBg, &ToolPageMediator::OnMapBackPress},
                                                     {&UIToolPage::btn_unlockMap, &ToolPageMediator::OnUnlockMapPress},
                                                     {&UIToolPage::btn_purchaseMap, &ToolPageMediator::OnPurchaseMapPress},
                                                     {&UIToolPage::btn_state, &ToolPageMediator::OnStatePress},
                                                     {&UIToolPage::btn_noEditor, &ToolPageMediator::OnNoEditorPress},
                                                     {&UIToolPage::btn_relevel, &ToolPageMediator::OnReLevelPress},
                                                     {&UIToolPage::btn_restart, &ToolPageMediator::OnReStartPress},
                                                     {&UIToolPage::btn_addPlan, &ToolPageMediator::OnAddPlanPress},
                                                     {&UIToolPage::btn_removePlan, &ToolPageMediator::OnRemovePlanPress},
                                                     {&UIToolPage::btn_save, &ToolPageMediator::OnSavePlanPress},
                                                     {&UIToolPage::btn_quest, &ToolPageMediator::OnQuestPress},
                                                     {&UIToolPage::btn_helpQuest, &ToolPageMediator::OnHelpOpenPress},
                                                     {&UIToolPage::btn_helpTap, &ToolPageMediator::OnHelpTapPress},
                                                     {&UIToolPage::btn_close1, &ToolPageMediator::OnHelpClosePress},
                                                     {&UIToolPage::btn_close2, &ToolPageMediator::OnHelpClosePress}};
};

}  // namespace game
