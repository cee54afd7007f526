#pragma once
// A selectable that clicks. onClick runs when a left press and its release both land on the
// button while it is interactable, and the pointer did not drag in between.
#include <string_view>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine::ui {

class Button : public Selectable, public IPointerClickHandler {
public:
    static constexpr std::string_view kTypeName = "Button";

    UiEvent<> onClick;

    void OnPointerClick(PointerEventData& eventData) override;

    static void Describe(Properties<Button>& p) { DescribeSelectable(p); }
};

}  // namespace engine::ui
