/*
 * Keeps a per-world list of enabled canvases and sizes each root canvas to cover the screen.
 * OnEnable adds a canvas to the list and OnDisable blanks its entry; BeginWalk and EndWalk bracket
 * every pass over the list so that entries don't shift under a visitor. A canvas is a root when no
 * ancestor carries an enabled canvas, and roots alone drive the canvas update from LateUpdate.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace engine::ui {

namespace {
// Per world.
struct EnabledCanvases {
    std::vector<Ref<Canvas>> canvases;
    int walks = 0;  // walks in progress (a visitor may start another)
};

EnabledCanvases& Enabled(World& world) { return world.State<EnabledCanvases>(); }

void DropDead(std::vector<Ref<Canvas>>& canvases) {
    std::erase_if(canvases, [](const Ref<Canvas>& c) { return !c; });
}

Canvas* EnabledCanvasOn(const GameObject& go) {
    for (const auto& c : go.components())
        if (auto* canvas = dynamic_cast<Canvas*>(c.get()); canvas && canvas->isActiveAndEnabled()) return canvas;
    return nullptr;
}
}  // namespace

// The search includes `go` itself and stops at the nearest enabled canvas, whereas rootCanvas goes
// on to the outermost.
Canvas* CanvasOf(const GameObject& go) {
    for (const Transform* t = &go.transform(); t; t = t->parent())
        if (Canvas* c = EnabledCanvasOn(t->gameObject())) return c;
    return nullptr;
}

void Canvas::Awake() { EnsureRectTransform(gameObject()); }

void Canvas::OnEnable() {
    Enabled(gameObject().world()).canvases.emplace_back(this);
    // Zero never equals a positive scale, so FitToScreen writes the whole layout instead of
    // returning early.
    appliedScale_ = 0;
    if (isRootCanvas()) FitToScreen();
}

void Canvas::OnDisable() {
    EnabledCanvases& list = Enabled(gameObject().world());
    const Ref<Canvas> self(this);
    // The entry is blanked, not erased, because a walk further up the stack may be going through
    // this vector. The blanks go at once if no walk is running, otherwise when a later outermost
    // walk begins.
    for (Ref<Canvas>& c : list.canvases)
        if (c == self) c.reset();
    if (list.walks == 0) DropDead(list.canvases);
}

const std::vector<Ref<Canvas>>& Canvas::BeginWalk(World& world) {
    EnabledCanvases& list = Enabled(world);
    // Only the outermost walk compacts: the first call sees 0, a nested one sees 1 and leaves the
    // list alone. Each call needs its EndWalk, or the count never returns to 0 and dead entries
    // pile up.
    if (list.walks++ == 0) DropDead(list.canvases);
    return list.canvases;
}

void Canvas::EndWalk(World& world) { --Enabled(world).walks; }

void Canvas::LateUpdate() {
    if (isRootCanvas()) CanvasUpdateRegistry::PerformUpdate(gameObject().world());
}

RectTransform& Canvas::rectTransform() const { return EnsureRectTransform(gameObject()); }

// Looks at ancestors only, so a disabled canvas can also answer true; FitRootCanvases therefore
// tests the enabled state as well.
bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (EnabledCanvasOn(t->gameObject())) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    // Each enabled canvas found higher up replaces the last, so the outermost wins; disabled ones
    // are passed over.
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (Canvas* c = EnabledCanvasOn(t->gameObject())) root = c;
    return root;
}

// A nested canvas takes its root's scale and its own scaleFactor is ignored. An enabled
// CanvasScaler on the root comes first, then the root's scaleFactor, and 1 if that is not
// positive.
float Canvas::effectiveScaleFactor() const {
    Canvas* root = const_cast<Canvas*>(this)->rootCanvas();
    if (auto scaler = root->gameObject().GetComponent<CanvasScaler>(); scaler && scaler->isActiveAndEnabled())
        return scaler->ComputeScaleFactor(Vector2(Screen::width(), Screen::height()));
    return root->scaleFactor > 0 ? root->scaleFactor : 1.f;
}

Rect Canvas::pixelRect() const {
    return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

void Canvas::FitToScreen() {
    RectTransform& rt = rectTransform();
    const float scale = effectiveScaleFactor();
    const Vector2 screen(Screen::width(), Screen::height());
    // At 1920x1080 and scale 2 the rect is 960x540 units, which the scale below brings back to the
    // full screen.
    const Vector2 size = screen / scale;
    const Vector3 centre(screen.x * 0.5f, screen.y * 0.5f, 0.f);
    if (scale == appliedScale_ && rt.sizeDelta() == size && rt.anchorMin() == Vector2(0, 0) &&
        rt.anchorMax() == Vector2(0, 0) && rt.pivot() == Vector2(0.5f, 0.5f) && glm::length(rt.position() - centre) < 1e-3f)
        return;
    appliedScale_ = scale;
    rt.SetAnchors({0, 0}, {0, 0});
    rt.SetPivot({0.5f, 0.5f});
    rt.SetSizeDelta(size);
    // The canvas ignores whatever its parents do: its world space is the screen.
    const Transform* parent = rt.parent();
    // Dividing by the parent's scale cancels it: under a parent scaled 0.5, a scale of 2 needs a
    // local scale of 4.
    const Vector3 parentScale = parent ? parent->lossyScale() : Vector3(1, 1, 1);
    rt.SetRotation(Quaternion(1, 0, 0, 0));
    rt.SetLocalScale(Vector3(scale / parentScale.x, scale / parentScale.y, scale / parentScale.z));
    rt.SetPosition(centre);
    rt.SyncPose();
}

std::vector<Ref<Canvas>> Canvas::ActiveCanvases() {
    std::vector<Ref<Canvas>> out;
    ForEachActiveCanvas([&](Canvas& c) { out.emplace_back(&c); });
    return out;
}

void Canvas::FitRootCanvases(World& world) {
    ForEachActiveCanvas(world, [](Canvas& c) {
        if (c.isActiveAndEnabled() && c.isRootCanvas()) c.FitToScreen();
    });
}

void Canvas::FitRootCanvases() {
    if (World* world = World::Current()) FitRootCanvases(*world);
}

void Canvas::ForceUpdateCanvases() { CanvasUpdateRegistry::PerformUpdate(); }

void Canvas::Describe(Properties<Canvas>& p) {
    p.Enum("renderMode", &Canvas::renderMode)
        .Ref("worldCamera", &Canvas::worldCamera)
        .Float("planeDistance", &Canvas::planeDistance)
        .Int("sortingOrder", &Canvas::sortingOrder)
        .Bool("overrideSorting", &Canvas::overrideSorting)
        .Bool("pixelPerfect", &Canvas::pixelPerfect)
        .Float("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit)
        .Float("scaleFactor", &Canvas::scaleFactor);
}

}  // namespace engine::ui
