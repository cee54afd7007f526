/*
 * Enters the UI component classes into the registry it is given, one RegisterComponent call per
 * class. It runs straight through, with no condition, result or state of its own, so the list
 * below is the whole of what it contributes.
 */
#include "engine/ui/UiTypes.h"

#include "engine/core/Registry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/ShineSweep.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

namespace engine::ui {

// Each class goes in as a template argument, so its full declaration has to be visible here: a new
// widget needs its include above as well as its line below.
void RegisterUiTypes(Registry& registry) {
    registry.RegisterComponent<RectTransform>();
    registry.RegisterComponent<Canvas>();
    registry.RegisterComponent<CanvasScaler>();
    registry.RegisterComponent<CanvasGroup>();
    registry.RegisterComponent<Image>();
    registry.RegisterComponent<RawImage>();
    registry.RegisterComponent<Mask>();
    // RectMask2D, like Selectable below, has no include under its own name; its declaration
    // arrives through the headers above, so removing one that looks unused can break this list.
    registry.RegisterComponent<RectMask2D>();
    registry.RegisterComponent<Selectable>();
    registry.RegisterComponent<Button>();
    registry.RegisterComponent<Toggle>();
    registry.RegisterComponent<ToggleGroup>();
    registry.RegisterComponent<Slider>();
    registry.RegisterComponent<InputField>();
    registry.RegisterComponent<ScrollRect>();
    registry.RegisterComponent<HorizontalLayoutGroup>();
    registry.RegisterComponent<VerticalLayoutGroup>();
    registry.RegisterComponent<GridLayoutGroup>();
    registry.RegisterComponent<LayoutElement>();
    registry.RegisterComponent<ContentSizeFitter>();
    registry.RegisterComponent<EventSystem>();
    registry.RegisterComponent<ShineSweep>();
}

}  // namespace engine::ui
