#pragma once
// The flow helpers of `Util`: opening the shared popups (point toast, tips panel, yes/no panel,
// rename panel) and the shop, running an action after a delay, and waiting for an animator
// state. The popups' own fading, sizing and buttons are their controllers'; these only find or
// open the panel through VUIMgr and hand the arguments on.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/loop/Task.h"
#include "engine/tween/Tween.h"
#include "framework/util/Callback.h"

namespace engine {
class Animator;
class Sprite;
}  // namespace engine

namespace game {

// The tabs of the shop page: the coins-to-wood exchange, styles, entities.
enum class ShopType { goods = 0, style = 1, entity = 2 };

namespace Util {

// Texts --------------------------------------------------------------------------------------------

// The key's text in the interface language (GlobalData.AnalysisWords), or "" when there is none.
std::string Words(std::string_view key);

// The sound every accepted button press of the shared panels plays ("a01").
void PlayButtonSound();

// Every backslash + "n" (the text table's way of writing a line break) as a line break.
std::string UnescapeLineBreaks(std::string_view text);

// Popups -------------------------------------------------------------------------------------------
// Each opener reuses its panel when it is open and active, otherwise shows it under the PopUp
// layer. A panel whose template is missing has been reported by VUIMgr and is not touched.

// Without richText the text is shown exactly as written, its markup included (a text that is not
// the game's own, such as a server's message).
void ShowPointPanel(std::string text, bool showBG = true, bool showBtn = true, bool autoClose = true,
                    float delay = 3.0f, bool normal = true, bool richText = true);
// Closes the point toast when it is open and active.
void ClosePointView();
// As ShowPointPanel, with every backslash + "n" of the text (the table's way of writing a line
// break) turned into a line break first.
void ShowTipsPanel(std::string text, bool showBG = true, bool showBtn = true, bool autoClose = true,
                   float delay = 3.0f, bool normal = true);
// The yes/no panel: the callback gets true for "yes" and false for "no"; a second call while
// the panel is open replaces the callback of the first.
void ShowSelectPanel(std::string message, Callback<bool> callback = {}, std::shared_ptr<engine::Sprite> picture = {});
void ShowRenamePanel();
// Shows the shop under the Fixed layer, fading it in from its present alpha over 0.4 s; when the
// fade ends kShopShowNotification is sent with the tab as body.
void GoShop(ShopType type);

// Delayed calls ------------------------------------------------------------------------------------
// The action runs once after the delay on the tween clock (scaled game time), never inside the
// call: a delay of 0 runs at the next tween update. Killing every tween drops pending calls.

void DelayInvoke(engine::TweenOwner owner, float seconds, std::function<void()> action);
// Kills every tween carrying the id first (without completing it), so a pending call under the
// same id is dropped; the new call runs under the id.
void DelayInvoke(engine::TweenOwner owner, float seconds, std::function<void()> action, std::string id);

// Runs the action once the animator's current state on the layer is the named one and has
// passed the normalized time; checks once per frame, at the end of the frame, on RoutineMgr's
// runner. It never ends while that state does not come; a dead animator or owner ends it.
engine::Task YieldAniFinish(engine::Ref<engine::Animator> animator, std::string stateName, Callback<> action,
                            int layer = 0, float normalizedTime = 0.3f);

}  // namespace Util
}  // namespace game
