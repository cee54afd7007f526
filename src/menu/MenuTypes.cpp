#include "menu/MenuTypes.h"

#include "engine/core/Registry.h"
#include "engine/mvc/Facade.h"
#include "framework/screens/ScreenKit.h"
#include "menu/BridgePanelStandIn.h"
#include "menu/ChapterPassStandIn.h"
#include "menu/Collect.h"
#include "menu/DLCellView.h"
#include "menu/LevelCellView.h"
#include "menu/MenuPageMediator.h"
#include "menu/MenuProxy.h"
#include "menu/SubCellView.h"
#include "menu/UIMenuPage.h"
#include "menu/UIWinPage.h"
#include "menu/WinPageMediator.h"
#include "menu/WinProxy.h"

namespace game {

void RegisterMenuTypes(engine::Registry& registry) {
    // Proxies.
    engine::mvc::RegisterProxyClass<MenuProxy>(registry);
    // The menu page is part of the menu scene; its mediator is named by the page object.
    RegisterScreen<UIMenuPage, MenuPageMediator>(registry, kMenuPageName);
    RegisterScreen<UIWinPage, WinPageMediator, WinProxy>(registry, kWinPanelName);
    // Components.
    registry.RegisterComponent<BridgePanelStandIn>();
    // The cells of the chapter list and of a chapter map's level strip.
    registry.RegisterComponent<LevelCellView>();
    registry.RegisterComponent<DLCellView>();
    registry.RegisterComponent<SubCellView>();
    // The chapter-complete display's stand-in.
    registry.RegisterComponent<ChapterPassStandIn>();
    // The furniture pieces' components, carried by the pieces' templates.
    registry.RegisterComponent<Collect>();
    registry.RegisterComponent<Tenon>();
}

}  // namespace game
