#pragma once
// Sizes given by hand for the layout group above: each value below zero is left to the object's
// other layout elements (an image's sprite, a text's metrics). With ignoreLayout the parent's
// group leaves the object where it is.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/ui/LayoutInterfaces.h"

namespace engine::ui {

class LayoutElement : public Component, public ILayoutElement, public ILayoutIgnorer {
public:
    static constexpr std::string_view kTypeName = "LayoutElement";

    bool ignore = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
    int layoutPriority = 1;

    bool ignoreLayout() const override { return ignore; }
    float GetMinWidth() const override { return minWidth; }
    float GetPreferredWidth() const override { return preferredWidth; }
    float GetFlexibleWidth() const override { return flexibleWidth; }
    float GetMinHeight() const override { return minHeight; }
    float GetPreferredHeight() const override { return preferredHeight; }
    float GetFlexibleHeight() const override { return flexibleHeight; }
    int GetLayoutPriority() const override { return layoutPriority; }

    // Marks the layout for rebuild (groups notice direct field writes at the next canvas update).
    void SetDirty();

    static void Describe(Properties<LayoutElement>& p);

protected:
    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }
};

}  // namespace engine::ui
