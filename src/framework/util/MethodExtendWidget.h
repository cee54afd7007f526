#pragma once
// The widget helpers of `MethodExtend`: one click handler bound to every button of a page view
// (the page mediators dispatch on the pressed object), the press feedback every button of the
// game shows, listener and interactable helpers, canvas-group fades, text and size helpers,
// child arrangement, legacy clip posing and the material tweens of the carving pages.
//
// Delegates and tweens made here are tied to owners like every stored callback: a click handler
// is given its owner, press feedback and fades belong to the widget they act on.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/OwnedSlot.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventHandlers.h"
#include "framework/util/MethodExtendValue.h"

namespace engine {
class ClipPlayer;
class Material;
class Registry;
}  // namespace engine

namespace engine::ui {
class Button;
class Canvas;
class CanvasGroup;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace engine::ui

namespace game {

// What a pointer delegate gets: the event of the widget it sits on.
using PointerDelegate = std::function<void(engine::ui::PointerEventData&)>;

// The pointer-event listener of a widget, attached on demand: one delegate each for click,
// pointer down and pointer up. Setting a delegate replaces the one before; a delegate whose
// owner has died is dropped without a call.
class PointerEventListener : public engine::Component,
                             public engine::ui::IPointerClickHandler,
                             public engine::ui::IPointerDownHandler,
                             public engine::ui::IPointerUpHandler {
public:
    static constexpr std::string_view kTypeName = "PointerEventListener";

    // The object's listener, added when it has none.
    static PointerEventListener& Get(engine::GameObject& go);

    void SetOnClick(engine::OwnerToken owner, PointerDelegate fn) { onClick_ = {std::move(owner), std::move(fn)}; }
    void SetOnDown(engine::OwnerToken owner, PointerDelegate fn) { onDown_ = {std::move(owner), std::move(fn)}; }
    void SetOnUp(engine::OwnerToken owner, PointerDelegate fn) { onUp_ = {std::move(owner), std::move(fn)}; }
    void ClearOnDown() { onDown_ = {}; }
    void ClearOnUp() { onUp_ = {}; }
    bool hasOnClick() const { return onClick_.live(); }
    bool hasOnDown() const { return onDown_.live(); }
    bool hasOnUp() const { return onUp_.live(); }

    void OnPointerClick(engine::ui::PointerEventData& eventData) override { onClick_.Invoke(eventData); }
    void OnPointerDown(engine::ui::PointerEventData& eventData) override { onDown_.Invoke(eventData); }
    void OnPointerUp(engine::ui::PointerEventData& eventData) override { onUp_.Invoke(eventData); }

    // One delegate; a call runs a copy, so the delegate may replace itself.
    using Delegate = engine::OwnedSlot<void(engine::ui::PointerEventData&)>;

private:
    Delegate onClick_, onDown_, onUp_;
};

// The drag half of the listener lives on a component of its own, added only where drags are
// forwarded: an object that handles drags takes them from the scroll view around it.
class PointerDragListener : public engine::Component,
                            public engine::ui::IBeginDragHandler,
                            public engine::ui::IDragHandler,
                            public engine::ui::IEndDragHandler {
public:
    static constexpr std::string_view kTypeName = "PointerDragListener";

    static PointerDragListener& Get(engine::GameObject& go);

    void SetOnBeginDrag(engine::OwnerToken owner, PointerDelegate fn) { onBeginDrag_ = {std::move(owner), std::move(fn)}; }
    void SetOnDrag(engine::OwnerToken owner, PointerDelegate fn) { onDrag_ = {std::move(owner), std::move(fn)}; }
    void SetOnEndDrag(engine::OwnerToken owner, PointerDelegate fn) { onEndDrag_ = {std::move(owner), std::move(fn)}; }

    void OnBeginDrag(engine::ui::PointerEventData& eventData) override { onBeginDrag_.Invoke(eventData); }
    void OnDrag(engine::ui::PointerEventData& eventData) override { onDrag_.Invoke(eventData); }
    void OnEndDrag(engine::ui::PointerEventData& eventData) override { onEndDrag_.Invoke(eventData); }

private:
    PointerEventListener::Delegate onBeginDrag_, onDrag_, onEndDrag_;
};

// PointerEventListener and PointerDragListener.
void RegisterMethodExtendWidgetTypes(engine::Registry& registry);

}  // namespace game

namespace game::MethodExtend {

// Buttons and widgets -----------------------------------------------------------------------------

// Every button field and every list-of-buttons field that the page view's own class lists in its
// property table gets `handler` as its click delegate (replacing an earlier one, so binding a
// page twice leaves one binding per button) and, with `monitor`, press feedback with threshold 0.
// An empty button field logs "[<color=red>field</color>] <Button> is not find!" and the others
// are still bound; an empty list is skipped quietly.
void BindUIClick(const engine::Component& pageView, engine::OwnerToken owner, PointerDelegate handler,
                 bool monitor = true);
// The same, also forwarding each button's begin-drag, drag and end-drag to the scroll view, so
// that a list of buttons still scrolls.
void BindUIClick(const engine::Component& pageView, engine::OwnerToken owner, PointerDelegate handler,
                 engine::ui::ScrollRect& scrollView, bool monitor = false);

// The object's begin-drag, drag and end-drag go to the scroll view, so a list of its items still
// scrolls (the forwarding ends with the scroll view).
void ForwardDrags(engine::GameObject& go, engine::ui::ScrollRect& scrollView);

// Press feedback: on pointer down the object shrinks to 0.9 + threshold in 0.08 s, on pointer up
// it goes back to 1 in 0.1 s (the shrink completed first); each axis keeps the sign of its scale,
// so a mirrored widget stays mirrored. An object whose button is not interactable, or switched
// off, gets no feedback. Both delegates replace earlier ones.
void MonitorButtonFX(engine::GameObject& go, float threshold = 0);
void MonitorButtonFX(engine::Transform& transform, float threshold = 0);
void MonitorButtonFX(engine::ui::Button& button, float threshold = 0);
void UnMonitorButton(engine::GameObject& go);
void UnMonitorButton(engine::Transform& transform);
void UnMonitorButton(engine::ui::Button& button);

// Adds `action` to the button's click event; a missing button (or an object without one) logs
// "Button object is null!" and adds nothing.
void AddListener(const engine::Ref<engine::ui::Button>& button, engine::OwnerToken owner, std::function<void()> action);
void AddListener(const engine::Ref<engine::GameObject>& go, engine::OwnerToken owner, std::function<void()> action);
void RemoveAllListeners(const engine::Ref<engine::ui::Button>& button);

// The button's interactable flag; a child "Image" shows white when interactable and
// (0.7, 0.7, 0.7, 0.5) when not.
void SetInteractable(engine::ui::Button& button, bool interactable);
// Tweens the button's size to its image's native size over 0.3 s.
void SetNativeSize(engine::ui::Button& button);

// The component T on the descendant at `path` ("A/B"; "" is the source itself); none when the
// path names nothing or the object lacks T. A missing source logs "Source object is null!" /
// "Source transform is null!".
template <class T>
engine::Ref<T> FindComponent(const engine::Ref<engine::GameObject>& source, std::string_view path) {
    if (!source) {
        engine::LogError("[MethodExtend.FindComponent] Source object is null!");
        return {};
    }
    engine::Transform* at = path.empty() ? &source->transform() : source->transform().Find(path);
    return at ? at->gameObject().GetComponent<T>() : engine::Ref<T>();
}
template <class T>
engine::Ref<T> FindComponent(const engine::Ref<engine::Transform>& source, std::string_view path) {
    if (!source) {
        engine::LogError("[MethodExtend.FindComponent] Source transform is null!");
        return {};
    }
    engine::Transform* at = path.empty() ? source.get() : source->Find(path);
    return at ? at->gameObject().GetComponent<T>() : engine::Ref<T>();
}

// The object's rectangle transform, or null for an object that is not laid out as UI.
engine::ui::RectTransform* RectOf(engine::Transform& transform);
engine::ui::RectTransform* RectOf(engine::GameObject& go);

// The transform's world position as a local point of the canvas's rectangle.
engine::Vector2 TransformToCanvasLocalPosition(engine::Transform& transform, engine::ui::Canvas& canvas);

// Whether the text takes more than one line in its rectangle (its text is put back).
bool IsMultipleLine(engine::ui::Text& text);
// A text wider than maxWidth loses sizeStep points for every stepWidth of excess (a started step
// counts), never going below 24; a text that fits keeps its size.
void SetFontsize(engine::ui::Text& text, float maxWidth, float stepWidth, int sizeStep);

// Height (width) = the sum of the direct children's heights (widths) + extra; a child with a
// text counts the text's preferred size. The other dimension is kept.
void SetHeightByChild(engine::Transform& transform, float extra = 0);
void SetHeightByChild(engine::GameObject& go, float extra = 0);
void SetWidthByChild(engine::Transform& transform, float extra = 0);
void SetWidthByChild(engine::GameObject& go, float extra = 0);
// Scales width and height by GlobalMgr.canvasWidth / 1080.
void ResetSizeDelta(engine::ui::RectTransform& rect);

// Spaces the children evenly along one axis within `extent` (0: the object's own width or
// height), equal gaps outside and between, symmetric about the centre. A missing transform logs
// "transform == null！排列子节点失败！" (the object form "gameObject == null！排列子节点失败！").
void ArrangeChildren(engine::Transform* transform, float extent = 0, bool horizontal = true);
void ArrangeChildren(engine::GameObject* go, float extent = 0, bool horizontal = true);
// Grid form: one column is a vertical line, at least `columns` children one horizontal line;
// fewer children than columns sit in a row of cells of the first child's size from the top-left
// corner, `spacingX` apart (or evenly spread when 0). The spacings have no defaults here so
// that a call with an integer extent cannot land in this form by mistake.
void ArrangeChildren(engine::Transform* transform, int columns, float spacingX, float spacingY);

// Shows the clip's first frame and holds it there.
void ResetState(engine::ClipPlayer& animation, std::string_view clipName);
std::vector<std::string> GetAllClip(engine::ClipPlayer& animation);

// Canvas-group fades (a missing group does nothing) -----------------------------------------------

// Activates the object, alpha 0 and no touches, fades in; takes touches again when done.
void Show(const engine::Ref<engine::ui::CanvasGroup>& group, float seconds);
// Alpha 1 and no touches, fades out; takes touches again and deactivates the object when done.
void Hide(const engine::Ref<engine::ui::CanvasGroup>& group, float seconds);
// From the present alpha to `alpha` without touches; takes touches again when done.
void Fade(const engine::Ref<engine::ui::CanvasGroup>& group, float alpha, float seconds);

// Materials (each tween targets the material, so killing the material's tweens stops it) ----------

// The mode's blend factors, depth writing, keywords and render queue; a value outside the
// enumeration leaves the material unchanged.
void SetMaterialRenderingMode(engine::Material& material, RenderingMode mode);
engine::Tween DOEmissionColor(const std::shared_ptr<engine::Material>& material, const engine::Color& colour,
                              float seconds);
// Every step sets "_Color" to white with the current alpha.
engine::Tween DOColorAlpha(const std::shared_ptr<engine::Material>& material, float alpha, float seconds);

}  // namespace game::MethodExtend
