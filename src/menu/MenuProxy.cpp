#include "menu/MenuProxy.h"

#include <algorithm>

#include "data/DataNames.h"
#include "data/GameConfigs.h"
#include "data/UserData.h"
#include "engine/app/Provided.h"
#include "engine/platform/Random.h"

namespace game {

MenuProxy::MenuProxy(std::string proxyName) : Proxy(std::move(proxyName)) {}

void MenuProxy::OnRemove() {
    engine::Withdraw<LanguageSwitchLists>(this);
    engine::Withdraw<ITipContentSource>(this);
}

void MenuProxy::OnRegister() {
    engine::Provide<LanguageSwitchLists>(this);
    engine::Provide<ITipContentSource>(this);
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
    // After a back-to-top reset the menu may come up before anything loaded the texts.
    const engine::Json& texts = GameConfigs::Get().analysisConfig;
    if (!texts.is_object() || texts.empty()) GameConfigs::InitNormalConfig();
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
