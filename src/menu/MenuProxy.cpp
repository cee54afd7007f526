#include "menu/MenuProxy.h"

#include <algorithm>

#include "data/DataNames.h"
#include "data/GameConfigs.h"
#include "data/UserData.h"
#include "engine/platform/Random.h"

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

std::string MenuProxy::GetTipContent() {
    if (tipsArray.empty()) {
        const auto& chapters = GameConfigs::Get().mainConfig;
        if (chapters.empty()) return {};
        // Chapters past the 22nd share the last chapter's tips.
        int chapter = UserData::Get().mapId;
        if (chapter > 21 || chapter >= static_cast<int>(chapters.size())) chapter = static_cast<int>(chapters.size()) - 1;
        if (chapter < 0) chapter = 0;
        tipsArray = chapters[static_cast<std::size_t>(chapter)].tipId;
        if (tipsArray.empty()) return {};
    }
    const int pick = engine::Random::Default().Range(0, static_cast<int>(tipsArray.size()));
    std::string tip = tipsArray[static_cast<std::size_t>(pick)];
    tipsArray.erase(tipsArray.begin() + pick);
    return tip;
}

void MenuProxy::RefreshUIChange() {
    RefreshLanguageSwitches();
    SendNotification(kSetLayoutSpacingNotification);
}

}  // namespace game
