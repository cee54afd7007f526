#include "menu/MenuProxy.h"

namespace game {

MenuProxy::MenuProxy(std::string proxyName) : Proxy(std::move(proxyName)) {}

void MenuProxy::OnRegister() {
    menuState = MenuStateEnum::Title;
    pageIdx = 0;
    lastPageIdx = -1;
    newMapId = -1;
    finishBack = false;
    boderFlag = false;
    subLockFlag = false;
    mainLockFlag = false;
    starUpFlag = false;
    endFlag = false;
    tapFlag = false;
}

}  // namespace game
