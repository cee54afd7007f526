#pragma once
namespace engine {
class Registry;
}
namespace engine::ui {
// Registers every UI component with its property table (RectTransform, canvases, graphics,
// widgets, layout, the event system). Text and the list view have their own calls beside it
// (RegisterTextTypes, RegisterListViewTypes).
void RegisterUiTypes(Registry& registry);
}  // namespace engine::ui
