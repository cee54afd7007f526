/*
 * Wires clicks, drags and press feedback to UI objects and offers helpers for sizing, arranging
 * and fading them. Pointer handlers sit on listener components that Get adds on first use:
 * BindUIClick walks the button fields of a page through the registry and gives each button the
 * click handler, and on request the drag forwarding and the press effect. The layout helpers share
 * Extent and SetAxis, which work along one axis at a time. Fades, press effects and colour changes
 * are tweens, so those calls return before the change is complete.
 */
#include "framework/util/MethodExtendWidget.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include <fmt/format.h>

#include "engine/anim/ClipPlayer.h"
#include "engine/core/Properties.h"
#include "engine/core/Registry.h"
#include "engine/render/Material.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "framework/managers/GlobalMgr.h"

namespace game {

// Finds or adds the component, so binding clicks and monitoring presses on the same object share
// one listener. The reference belongs to the object and must not outlive it.
PointerEventListener& PointerEventListener::Get(engine::GameObject& go) {
    if (auto existing = go.GetComponent<PointerEventListener>()) return *existing;
    return *go.AddComponent<PointerEventListener>();
}

PointerDragListener& PointerDragListener::Get(engine::GameObject& go) {
    if (auto existing = go.GetComponent<PointerDragListener>()) return *existing;
    return *go.AddComponent<PointerDragListener>();
}

void RegisterMethodExtendWidgetTypes(engine::Registry& registry) {
    registry.RegisterComponent<PointerEventListener>();
    registry.RegisterComponent<PointerDragListener>();
}

}  // namespace game

namespace game::MethodExtend {

// Passes all three phases of a drag that begins on the object to the scroll view, so a list can
// still be scrolled by dragging one of its buttons. The scroll view is given as the owner of the
// handlers, as they call into it and not into the object.
void ForwardDrags(engine::GameObject& go, engine::ui::ScrollRect& scrollView) {
    engine::Ref<engine::ui::ScrollRect> scroll(&scrollView);
    PointerDragListener& drag = PointerDragListener::Get(go);
    drag.SetOnBeginDrag(scroll, [scroll](engine::ui::PointerEventData& e) { scroll->OnBeginDrag(e); });
    drag.SetOnDrag(scroll, [scroll](engine::ui::PointerEventData& e) { scroll->OnDrag(e); });
    drag.SetOnEndDrag(scroll, [scroll](engine::ui::PointerEventData& e) { scroll->OnEndDrag(e); });
}

namespace {

using engine::ui::Button;

// The scale while held, before the caller's threshold is added: 0 leaves 0.9, -0.05 shrinks
// further to 0.85, and 0.1 cancels the effect.
constexpr float kPressedScale = 0.9f;
constexpr float kPressSeconds = 0.08f;
constexpr float kReleaseSeconds = 0.1f;

// Feedback only for an object without a button or with a button that is on and interactable.
bool TakesFeedback(const engine::GameObject& go) {
    auto button = go.GetComponent<Button>();
    return !button || (button->enabled() && button->IsInteractable());
}

// Each axis keeps its sign, so a mirrored widget is not flipped on another axis by a press.
engine::Vector3 SignedScale(const engine::Vector3& current, float size) {
    // Only the signs of the current scale are used, not its size: (-1, 1, 1) with 0.9 gives (-0.9,
    // 0.9, 0.9). An axis at 0 counts as positive.
    return {current.x < 0 ? -size : size, current.y < 0 ? -size : size, current.z < 0 ? -size : size};
}

// The click always goes to the object's PointerEventListener; a null scroll view means no drag
// forwarding.
void BindButton(Button& button, const engine::OwnerToken& owner, const PointerDelegate& handler,
                engine::ui::ScrollRect* scrollView, bool monitor) {
    engine::GameObject& go = button.gameObject();
    PointerEventListener::Get(go).SetOnClick(owner, handler);
    if (scrollView) ForwardDrags(go, *scrollView);
    if (monitor) MonitorButtonFX(go, 0);
}

// Finds the buttons through the page view's registered properties, so a button that is not
// declared as a property is not bound. All buttons found get the same handler.
void BindPage(const engine::Component& pageView, const engine::OwnerToken& owner, const PointerDelegate& handler,
              engine::ui::ScrollRect* scrollView, bool monitor) {
    const engine::Registry* registry = engine::Registry::Current();
    // Without a current registry, or for a component type it does not know, there are no
    // properties to walk and nothing is bound.
    const engine::ComponentType* type = registry ? registry->TypeOf(pageView) : nullptr;
    if (!type) {
        engine::LogError(fmt::format("[MethodExtend.BindUIClick] \"{}\" is not a registered page view",
                                     pageView.TypeName()));
        return;
    }
    for (const engine::PropertyInfo& field : type->properties) {
        // The type must be exactly Button: a property declared with a derived or a base type is
        // passed over, as is one that gives no access to its references.
        if (field.cppType != typeid(Button) || !field.getRefs) continue;
        const std::vector<engine::Ref<engine::Object>> refs = field.getRefs(pageView);
        if (field.kind == engine::PropKind::ObjectRef) {
            auto button = refs.empty() ? engine::Ref<Button>() : engine::RefCast<Button>(refs.front());
            if (!button) {
                // A single reference left empty is logged by field name and skipped, so one
                // missing button does not keep the rest of the page from being bound.
                engine::LogError(fmt::format("[<color=red>{}</color>] <{}> is not find!", field.name, field.refType));
                continue;
            }
            BindButton(*button, owner, handler, scrollView, monitor);
        } else if (field.kind == engine::PropKind::ObjectRefList) {
            // Unlike a single reference, an empty entry in a list is skipped without a log line.
            for (const auto& ref : refs)
                if (auto button = engine::RefCast<Button>(ref)) BindButton(*button, owner, handler, scrollView, monitor);
        }
    }
}

float Extent(engine::Transform& transform, bool horizontal) {
    auto* rect = engine::ui::AsRectTransform(&transform);
    // An object without a rectangle has no extent, so it adds nothing to a sum and counts as size
    // 0 when children are arranged.
    if (!rect) return 0;
    const engine::Rect r = rect->rect();
    return horizontal ? r.width : r.height;
}

// Reads the whole position, changes one axis and writes it back, so the other axis stays as it
// was. Objects with a rectangle are moved by anchored position, others by local position.
void SetAxis(engine::Transform& transform, bool horizontal, float value) {
    if (auto* rect = engine::ui::AsRectTransform(&transform)) {
        engine::Vector2 p = rect->anchoredPosition();
        (horizontal ? p.x : p.y) = value;
        rect->SetAnchoredPosition(p);
        return;
    }
    engine::Vector3 p = transform.localPosition();
    (horizontal ? p.x : p.y) = value;
    transform.SetLocalPosition(p);
}

// The sum of the live direct children's sizes along one axis, a text child counting its text.
float ChildrenExtent(engine::Transform& transform, bool horizontal) {
    // The plain sum of sizes, with no spacing between children; callers add spacing and margins
    // through their extra amount.
    float sum = 0;
    for (const auto& child : transform.children()) {
        if (!child || !child->IsAlive()) continue;
        if (auto text = child->GetComponent<engine::ui::Text>())
            sum += horizontal ? text->preferredWidth() : text->preferredHeight();
        else
            sum += Extent(child->transform(), horizontal);
    }
    return sum;
}

// Children of 40 and 60 with an extra of 10 give a size of 110 on the chosen axis. The method
// argument is only there to name the public function in the warning.
void SetSizeByChild(engine::Transform& transform, float extra, bool horizontal, const char* method) {
    auto* rect = engine::ui::AsRectTransform(&transform);
    if (!rect) {
        engine::LogWarning(fmt::format("[MethodExtend.{}] \"{}\" has no rectangle", method, transform.gameObject().name()));
        return;
    }
    const float size = ChildrenExtent(transform, horizontal) + extra;
    rect->SetSizeWithCurrentAnchors(
        horizontal ? engine::ui::RectTransform::Axis::Horizontal : engine::ui::RectTransform::Axis::Vertical, size);
}

// The getter and setter hold a bare pointer, so they may run only while the group lives; the group
// is handed to the tween as its owner for that reason. Setting it as the target also lets the fade
// be found by target.
engine::Tween FadeAlpha(const engine::Ref<engine::ui::CanvasGroup>& group, float alpha, float seconds) {
    engine::ui::CanvasGroup* g = group.get();
    return engine::To(
               group, [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, alpha, seconds)
        .SetTarget(group);
}

}  // namespace

// Buttons and widgets -----------------------------------------------------------------------------

void BindUIClick(const engine::Component& pageView, engine::OwnerToken owner, PointerDelegate handler, bool monitor) {
    BindPage(pageView, owner, handler, nullptr, monitor);
}

void BindUIClick(const engine::Component& pageView, engine::OwnerToken owner, PointerDelegate handler,
                 engine::ui::ScrollRect& scrollView, bool monitor) {
    BindPage(pageView, owner, handler, &scrollView, monitor);
}

// Installs a press and a release handler on the object's listener. Both check the object and its
// button when the event comes, not now, so a button that is switched off later stops reacting
// without being unmonitored.
void MonitorButtonFX(engine::GameObject& go, float threshold) {
    PointerEventListener& listener = PointerEventListener::Get(go);
    const engine::Ref<engine::GameObject> target(go);
    const float pressed = kPressedScale + threshold;
    listener.SetOnDown(go, [target, pressed](engine::ui::PointerEventData&) {
        if (!target || !TakesFeedback(*target)) return;
        engine::Transform& t = target->transform();
        engine::DOScale(t, SignedScale(t.localScale(), pressed), kPressSeconds);
    });
    listener.SetOnUp(go, [target](engine::ui::PointerEventData&) {
        if (!target || !TakesFeedback(*target)) return;
        engine::Transform& t = target->transform();
        // A tap can be shorter than the 0.08 s of the press, so tweens aimed at this transform are
        // ended before the release begins; two tweens would otherwise drive the same scale. This
        // covers every tween with this target, not just the press.
        if (auto* tweens = engine::TweenManager::Current())
            tweens->KillByTarget(engine::Ref<engine::Object>(&t), true);
        // The release goes to 1 on each axis, with the sign kept, and not to a scale remembered
        // from before the press. The effect therefore suits widgets that rest at 1 or -1.
        engine::DOScale(t, SignedScale(t.localScale(), 1.f), kReleaseSeconds);
    });
}

void MonitorButtonFX(engine::Transform& transform, float threshold) { MonitorButtonFX(transform.gameObject(), threshold); }
void MonitorButtonFX(engine::ui::Button& button, float threshold) { MonitorButtonFX(button.gameObject(), threshold); }

// Clears the press and release handlers and leaves the click handler from BindUIClick alone. An
// object without a listener is left as it is, and none is added.
void UnMonitorButton(engine::GameObject& go) {
    auto listener = go.GetComponent<PointerEventListener>();
    if (!listener) return;
    listener->ClearOnDown();
    listener->ClearOnUp();
}
void UnMonitorButton(engine::Transform& transform) { UnMonitorButton(transform.gameObject()); }
void UnMonitorButton(engine::ui::Button& button) { UnMonitorButton(button.gameObject()); }

void AddListener(const engine::Ref<Button>& button, engine::OwnerToken owner, std::function<void()> action) {
    if (!button) {
        engine::LogError("[MethodExtend.AddListener] Button object is null!");
        return;
    }
    button->onClick.AddListener(std::move(owner), std::move(action));
}

void AddListener(const engine::Ref<engine::GameObject>& go, engine::OwnerToken owner, std::function<void()> action) {
    // A null object and an object without a button both become an empty reference, so the button
    // overload logs the error for either case.
    AddListener(go ? go->GetComponent<Button>() : engine::Ref<Button>(), std::move(owner), std::move(action));
}

void RemoveAllListeners(const engine::Ref<Button>& button) {
    if (!button) {
        engine::LogError("[MethodExtend.RemoveAllListeners] Button object is null!");
        return;
    }
    // This empties the button's own onClick. Handlers from BindUIClick are set on the
    // PointerEventListener instead.
    button->onClick.RemoveAllListeners();
}

// Besides the button's state, this tints a child named "Image": opaque white when on,
// half-transparent grey when off. A colour the image had before is overwritten either way; without
// such a child only the state changes.
void SetInteractable(Button& button, bool interactable) {
    button.SetInteractable(interactable);
    engine::Transform* child = button.transform().Find("Image");
    if (!child) return;
    if (auto image = child->gameObject().GetComponent<engine::ui::Image>())
        image->SetColor(interactable ? engine::Color{1, 1, 1, 1} : engine::Color{0.7f, 0.7f, 0.7f, 0.5f});
}

void SetNativeSize(Button& button) {
    engine::ui::Image* image = button.gameObject().GetComponent<engine::ui::Image>().get();
    // An image on the button's own object comes first; the button's assigned image is the
    // fallback.
    if (!image) image = button.image();
    auto* rect = engine::ui::AsRectTransform(&button.transform());
    if (!image || !rect) return;
    const engine::Ref<engine::ui::RectTransform> owner(rect);
    // The size runs to its goal over 0.3 s, so code that reads the rectangle right after the call
    // still sees the old size.
    engine::To(
        owner, [rect] { return rect->sizeDelta(); }, [rect](engine::Vector2 v) { rect->SetSizeDelta(v); },
        image->nativeSize(), 0.3f)
        .SetTarget(owner);
}

engine::ui::RectTransform* RectOf(engine::Transform& transform) { return engine::ui::AsRectTransform(&transform); }
engine::ui::RectTransform* RectOf(engine::GameObject& go) { return RectOf(go.transform()); }

engine::Vector2 TransformToCanvasLocalPosition(engine::Transform& transform, engine::ui::Canvas& canvas) {
    // Goes from world to screen and from there into the canvas rectangle, so the two objects need
    // not share a parent.
    const engine::Vector2 screen = engine::ui::WorldToScreenPoint(transform.position());
    // Starts at (0, 0), which is also the answer if the conversion leaves it untouched.
    engine::Vector2 local{0, 0};
    engine::ui::ScreenPointToLocalPointInRectangle(canvas.rectTransform(), screen, local);
    return local;
}

// Measures the height of a single line by swapping one space into the widget, then swaps the real
// text back before measuring that. The second swap must stay ahead of the last measurement, or the
// space would be compared with itself and the widget would lose its text.
bool IsMultipleLine(engine::ui::Text& text) {
    // One space is one line: the layout gives an empty text no line at all. Swapping (rather than
    // assigning) keeps g++ 12's restrict checker quiet in the sanitizer build.
    std::string kept(" ");
    kept.swap(text.text);
    const float oneLine = text.preferredHeight();
    kept.swap(text.text);
    return text.preferredHeight() > oneLine;
}

void SetFontsize(engine::ui::Text& text, float maxWidth, float stepWidth, int sizeStep) {
    const float width = text.preferredWidth();
    // A text that already fits keeps its size; this function never enlarges a text to fill the
    // width.
    if (width <= maxWidth) return;
    // Written as a negated comparison so that NaN is refused along with zero and negative steps,
    // before the division below.
    if (!(stepWidth > 0)) {
        engine::LogError("[MethodExtend.SetFontsize] the width per step must be above 0");
        return;
    }
    // Each started step of excess width costs one size step. With a width of 250, a limit of 200
    // and 20 per step, 50 / 20 + 1 = 3.5 is cut to 3, so a size of 36 with a size step of 2
    // becomes 30. The text is not measured again afterwards.
    const int steps = static_cast<int>((width - maxWidth) / stepWidth + 1);
    int size = text.fontSize - sizeStep * steps;
    if (size < 25) size = 24;
    text.fontSize = size;
}

void SetHeightByChild(engine::Transform& transform, float extra) { SetSizeByChild(transform, extra, false, "SetHeightByChild"); }
void SetHeightByChild(engine::GameObject& go, float extra) { SetHeightByChild(go.transform(), extra); }
void SetWidthByChild(engine::Transform& transform, float extra) { SetSizeByChild(transform, extra, true, "SetWidthByChild"); }
void SetWidthByChild(engine::GameObject& go, float extra) { SetWidthByChild(go.transform(), extra); }

// Scales the size by the canvas width relative to 1080: on a canvas 1620 wide, 200 becomes 300.
// The factor is applied to the current size, so a second call scales again; call it once per
// rectangle. Without a GlobalMgr the size stays.
void ResetSizeDelta(engine::ui::RectTransform& rect) {
    GlobalMgr* global = GlobalMgr::Instance();
    if (!global) return;
    rect.SetSizeDelta(rect.sizeDelta() * (global->canvasWidth / 1080.f));
}

// Spreads the children evenly around the parent's centre, with equal gaps between them and at both
// ends. Positions are offsets from that centre, so the children should be anchored and pivoted
// there. An extent of 0 means the parent's own size.
void ArrangeChildren(engine::Transform* transform, float extent, bool horizontal) {
    if (!transform) {
        engine::LogError("transform == null！排列子节点失败！");
        return;
    }
    std::vector<engine::Transform*> children;
    for (const auto& child : transform->children())
        if (child && child->IsAlive()) children.push_back(&child->transform());
    const int n = static_cast<int>(children.size());
    if (n == 0) return;
    const float e = extent == 0 ? Extent(*transform, horizontal) : extent;
    // The first child's size stands for all of them, so children of different sizes get uneven
    // gaps.
    const float c = Extent(*children.front(), horizontal);
    // For an extent of 400 and three children of 100, the gap is (400 - 300) / 4 = 25. If the
    // children do not fit, the gap turns negative and they overlap evenly.
    const float gap = (e - c * n) / (n + 1);
    for (int i = 0; i < n / 2; ++i) {
        // Children are placed in mirrored pairs from the outside in. In the example above, d is
        // 200 - (25 + 50) = 125, so the first child goes to -125 and the last to 125. Vertically
        // the signs swap, which puts the first child at the top.
        const float d = e / 2 - (gap * (i + 1) + c * (i + 0.5f));
        SetAxis(*children[i], horizontal, horizontal ? -d : d);
        SetAxis(*children[n - 1 - i], horizontal, horizontal ? d : -d);
    }
    // An odd count leaves one child without a partner, and it sits at the centre.
    if (n % 2 == 1) SetAxis(*children[n / 2], horizontal, 0);
}

void ArrangeChildren(engine::GameObject* go, float extent, bool horizontal) {
    if (!go) {
        engine::LogError("gameObject == null！排列子节点失败！");
        return;
    }
    ArrangeChildren(&go->transform(), extent, horizontal);
}

void ArrangeChildren(engine::Transform* transform, int columns, float spacingX, float spacingY) {
    if (!transform) {
        engine::LogError("transform == null！排列子节点失败！");
        return;
    }
    if (columns <= 0) {
        engine::LogError("[MethodExtend.ArrangeChildren] the column count must be above 0");
        return;
    }
    // One column, or at least as many children as columns, is handed to the even spread above,
    // where the two spacings play no part. Only a row with fewer children than columns is laid out
    // below, from the left.
    if (columns == 1) {
        ArrangeChildren(transform, 0.f, false);
        return;
    }
    std::vector<engine::ui::RectTransform*> cells;
    for (const auto& child : transform->children())
        if (child && child->IsAlive()) cells.push_back(engine::ui::AsRectTransform(&child->transform()));
    if (static_cast<int>(cells.size()) >= columns) {
        ArrangeChildren(transform, 0.f, true);
        return;
    }
    // The first child gives the cell size, so it must have a rectangle. Later children without one
    // are skipped but still take up their slot.
    if (cells.empty() || !cells.front()) return;
    const engine::Vector2 cell = cells.front()->rect().size();
    const float width = Extent(*transform, true);
    // Without a given spacing the gap is worked out for the full column count: width 500, 4
    // columns and cells of 100 give 100 / 5 = 20, so three children start at 20, 140 and 260, and
    // the fourth slot stays free.
    const float gap = spacingX != 0 ? spacingX : (width - cell.x * columns) / (columns + 1);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        engine::ui::RectTransform* rect = cells[i];
        if (!rect) continue;
        // Anchors and pivot go to the top left corner first, because the size and position set
        // next are measured against them; y is negative since it points down from the top.
        rect->SetAnchors({0, 1}, {0, 1});
        rect->SetPivot({0, 1});
        rect->SetSizeDelta(cell);
        rect->SetAnchoredPosition({gap + static_cast<float>(i) * (cell.x + gap), -spacingY});
    }
}

// Puts the object into the pose at the start of the clip and holds it there. The sample applies
// time 0 at once, so it has to come before the player is switched off. The player is left disabled
// and must be enabled before it can run again.
void ResetState(engine::ClipPlayer& animation, std::string_view clipName) {
    animation.Play(clipName);
    animation.SetTime(clipName, 0);
    animation.Sample(clipName, 0);
    animation.SetEnabled(false);
}

std::vector<std::string> GetAllClip(engine::ClipPlayer& animation) { return animation.clipNames(); }

// Canvas-group fades ----------------------------------------------------------------------------

void Show(const engine::Ref<engine::ui::CanvasGroup>& group, float seconds) {
    if (!group) return;
    // The object is activated before the fade begins, as Hide leaves it inactive. Clicks are held
    // off until the group is fully visible.
    group->gameObject().SetActive(true);
    group->alpha = 0;
    group->blocksRaycasts = false;
    engine::ui::CanvasGroup* g = group.get();
    FadeAlpha(group, 1, seconds).OnComplete([g] { g->blocksRaycasts = true; });
}

void Hide(const engine::Ref<engine::ui::CanvasGroup>& group, float seconds) {
    if (!group) return;
    // The fade starts from full opacity, even if the group was partly transparent before the call.
    group->alpha = 1;
    group->blocksRaycasts = false;
    engine::ui::CanvasGroup* g = group.get();
    FadeAlpha(group, 0, seconds).OnComplete([g] {
        // Raycasts are switched back on just before the object goes inactive, so code that
        // activates it again without Show finds it taking clicks.
        g->blocksRaycasts = true;
        g->gameObject().SetActive(false);
    });
}

// Starts from the current alpha and leaves the object active. Raycasts come back on at the end
// whatever the goal, so a group faded to 0 still blocks clicks.
void Fade(const engine::Ref<engine::ui::CanvasGroup>& group, float alpha, float seconds) {
    if (!group) return;
    group->blocksRaycasts = false;
    engine::ui::CanvasGroup* g = group.get();
    FadeAlpha(group, alpha, seconds).OnComplete([g] { g->blocksRaycasts = true; });
}

// Materials -------------------------------------------------------------------------------------

void SetMaterialRenderingMode(engine::Material& material, RenderingMode mode) {
    engine::SetupMaterialWithBlendMode(material, static_cast<int>(mode));
}

engine::Tween DOEmissionColor(const std::shared_ptr<engine::Material>& material, const engine::Color& colour,
                              float seconds) {
    if (!material) return {};
    // Only a bare pointer goes into the tween, so the tween does not keep the material alive; the
    // caller's shared pointer has to.
    engine::Material* m = material.get();
    return engine::To(
               *m, [m] { return m->GetColor("_Emission"); }, [m](engine::Color c) { m->SetColor("_Emission", c); },
               colour, seconds)
        .SetTarget(engine::Ref<engine::Object>(m));
}

// Only the alpha is animated, but each step writes it together with white, so a tint held in
// "_Color" is replaced from the first step on.
engine::Tween DOColorAlpha(const std::shared_ptr<engine::Material>& material, float alpha, float seconds) {
    if (!material) return {};
    engine::Material* m = material.get();
    return engine::To(
               *m, [m] { return m->GetColor("_Color").a; },
               [m](float a) { m->SetColor("_Color", engine::Color{1, 1, 1, a}); }, alpha, seconds)
        .SetTarget(engine::Ref<engine::Object>(m));
}

}  // namespace game::MethodExtend
