#include "app/RegisterAll.h"

#include "account/AccountTypes.h"
#include "engine/anim/AnimTypes.h"
#include "engine/assets/Template.h"
#include "engine/core/CoreTypes.h"
#include "engine/ui/ListView.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "framework/FrameworkTypes.h"
#include "menu/MenuTypes.h"

namespace game {

void RegisterAll(engine::Registry& registry) {
    engine::RegisterCoreTypes(registry);
    engine::RegisterAnimTypes(registry);
    engine::ui::RegisterUiTypes(registry);
    engine::ui::RegisterTextTypes(registry);
    engine::ui::RegisterListViewTypes(registry);
    // A template's "rect" key makes its object's transform a RectTransform.
    engine::Template::SetKeyReader("rect", engine::ui::ReadRectKey);
    RegisterFrameworkTypes(registry);
    RegisterMenuTypes(registry);
    RegisterAccountTypes(registry);
}

}  // namespace game
