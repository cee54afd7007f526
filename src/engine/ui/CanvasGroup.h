#pragma once
// Settings shared by a whole subtree: its alpha, whether its widgets take input, and whether it
// stops pointer hits at all (false lets them fall through to what lies beneath). Each setting
// combines with the groups above it up to one that ignores its parents.
#include <string_view>

#include "engine/anim/IColorTarget.h"
#include "engine/core/Component.h"

namespace engine {
template <class T>
class Properties;
}

namespace engine::ui {

class CanvasGroup : public Component, public IColorTarget {
public:
    static constexpr std::string_view kTypeName = "CanvasGroup";

    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Animations fade a group through its alpha; the colour reads white.
    Color GetColor() const override { return {1, 1, 1, alpha}; }
    void SetColor(const Color& c) override { alpha = c.a; }

    // The combined settings of the enabled groups at and above the object.
    static float EffectiveAlpha(const GameObject& go);
    static bool GroupsAllowInteraction(const GameObject& go);
    static bool GroupsBlockRaycasts(const GameObject& go);

    static void Describe(Properties<CanvasGroup>& p);
};

}  // namespace engine::ui
