/*
 * Turns the polled mouse state into handler calls once per Update, for the first active system in
 * its world's list. Process refreshes pointer_, ray casts, and then runs the press, release, hover
 * and drag steps. These steps pass data to each other through pointer_, such as the pressed
 * object, the drag object and the hovered list, so their order matters. Selection is kept apart
 * from the pointer, with a flag that refuses changes made from inside its own handlers.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Properties.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/loop/Time.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Raycast.h"

namespace engine::ui {

namespace {
// Per world.
struct EnabledSystems {
    // In the order of enabling: OnEnable appends, and the first active entry is the current
    // system.
    std::vector<Ref<EventSystem>> systems;
};

std::vector<Ref<EventSystem>>& Systems(World& world) { return world.State<EnabledSystems>().systems; }

// The object and its parents up to (not including) `stop`, captured before any handler runs.
std::vector<Ref<GameObject>> ChainUpTo(const Ref<GameObject>& from, const GameObject* stop) {
    // Runs child first. A null `stop` takes the chain to the root; a button in a panel, stopped at
    // the panel's parent, gives button, then panel.
    std::vector<Ref<GameObject>> chain;
    if (!from) return chain;
    for (Transform* t = &from->transform(); t && &t->gameObject() != stop; t = t->parent())
        chain.emplace_back(&t->gameObject());
    return chain;
}

// The deepest object that is `a` or above it and also `b` or above it. An object counts as its own
// ancestor, so moving from a panel to its child gives the panel, which is then not exited. Null
// when either is missing or they share no root.
const GameObject* CommonRoot(const Ref<GameObject>& a, const Ref<GameObject>& b) {
    if (!a || !b) return nullptr;
    for (const Transform* ta = &a->transform(); ta; ta = ta->parent())
        for (const Transform* tb = &b->transform(); tb; tb = tb->parent())
            if (ta == tb) return &ta->gameObject();
    return nullptr;
}
}  // namespace

EventSystem* EventSystem::CurrentOf(World& world) {
    auto& systems = Systems(world);
    // Entries whose system was destroyed go first, because the loop below dereferences each one.
    std::erase_if(systems, [](const Ref<EventSystem>& s) { return !s; });
    for (auto& s : systems)
        if (s->isActiveAndEnabled()) return s.get();
    return nullptr;
}

EventSystem* EventSystem::current() {
    World* world = World::Current();
    return world ? CurrentOf(*world) : nullptr;
}

void EventSystem::OnEnable() { Systems(gameObject().world()).emplace_back(this); }

void EventSystem::OnDisable() {
    Ref<EventSystem> self(this);
    std::erase_if(Systems(gameObject().world()), [&](const Ref<EventSystem>& s) { return !s || s == self; });
    // A press or drag in progress is dropped with the system that tracked it.
    pointer_ = PointerEventData{};
    // The next processed frame then reports no movement instead of a jump from the reset position.
    havePosition_ = false;
}

void EventSystem::Update() {
    // With several systems enabled, only the current one processes, so input is not delivered
    // twice.
    if (CurrentOf(gameObject().world()) == this) Process();
}

std::vector<RaycastResult> EventSystem::RaycastAll(const Vector2& screenPoint) const {
    return ui::RaycastAll(gameObject().world(), screenPoint);
}

bool EventSystem::IsPointerOverGameObject() const {
    const Vector3 p = Input::mousePosition();
    return !RaycastAll({p.x, p.y}).empty();
}

void EventSystem::SetSelectedGameObject(const Ref<GameObject>& go) {
    if (selecting_) {
        LogError("[EventSystem.SetSelectedGameObject] selection changed again from inside a select handler; refused");
        return;
    }
    const Ref<GameObject> old = currentSelectedGameObject();
    if (old == go && static_cast<bool>(old) == static_cast<bool>(go)) return;
    // Nothing live on either side means no handler to tell; a leftover reference to a destroyed
    // object is just cleared.
    if (!old && !go) {
        selected_ = {};
        return;
    }
    selecting_ = true;
    BaseEventData data;
    ExecuteEvents::Execute(old, data, &IDeselectHandler::OnDeselect);
    // Stored between the two events: deselect handlers still see the old selection, select
    // handlers already see the new one.
    selected_ = go;
    data.selectedObject = go;
    ExecuteEvents::Execute(go, data, &ISelectHandler::OnSelect);
    selecting_ = false;
}

void EventSystem::DeselectIfSelectionChanged(const Ref<GameObject>& over) {
    // Pressing a child of the selected object finds the same select handler and keeps the
    // selection. Pressing elsewhere clears it; selecting the new object is left to its own
    // handlers.
    const Ref<GameObject> selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(over);
    if (selectable != currentSelectedGameObject()) SetSelectedGameObject({});
}

void EventSystem::Process() {
    PointerEventData& d = pointer_;
    d.Reset();
    const Vector3 mouse = Input::mousePosition();
    const Vector2 position(mouse.x, mouse.y);
    // Must be computed before the position is overwritten: from (100, 50) to (104, 50) gives (4,
    // 0).
    d.delta = havePosition_ ? position - d.position : Vector2(0, 0);
    d.position = position;
    havePosition_ = true;
    d.scrollDelta = {0, Input::GetAxis("Mouse ScrollWheel") / Input::kAxisScale};
    d.button = InputButton::Left;

    // The ray cast brings the canvases up to date first.
    const std::vector<RaycastResult> hits = RaycastAll(position);
    d.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    const Ref<GameObject> over = d.pointerCurrentRaycast.gameObject;

    const bool pressed = Input::GetMouseButtonDown(0);
    const bool released = Input::GetMouseButtonUp(0);
    // Press comes before release, so when both fall in one frame the release finds the object just
    // pressed and can still click it.
    if (pressed) ProcessPress(over);
    if (released) {
        ProcessRelease(over);
    } else {
        HandlePointerExitAndEnter(over);
        ProcessDrag();
    }
    if (d.IsScrolling()) ExecuteEvents::ExecuteHierarchy(over, d, &IScrollHandler::OnScroll);
}

void EventSystem::ProcessPress(const Ref<GameObject>& over) {
    PointerEventData& d = pointer_;
    d.eligibleForClick = true;
    d.delta = {0, 0};
    d.dragging = false;
    d.useDragThreshold = true;
    d.pressPosition = d.position;
    d.pointerPressRaycast = d.pointerCurrentRaycast;

    // Done before PointerDown, so a selection made by a down handler stands.
    DeselectIfSelectionChanged(over);
    // Whoever takes the press also takes the click; failing one, the nearest click handler.
    Ref<GameObject> pressed = ExecuteEvents::ExecuteHierarchy(over, d, &IPointerDownHandler::OnPointerDown);
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);

    const double now = Time::unscaledTime();
    // Measured from press to press on the same object: presses at 1.0, 1.2 and 1.4 seconds count
    // 1, 2, 3. A press that a drag took over leaves lastPress_ null, so the count starts again.
    if (pressed && pressed == lastPress_ && now - d.clickTime < kDoubleClickSeconds)
        ++d.clickCount;
    else
        d.clickCount = 1;
    d.clickTime = now;

    d.pointerPress = pressed;
    d.rawPointerPress = over;
    // Searched for separately from the press: a button inside a scroll view can be the pressed
    // object while the scroll view is the one to drag.
    d.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
    if (d.pointerDrag)
        ExecuteEvents::Execute(d.pointerDrag, d, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
}

void EventSystem::ProcessRelease(const Ref<GameObject>& over) {
    PointerEventData& d = pointer_;
    // Goes to the object that was pressed, wherever the pointer is now.
    ExecuteEvents::Execute(d.pointerPress, d, &IPointerUpHandler::OnPointerUp);
    // The search goes upwards, so a release over a button's label still resolves to the button and
    // clicks it.
    const Ref<GameObject> clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    if (d.pointerPress && d.pointerPress == clickHandler && d.eligibleForClick)
        ExecuteEvents::Execute(d.pointerPress, d, &IPointerClickHandler::OnPointerClick);
    else if (d.pointerDrag && d.dragging)
        ExecuteEvents::ExecuteHierarchy(over, d, &IDropHandler::OnDrop);

    d.eligibleForClick = false;
    // Kept before the press is cleared, for the next press to compare with when counting clicks.
    lastPress_ = d.pointerPress;
    d.pointerPress = {};
    d.rawPointerPress = {};
    // Sent while dragging and pointerDrag are still set, so the handler can read them; they are
    // cleared right after.
    if (d.pointerDrag && d.dragging) ExecuteEvents::Execute(d.pointerDrag, d, &IEndDragHandler::OnEndDrag);
    d.dragging = false;
    d.pointerDrag = {};

    // What the pointer ends over may have changed while the press held it.
    if (over != d.pointerEnter) {
        // The null call exits everything hovered and clears pointerEnter, so the second call
        // enters the whole new chain, shared parents included.
        HandlePointerExitAndEnter({});
        HandlePointerExitAndEnter(over);
    }
}

void EventSystem::ProcessDrag() {
    PointerEventData& d = pointer_;
    if (!d.IsPointerMoving() || !d.pointerDrag) return;
    if (!d.dragging) {
        const Vector2 moved = d.pressPosition - d.position;
        const float threshold = static_cast<float>(pixelDragThreshold);
        // Compares squares to avoid a root: with a threshold of 10, a move of (6, 8) gives 100 >=
        // 100 and starts the drag.
        if (!d.useDragThreshold || glm::dot(moved, moved) >= threshold * threshold) {
            ExecuteEvents::Execute(d.pointerDrag, d, &IBeginDragHandler::OnBeginDrag);
            d.dragging = true;
        }
    }
    if (!d.dragging) return;
    // The drag takes the gesture over: what was pressed is released without a click.
    if (d.pointerPress != d.pointerDrag) {
        ExecuteEvents::Execute(d.pointerPress, d, &IPointerUpHandler::OnPointerUp);
        d.eligibleForClick = false;
        // With no pressed object left, the later release sends neither a second PointerUp nor a
        // click.
        d.pointerPress = {};
        d.rawPointerPress = {};
    }
    ExecuteEvents::Execute(d.pointerDrag, d, &IDragHandler::OnDrag);
}

void EventSystem::HandlePointerExitAndEnter(const Ref<GameObject>& newEnter) {
    PointerEventData& d = pointer_;
    if (!newEnter || !d.pointerEnter) {
        // Moved to a local list so that exit handlers cannot change it under the loop. This also
        // covers a pointerEnter that was destroyed while its parents were still hovered.
        const std::vector<Ref<GameObject>> hovered = std::move(d.hovered);
        d.hovered.clear();
        for (auto& h : hovered) ExecuteEvents::Execute(h, d, &IPointerExitHandler::OnPointerExit);
        if (!newEnter) {
            d.pointerEnter = {};
            return;
        }
    }
    if (d.pointerEnter == newEnter && d.pointerEnter) return;

    // Objects from the common root upwards stay entered: moving between two buttons of one panel
    // exits the first and enters the second, and the panel hears nothing.
    const GameObject* common = CommonRoot(d.pointerEnter, newEnter);
    const auto leaving = ChainUpTo(d.pointerEnter, common);
    const auto entering = ChainUpTo(newEnter, common);
    for (auto& go : leaving) {
        ExecuteEvents::Execute(go, d, &IPointerExitHandler::OnPointerExit);
        std::erase_if(d.hovered, [&](const Ref<GameObject>& h) { return h == go; });
    }
    d.pointerEnter = newEnter;
    for (auto& go : entering) {
        // An earlier handler may have destroyed this object; hovered should not take in a dead
        // reference.
        if (!go) continue;
        ExecuteEvents::Execute(go, d, &IPointerEnterHandler::OnPointerEnter);
        d.hovered.push_back(go);
    }
}

void EventSystem::Describe(Properties<EventSystem>& p) { p.Int("pixelDragThreshold", &EventSystem::pixelDragThreshold); }

}  // namespace engine::ui
