/*
 * Registers the screen framework's classes with the given registry, so that they can be made by
 * class name. Popups and the loading panel go through RegisterScreen, which also records them
 * under their panel names for FindScreen; managers, helper components and the start-up command are
 * registered without a panel record.
 */
#include "framework/screens/ScreenTypes.h"

#include <memory>

#include "engine/core/Registry.h"
#include "engine/mvc/Command.h"
#include "framework/screens/AudioMgr.h"
#include "framework/screens/LanguageSwitch.h"
#include "framework/screens/LoadMgr.h"
#include "framework/screens/MediatorClassRef.h"
#include "framework/screens/PointPanelCtrl.h"
#include "framework/screens/RenamePanelCtrl.h"
#include "framework/screens/ScreenKit.h"
#include "framework/screens/ScreenNames.h"
#include "framework/screens/SelectPanelCtrl.h"
#include "framework/screens/StartUpCommand.h"
#include "framework/screens/UILoadPage.h"
#include "framework/screens/VUIMgr.h"
#include "framework/util/MethodExtendWidget.h"

namespace game {

void RegisterScreenTypes(engine::Registry& registry) {
    registry.RegisterComponent<VUIMgr>();
    registry.RegisterComponent<MediatorClassRef>();
    // Only the page class is given, so the record's mediator and proxy names stay empty. The same
    // holds for each RegisterScreen call below. A refused registration does not stop the ones
    // after it.
    RegisterScreen<PointPanelCtrl>(registry, kPointPanelName);
    RegisterScreen<TipsPanelCtrl>(registry, kTipsPanelName);
    RegisterScreen<SelectPanelCtrl>(registry, kSelectPanelName);
    RegisterScreen<RenamePanelCtrl>(registry, kRenamePanelName);
    RegisterMethodExtendWidgetTypes(registry);
    registry.RegisterComponent<LoadMgr>();
    registry.RegisterComponent<AudioMgr>();
    RegisterScreen<UILoadPage>(registry, kLoadPanelName);
    registry.RegisterComponent<FontPathRef>();
    registry.RegisterComponent<AutoObjectsChange>();
    registry.RegisterComponent<AutoObjectChange>();
    registry.RegisterComponent<AutoImageChange>();
    registry.RegisterComponent<AutoImageMatChange>();
    registry.RegisterComponent<AutoFontsChange>();
    // A command is not a component, so it is registered as a factory under the command's base
    // type; each call of the factory makes a new StartUpCommand.
    registry.RegisterFactory<engine::mvc::Command>(
        StartUpCommand::kTypeName, []() -> std::shared_ptr<engine::mvc::Command> { return std::make_shared<StartUpCommand>(); });
}

}  // namespace game
