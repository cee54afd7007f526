#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/ui/UiKinds.h"

namespace engine::ui {

namespace {
// Visits the enabled groups from the object upwards; `visit` returns false to stop. A group
// that ignores its parents ends the walk after itself.
template <class F>
void ForEachGroup(const GameObject& go, F&& visit) {
    // An inactive object answers as if active: its settings apply once it shows.
    for (const Transform* t = &go.transform(); t; t = t->parent()) {
        bool stop = false;
        for (const auto& c : t->gameObject().components()) {
            if (!(KindsOf(*c) & kCanvasGroupKind) || !LiveAndEnabled(*c)) continue;
            auto* group = static_cast<const CanvasGroup*>(c.get());
            if (!visit(*group) || group->ignoreParentGroups) stop = true;
        }
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject& go) {
    float a = 1.f;
    ForEachGroup(go, [&](const CanvasGroup& g) {
        a *= g.alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::GroupsAllowInteraction(const GameObject& go) {
    bool allow = true;
    ForEachGroup(go, [&](const CanvasGroup& g) {
        allow = allow && g.interactable;
        return allow;
    });
    return allow;
}

bool CanvasGroup::GroupsBlockRaycasts(const GameObject& go) {
    bool blocks = true;
    ForEachGroup(go, [&](const CanvasGroup& g) {
        blocks = blocks && g.blocksRaycasts;
        return blocks;
    });
    return blocks;
}

void CanvasGroup::Describe(Properties<CanvasGroup>& p) {
    p.Float("alpha", &CanvasGroup::alpha)
        .Bool("interactable", &CanvasGroup::interactable)
        .Bool("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Bool("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
}

}  // namespace engine::ui
