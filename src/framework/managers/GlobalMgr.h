#pragma once
// The state that outlives a screen: what a screen leaves for the next one before a scene change,
// the piece lists the carving pages and their cubes share, the cache of level pictures, the
// object-storage base address and the server's client version. It also owns the back key: each
// frame it polls Escape and runs the action on top of the back-key stack.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/OwnedSlot.h"
#include "engine/json/Json.h"
#include "engine/mvc/Value.h"
#include "framework/managers/Singleton.h"

namespace engine {
class Sprite;
class Texture2D;
}  // namespace engine

namespace game {

// Pictures of published levels by level id, in the order they were added (oldest first).
class LevelTextureCache {
public:
    std::shared_ptr<engine::Texture2D> Find(int levelId) const;
    bool Contains(int levelId) const { return Find(levelId) != nullptr; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }
    // Level ids, oldest first.
    std::vector<int> Ids() const;

private:
    friend class GlobalMgr;
    std::vector<std::pair<int, std::shared_ptr<engine::Texture2D>>> entries_;
};

class GlobalMgr : public Singleton<GlobalMgr> {
public:
    static constexpr std::string_view kTypeName = "GlobalMgr";
    // The bottom of the back-key stack; it has no action of its own.
    static constexpr std::string_view kNativeEscape = "NativeEscape";
    static constexpr int textureCacheMax = 24;
    // Until the login reply names the object-storage host.
    static constexpr std::string_view kDefaultDownloadUrl = "http://127.0.0.1:8080";

    using PieceList = std::vector<engine::Ref<engine::GameObject>>;

    struct EscapeEntry {
        std::string name;
        engine::OwnedSlot<void()> action;
    };

    GlobalMgr();

    int bundleVer = -1;
    std::string downloadUrl{kDefaultDownloadUrl};
    int nowLevel = 1;
    int customSlot = -1;
    int customStep = -1;
    int gridIndex = -1;
    int dlcType = 0;
    bool customPlayer = false;
    bool customSupport = false;
    bool optimizeEnable = false;
    bool switchAccount = false;
    // The player-made level handed to the player-level page: the workshop's own record
    // (CustomProxyRecords::ConfigJson, shared, not copied, so the page reads the workshop's
    // edits), read back with customConfig.AsRecord<ConfigJson>(); null for none.
    engine::Value customConfig;
    PieceList _gridList;
    std::vector<PieceList> subGridList;
    PieceList _gridHideList;
    std::vector<PieceList> _subGridHideList;
    PieceList noEditorList;
    std::vector<PieceList> subNoEditorList;
    engine::Vector2Int NativResolution{0, 0};
    bool esckeyEnable = true;
    bool isUpdateLine = true;
    int unSplitNum = 0;
    int curCollectId = 2;
    float canvasWidth = 0;
    bool rushGame = false;
    engine::Ref<engine::GameObject> menuCanvas;
    LevelTextureCache texture2DCaches;
    std::shared_ptr<engine::Sprite> curLevelSprite;
    std::optional<std::vector<std::string>> userCurAchi;

    // The current grid's pieces: the main grid when gridIndex is -1, else sub grid gridIndex.
    PieceList& gridList();
    PieceList& gridHideList();
    PieceList& GetMainGrid() { return _gridList; }

    // Back key -----------------------------------------------------------------------------------
    // Pushes the action on top unless the name is bound already (it then keeps its place and its
    // first action). An action whose owner has died is dropped, not run.
    void BindEscapeKey(std::string name, engine::OwnerToken owner, std::function<void()> action);
    // Removes the name and everything bound after it; "NativeEscape" itself always stays.
    void UnBindEscapeKey(std::string_view name);
    void PauseEscapeKey() { esckeyEnable = false; }
    void ResumeEscapeKey() { esckeyEnable = true; }
    // One back press: pops and runs the top action, or at the bottom hands over to the
    // native-escape hook. Ignored while paused or while the dialog panel is open.
    void BroadEscapeKey();
    // Bottom to top, "NativeEscape" first.
    const std::vector<EscapeEntry>& exitSequence() const { return exitSequence_; }

    // Set by the screens that own them: whether the dialog panel "UIDialogPanel" is open and
    // active, and what the back key does at the bottom of the stack (the quit dialog or the
    // publisher's quit). Without a live hook the dialog counts as closed and the bottom does
    // nothing.
    void SetDialogOpenHook(engine::OwnerToken owner, std::function<bool()> isDialogOpen);
    void SetNativeEscapeHook(engine::OwnerToken owner, std::function<void()> onNativeEscape);

    // Piece lists --------------------------------------------------------------------------------
    void ZeroData();
    // Moves the pieces from the current grid to its hidden list, on the layer "Default" under the
    // target's child "CombineMeshHide".
    void SetHideGrid(PieceList pieces, const engine::Ref<engine::GameObject>& target);
    // Moves the current grid's hidden pieces back, on the layer "Wood" under the target's child
    // "CombineMesh".
    void RestHideGrid(const engine::Ref<engine::GameObject>& target);
    // The same for the main grid under the main target, then for each sub target i the hidden
    // pieces of sub grid i.
    void RestAllHideGrid(const engine::Ref<engine::GameObject>& mainTarget,
                         const std::vector<engine::Ref<engine::GameObject>>& subTargets);

    // Level pictures -----------------------------------------------------------------------------
    // Adds the picture unless the level is cached already; beyond textureCacheMax the oldest
    // entry goes (never the one just added). False when nothing was added.
    bool AddTexttureCache(int levelId, std::shared_ptr<engine::Texture2D> picture);

protected:
    void Update() override;

private:
    PieceList& GridAt(PieceList& main, std::vector<PieceList>& subs, std::string_view what);
    static void Restore(PieceList& grid, PieceList& hidden, const engine::Ref<engine::GameObject>& target);

    std::vector<EscapeEntry> exitSequence_;
    engine::OwnedSlot<bool()> dialogOpen_;
    engine::OwnedSlot<void()> nativeEscape_;
    PieceList badGrid_;  // handed out for a grid index that names no grid
};

}  // namespace game
