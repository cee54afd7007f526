#pragma once
// Scene changes behind the persistent loading panel (kLoadPanelName): the panel fades in with a tip
// (a text and its picture), the target scene loads additively with a percentage, and the new
// screen fades the panel out (SceneLoadFinish) when it is ready. Every scene that finishes
// loading becomes the active scene.
//
// The back key is paused for the change and the next screen resumes it. A change that cannot
// happen (a scene name that does not exist, a load that fails) is logged, takes the panel down
// and resumes the back key itself, so the player is never left behind a panel that stays.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/loop/Task.h"
#include "framework/managers/Singleton.h"

namespace engine {
class SceneOperation;
}
namespace engine::ui {
class CanvasGroup;
class Text;
}  // namespace engine::ui

namespace game {

class UILoadPage;

// The loading tips come from the menu's long-lived proxy, which sits above the framework and
// provides them (engine::Provide) while it is registered.
class ITipContentSource {
public:
    virtual ~ITipContentSource() = default;
    // One tip id: text-key group, text number and picture number joined by "_".
    virtual std::string GetTipContent() = 0;
};

class LoadMgr : public Singleton<LoadMgr> {
public:
    static constexpr std::string_view kTypeName = "LoadMgr";
    static constexpr float kFadeInSeconds = 1.f;
    static constexpr float kWaitBeforeLoad = 1.f;
    static constexpr float kFadeOutSeconds = 1.f;
    static constexpr float kAnimationFadeOutSeconds = 0.5f;
    // Characters per line of the tip: the panel's width over this many units.
    static constexpr float kCharWidth = 18.f;
    static constexpr float kChineseCharWidth = 45.f;
    // A label line, for GetLineCount.
    static constexpr float kLineHeight = 40.f;

    // The loading panel's canvas group and its percentage text; set by SetupUI.
    engine::Ref<engine::ui::CanvasGroup> canvas;
    engine::Ref<engine::ui::Text> progress;
    // The scene being loaded.
    std::string sceneName;

    // Makes the loading panel once, under this manager's persistent object, hidden.
    void SetupUI();
    // Fades the panel in, runs the action (when its owner lives), then loads the scene.
    void FadeToScene(std::string sceneName);
    void FadeToScene(std::string sceneName, engine::OwnerToken owner, std::function<void()> action);
    // The new screen is ready: the panel stops taking input and fades out.
    void SceneLoadFinish();
    // Loads sceneName now, without the fade.
    void AsyncToScene();
    // The label's lines of kLineHeight units.
    static int GetLineCount(const engine::ui::Text& text);

    // How a tip is laid out in a label holding `lineChars` characters a line: the text (the
    // attribution after an em dash moved to a line of its own, padded towards the right) and
    // whether it is centred.
    struct TipLayout {
        std::string text;
        bool centred = false;
    };
    static TipLayout LayoutTip(std::string_view tip, int lineChars, bool chinese);

    const engine::Ref<UILoadPage>& page() const { return page_; }

protected:
    void OnDestroy() override;

private:
    // The load task takes the panel down itself when the load fails.
    friend engine::Task LoadSceneTask(engine::Ref<LoadMgr> self, std::string name);
    void ShowTip();
    void FadeInDone(std::string name, engine::OwnerToken owner, std::function<void()> action);
    // The change cannot go on: the panel goes and the back key returns.
    void Abandon();
    void FadeCanvas(const engine::Ref<engine::ui::CanvasGroup>& group, float to, float seconds,
                    std::function<void()> done = {});

    engine::Ref<UILoadPage> page_;
    std::uint64_t sceneLoadedListener_ = 0;
};

// The load task of a scene change: waits, loads the scene additively, shows the percentage.
engine::Task LoadSceneTask(engine::Ref<LoadMgr> self, std::string name);

}  // namespace game
