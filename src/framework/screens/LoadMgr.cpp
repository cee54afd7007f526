/*
 * Carries a scene change through a chain of delayed steps behind one reusable panel. FadeToScene
 * raises the panel; when the fade completes, FadeInDone checks the scene, runs the caller's action
 * and starts LoadSceneTask. That task stops at "100%" with the panel still up, and
 * SceneLoadFinish, called once the new screen is ready, lowers it. Abandon is the exit for an
 * unknown scene or a failed load. SetupUI has to come first for the panel to be seen; without it
 * the change runs unseen. Frames pass between the steps, so they hold references and test them
 * again.
 */
#include "framework/screens/LoadMgr.h"

#include <fmt/format.h>

#include "engine/anim/ClipPlayer.h"
#include "engine/app/AppContext.h"
#include "engine/app/Provided.h"
#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "engine/scene/SceneManager.h"
#include "engine/text/Split.h"
#include "engine/text/Utf8.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "data/GameSettingData.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/managers/ResMgr.h"
#include "framework/screens/ScreenNames.h"
#include "framework/screens/UILoadPage.h"
#include "framework/screens/UtilPopup.h"

namespace game {

// A set canvas marks the work as done: a second call returns at once, while a call that came
// before the shared bundle was ready can be repeated.
void LoadMgr::SetupUI() {
    if (canvas) return;
    auto* context = engine::AppContext::Current();
    auto* res = ResMgr::Instance();
    if (!context || !res || !res->ShareRuntime()) {
        engine::LogError("[LoadMgr.SetupUI] the shared bundle is not available");
        return;
    }
    auto panel = context->bundles().Instantiate(ResMgr::kShareRuntime, kLoadPanelName, &transform());
    if (!panel) return;  // reported by the asset layer
    panel->SetName(std::string(kLoadPanelName));
    page_ = panel->GetComponent<UILoadPage>();
    // The group named by the page wins; the one on the panel's root object is the fallback.
    canvas = page_ && page_->canvasGroup ? page_->canvasGroup : panel->GetComponent<engine::ui::CanvasGroup>();
    if (!canvas) {
        engine::LogError("[LoadMgr.SetupUI] \"UILoadPanel\" has no canvas group");
        return;
    }
    canvas->alpha = 0;
    // The panel stays instantiated while hidden, so it must give up input as well as turn
    // transparent.
    canvas->blocksRaycasts = false;
    if (page_) progress = page_->Text_progress;
    // Zero stands for no listener, which keeps the handler from being added twice.
    if (sceneLoadedListener_ == 0) {
        sceneLoadedListener_ = context->scenes().sceneLoaded.Add(
            engine::OwnerToken(*this), [](const std::string& name, engine::LoadSceneMode) {
                if (auto* scenes = engine::SceneManager::Current()) scenes->SetActiveScene(name);
            });
    }
}

// The scene manager may be gone already when this object is destroyed; then there is nothing to
// remove the listener from.
void LoadMgr::OnDestroy() {
    if (sceneLoadedListener_ != 0)
        if (auto* scenes = engine::SceneManager::Current()) scenes->sceneLoaded.Remove(sceneLoadedListener_);
    sceneLoadedListener_ = 0;
    Singleton<LoadMgr>::OnDestroy();
}

void LoadMgr::FadeToScene(std::string name) { FadeToScene(std::move(name), engine::OwnerToken(*this), {}); }

void LoadMgr::FadeToScene(std::string name, engine::OwnerToken owner, std::function<void()> action) {
    if (auto* global = GlobalMgr::Instance()) global->PauseEscapeKey();
    // AsyncToScene reads the name from this field, so it is set before either path below can reach
    // it.
    sceneName = name;
    if (!canvas) {
        // Without the panel the change still happens, only unseen.
        engine::LogWarning("[LoadMgr.FadeToScene] the loading panel is not set up; loading \"" + name + "\" directly");
        FadeInDone(std::move(name), std::move(owner), std::move(action));
        return;
    }
    // Input is blocked from the first moment of the fade, so the old screen cannot be pressed
    // while it is still visible.
    canvas->blocksRaycasts = true;
    engine::Ref<LoadMgr> self(this);
    FadeCanvas(canvas, 1.f, kFadeInSeconds, [self, name, owner, action]() mutable {
        if (self) self->FadeInDone(std::move(name), std::move(owner), std::move(action));
    });
    ShowTip();
    // SceneLoadFinish faded this group to 0 at the end of the previous change, so it is made
    // visible again.
    if (page_ && page_->loading_ani) page_->loading_ani->alpha = 1;
    if (page_ && page_->animation && page_->animation->GetClip(UILoadPage::kLoadingClip))
        page_->animation->Play(UILoadPage::kLoadingClip);
}

void LoadMgr::FadeInDone(std::string name, engine::OwnerToken owner, std::function<void()> action) {
    auto* scenes = engine::SceneManager::Current();
    if (!scenes || !scenes->IsRegistered(name)) {
        // The caller's action usually takes the old scene away; without a new one to go to it
        // must not run.
        engine::LogError(fmt::format("[LoadMgr.FadeToScene] no scene \"{}\"", name));
        Abandon();
        return;
    }
    // A dead owner only loses its action; the scene is loaded regardless.
    if (action && owner.alive()) action();
    AsyncToScene();
}

void LoadMgr::AsyncToScene() { engine::StartTask(*this, LoadSceneTask(engine::Ref<LoadMgr>(this), sceneName)); }

// Both parameters are taken by value, so the coroutine keeps its own copies after the caller has
// returned.
engine::Task LoadSceneTask(engine::Ref<LoadMgr> self, std::string name) {
    co_await engine::WaitSeconds(LoadMgr::kWaitBeforeLoad);
    auto* scenes = engine::SceneManager::Current();
    if (!self || !scenes) co_return;
    std::shared_ptr<engine::SceneOperation> operation = scenes->LoadSceneAsync(name, engine::LoadSceneMode::Additive);
    // The percentage is cut, not rounded: a progress of 0.456 shows "45%". From 0.9 on the loop
    // ends and the label jumps to "100%". The manager is tested after each frame because it may be
    // destroyed during the wait.
    while (!operation->isDone() && operation->progress() < 0.9f) {
        if (self->progress) self->progress->SetText(fmt::format("{}%", static_cast<int>(operation->progress() * 100)));
        co_await engine::NextFrame();
        if (!self) co_return;
    }
    if (operation->failed()) {
        // The scene manager said why.
        engine::LogWarning(fmt::format("[LoadMgr.LoadScene] \"{}\" did not load; the loading panel goes", name));
        self->Abandon();
        co_return;
    }
    if (self->progress) self->progress->SetText("100%");
}

// Undoes the pause made in FadeToScene. The key comes back even when there is no panel, where
// SceneLoadFinish returns at once.
void LoadMgr::Abandon() {
    if (auto* global = GlobalMgr::Instance()) global->ResumeEscapeKey();
    SceneLoadFinish();
}

// Input returns as the fade begins, not when it ends. The animation fades in half the panel's
// time, and the two fades have different targets, so neither cancels the other. The back key is
// not resumed here.
void LoadMgr::SceneLoadFinish() {
    if (!canvas) return;
    canvas->blocksRaycasts = false;
    if (page_ && page_->animation) page_->animation->Stop();
    if (page_ && page_->loading_ani) FadeCanvas(page_->loading_ani, 0.f, kAnimationFadeOutSeconds);
    FadeCanvas(canvas, 0.f, kFadeOutSeconds);
}

void LoadMgr::FadeCanvas(const engine::Ref<engine::ui::CanvasGroup>& group, float to, float seconds,
                         std::function<void()> done) {
    auto* tweens = engine::TweenManager::Current();
    if (!group || !tweens) return;
    // A fade still running (out, when a new change begins) gives way to the new one.
    tweens->KillByTarget(group);
    engine::Ref<engine::ui::CanvasGroup> target = group;
    auto tween = engine::To(
        target, [target] { return target ? target->alpha : 0.f; },
        [target](float a) {
            if (target) target->alpha = a;
        },
        to, seconds);
    // This is what lets KillByTarget find the fade when a later one starts on the same group.
    tween.SetTarget(target);
    if (done) tween.OnComplete(std::move(done));
}

// An id "a_12_3" gives the text key "a_12" and the picture "Tip3"; parts after the third are
// ignored. With no source or a malformed id, the previous tip stays on the panel.
void LoadMgr::ShowTip() {
    if (!page_) return;
    ITipContentSource* source = engine::Provided<ITipContentSource>();
    if (!source) return;
    const std::string tip = source->GetTipContent();
    const auto parts = engine::SplitText(tip, '_');
    if (parts.size() < 3) {
        engine::LogWarning("[LoadMgr.FadeToScene] tip \"" + tip + "\" is not of the form group_number_picture");
        return;
    }
    if (page_->Text_poetry) {
        // The width read next depends on the canvas size, so the canvases are fitted first.
        engine::ui::Canvas::FitRootCanvases();
        const auto* rect = engine::ui::AsRectTransform(&page_->transform());
        const float width = rect ? rect->rect().width : 0.f;
        const bool chinese = GameSettingData::IsChineseLanguage();
        // A width of 900 gives 20 characters a line in Chinese and 50 otherwise. Without a
        // rectangle it is 0, and LayoutTip then adds no padding.
        const int lineChars = static_cast<int>(width / (chinese ? kChineseCharWidth : kCharWidth));
        TipLayout layout = LayoutTip(Util::Words(std::string(parts[0]) + "_" + std::string(parts[1])), lineChars, chinese);
        page_->Text_poetry->alignment = layout.centred ? engine::TextAnchor::UpperCenter : engine::TextAnchor::UpperLeft;
        page_->Text_poetry->SetText(std::move(layout.text));
    }
    if (page_->Img) {
        const std::string spriteName = "Tip" + std::string(parts[2]);
        auto bundle = ResMgr::Instance() ? ResMgr::Instance()->ShareRuntime() : nullptr;
        // The kind is asked before loading, so a missing picture ends in a warning and the old one
        // stays.
        if (bundle && bundle->KindOf(spriteName) == engine::Sprite::kAssetKind)
            page_->Img->SetSprite(bundle->LoadAsset<engine::Sprite>(spriteName));
        else
            engine::LogWarning("[LoadMgr.FadeToScene] no tip picture \"" + spriteName + "\"");
    }
}

// With 20 characters a line, a tip of 16 whose dash is at index 12 has an attribution of 4, dash
// included. A line break and 16 spaces go in before the dash, so the second line fills 16 + 4 = 20
// and ends at the right edge.
LoadMgr::TipLayout LoadMgr::LayoutTip(std::string_view tip, int lineChars, bool chinese) {
    // Counted in UTF-16 units, as the tips were written for.
    std::u16string text = engine::Utf8ToUtf16(tip);
    const auto length = static_cast<long>(text.size());
    const std::size_t dash = text.find(u'\u2014');
    TipLayout layout;
    if (dash == std::u16string::npos) {
        // Strictly shorter here, but up to and including the full line for the text before a dash:
        // exactly 20 of 20 is left-aligned here and centred there.
        layout.centred = length < lineChars;
        layout.text = std::string(tip);
        return layout;
    }
    layout.centred = static_cast<long>(dash) <= lineChars;
    const long attribution = length - static_cast<long>(dash);
    // Signed on purpose: an attribution of 22 on a line of 20 gives -2, and only the line break is
    // inserted.
    const long padding = lineChars - attribution;
    std::u16string inserted = u"\n";
    // Chinese text is padded with the full-width space, which takes the room of one character.
    if (padding >= 1) inserted.append(static_cast<std::size_t>(padding), chinese ? u'\u3000' : u' ');
    text.insert(dash, inserted);
    layout.text = engine::Utf16ToUtf8(text);
    return layout;
}

// A partial line is dropped: a height of 100 counts as 2 lines.
int LoadMgr::GetLineCount(const engine::ui::Text& text) { return static_cast<int>(text.preferredHeight() / kLineHeight); }

}  // namespace game
