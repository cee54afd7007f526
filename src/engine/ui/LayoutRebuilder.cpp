/*
 * Collects rectangles whose automatic layout is stale and lays their subtrees out again in
 * batches. MarkLayoutForRebuild climbs to the outermost of the consecutive layout groups above a
 * rectangle and stores that root in the world's pending list. RebuildPending takes the list, sorts
 * it by depth and runs Rebuild on the roots that are still alive and active. Layout callbacks may
 * destroy objects or mark more layouts, so the walks hold Refs and test them before use.
 */
#include "engine/ui/LayoutRebuilder.h"

#include <algorithm>
#include <bit>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKinds.h"

namespace engine::ui {

namespace {

// Per world.
struct MarkedLayouts {
    std::vector<Ref<RectTransform>> pending;
};

std::vector<Ref<RectTransform>>& Pending(World& world) { return world.State<MarkedLayouts>().pending; }

// Copies the matches into Refs, so a component destroyed by a later layout callback shows up as an
// empty Ref instead of a dangling pointer. An inactive object gives an empty list.
std::vector<Ref<Component>> EnabledWith(const GameObject& go, unsigned kind) {
    std::vector<Ref<Component>> out;
    if (!go.activeInHierarchy()) return out;
    for (const auto& c : go.components())
        if ((KindsOf(*c) & kind) && LiveAndEnabled(*c)) out.emplace_back(c.get());
    return out;
}

bool HasEnabled(const GameObject& go, unsigned kind) {
    bool present = false;
    for (const auto& c : go.components())
        if ((KindsOf(*c) & kind) && LiveAndEnabled(*c)) present = true;
    return present && go.activeInHierarchy();
}

// A copy of the child list, so callbacks can add, move or destroy children while a walk goes
// through it.
std::vector<Ref<RectTransform>> ChildRects(const RectTransform& rect) {
    std::vector<Ref<RectTransform>> out;
    for (const auto& child : rect.children())
        if (child->IsAlive())
            if (auto* rt = AsRectTransform(&child->transform())) out.emplace_back(rt);
    return out;
}

// Children before parents: a parent's sizes are built from its children's.
void Calculate(RectTransform& rect, bool horizontal) {
    const auto elements = EnabledWith(rect.gameObject(), kLayoutElementKind);
    // A subtree with no layout at its top is left out: deeper layouts are roots of their own.
    if (elements.empty() && !HasEnabled(rect.gameObject(), kLayoutGroupKind)) return;
    for (auto& child : ChildRects(rect))
        if (child) Calculate(*child, horizontal);
    for (auto& c : elements) {
        if (!c) continue;
        auto* e = dynamic_cast<ILayoutElement*>(c.get());
        if (horizontal)
            e->CalculateLayoutInputHorizontal();
        else
            e->CalculateLayoutInputVertical();
    }
}

// Parents before children; on one object, those that size the object itself go first.
void Control(RectTransform& rect, bool horizontal) {
    const auto controllers = EnabledWith(rect.gameObject(), kLayoutControllerKind);
    if (controllers.empty()) return;
    for (int pass = 0; pass < 2; ++pass) {
        for (auto& c : controllers) {
            // Checked again here because a controller that ran earlier in this loop may have
            // destroyed or disabled this one.
            if (!c || !c->isActiveAndEnabled()) continue;
            auto* controller = dynamic_cast<ILayoutController*>(c.get());
            const bool self = (KindsOf(*c) & kLayoutSelfControllerKind) != 0;
            // Pass 0 takes the self controllers and pass 1 the others, so a group arranges its
            // children inside the size its own object has just been given.
            if (self != (pass == 0)) continue;
            if (horizontal)
                controller->SetLayoutHorizontal();
            else
                controller->SetLayoutVertical();
        }
    }
    for (auto& child : ChildRects(rect))
        if (child) Control(*child, horizontal);
}

void Rebuild(RectTransform& rect) {
    // Guards the four walks: when a callback destroys the root, the remaining walks are skipped.
    // Widths are applied before heights are measured because a height can depend on the width, as
    // with wrapped text.
    Ref<RectTransform> alive(rect);
    Calculate(rect, true);
    if (alive) Control(rect, true);
    if (alive) Calculate(rect, false);
    if (alive) Control(rect, false);
}

int Depth(const Transform& t) {
    int depth = 0;
    for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
    return depth;
}

}  // namespace

// Stores the bit pattern, so signatures compare exactly: 0.0 and -0.0 count as a change, while an
// unchanged NaN does not.
void LayoutSignature::Add(float v) { values_.push_back(std::bit_cast<std::uint32_t>(v)); }

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform& rect) {
    if (!rect.IsAlive()) return;
    RectTransform* root = &rect;
    // The climb stops at the first parent without an enabled layout group. With group A holding
    // group B holding the rectangle, the root is A; a plain parent between A and B would make it
    // B.
    for (RectTransform* p = rect.parentRect(); p && HasEnabled(p->gameObject(), kLayoutGroupKind); p = p->parentRect())
        root = p;
    if (root == &rect && !HasEnabled(rect.gameObject(), kLayoutControllerKind)) return;
    auto& pending = Pending(root->gameObject().world());
    // A root is queued once, however many of its descendants are marked.
    for (auto& r : pending)
        if (r.get() == root) return;
    pending.emplace_back(root);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) {
    if (!rect.IsAlive()) return;
    World& world = rect.gameObject().world();
    Rebuild(rect);
    CanvasUpdateRegistry::RememberLayoutSignatures(world);
}

bool LayoutRebuilder::HasPending(World& world) {
    auto& pending = Pending(world);
    // Roots destroyed since they were marked are dropped here, which also lets RebuildPending sort
    // its batch without meeting an empty Ref.
    std::erase_if(pending, [](const Ref<RectTransform>& r) { return !r; });
    return !pending.empty();
}

bool LayoutRebuilder::HasPending() {
    World* world = World::Current();
    return world && HasPending(*world);
}

void LayoutRebuilder::RebuildPending() {
    if (World* world = World::Current()) RebuildPending(*world);
}

void LayoutRebuilder::RebuildPending(World& world) {
    // A rebuild may mark more (a text re-wrapped by its new width); a few rounds settle it.
    for (int round = 0; round < 4 && HasPending(world); ++round) {
        std::vector<Ref<RectTransform>> batch;
        // Taking the list away leaves an empty one behind, so marks made during this round collect
        // there for the next round and don't disturb the loop. Marks left after the fourth round
        // stay pending for a later call.
        batch.swap(Pending(world));
        std::stable_sort(batch.begin(), batch.end(), [](const Ref<RectTransform>& a, const Ref<RectTransform>& b) {
            return Depth(*a) < Depth(*b);
        });
        for (auto& r : batch)
            if (r && r->gameObject().activeInHierarchy()) Rebuild(*r);
    }
}

}  // namespace engine::ui
