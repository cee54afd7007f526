#pragma once
// Sizes its own rectangle to what the layout elements on the object ask for (a layout group's
// total, a text's metrics), per axis: left alone, the minimum, or the preferred size. A list's
// content grows with its items this way.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Properties.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine::ui {

class RectTransform;

class ContentSizeFitter : public Component, public ILayoutSelfController, public ILayoutWatch {
public:
    static constexpr std::string_view kTypeName = "ContentSizeFitter";
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayoutHorizontal() override { Fit(0); }
    void SetLayoutVertical() override { Fit(1); }
    void SetDirty();
    void ComputeLayoutSignature(LayoutSignature& out) const override;

    static void Describe(Properties<ContentSizeFitter>& p);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Fit(int axis);
};

}  // namespace engine::ui
