#pragma once
// The menu's long-lived proxy: registered at every start of the menu scene and kept until a
// back-to-top reset. It holds the menu state that outlives the menu page (title page, progress
// flags of the last finish, loading tips, achievement display queues).
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/mvc/Proxy.h"
#include "framework/screens/LanguageSwitch.h"
#include "framework/screens/LoadMgr.h"
#include "framework/screens/ScreenNames.h"

namespace game {

// It also keeps the language-switch components of the menu's screens, and deals the loading tips.
class MenuProxy : public engine::mvc::Proxy, public LanguageSwitchLists, public ITipContentSource {
public:
    static constexpr std::string_view kTypeName = kMenuProxyName;

    enum class MenuStateEnum { Title = 0, SubTitle = 1, TitleMap = 2 };

    explicit MenuProxy(std::string proxyName = std::string(kTypeName));

    // Official levels of the main set and of the expansion.
    std::array<int, 2> chapterCount{63, 10};
    std::vector<std::string> pageNames{"Crafting", "Exhibition", "Challenge", "Achievement", "Settings"};
    int pageIdx = 0;
    int lastPageIdx = -1;
    int newMapId = -1;
    bool finishBack = false;
    bool boderFlag = false;
    bool subLockFlag = false;
    bool mainLockFlag = false;
    bool starUpFlag = false;
    bool endFlag = false;
    bool tapFlag = false;
    MenuStateEnum menuState = MenuStateEnum::Title;
    // Loading-tip keys not yet shown.
    std::vector<std::string> tipsArray;
    // Achievement ids completed since the last achievement dialog, and ready-made lines queued
    // for it.
    std::vector<std::string> showAchSeq;
    std::vector<std::string> showUnlockSeq;

    // Puts the menu state back to the title pages with every display flag down, and provides the
    // language-switch lists and the loading tips to the framework below.
    void OnRegister() override;
    void OnRemove() override;

    // One tip id "group_number_picture" of the current chapter, dealt at random without repeats;
    // "" when the chapter has no tips.
    std::string GetTipContent() override;
    // After a language change: every language-switch component refreshes, then the menu page
    // rewrites its texts (kSetLayoutSpacingNotification).
    void RefreshUIChange();
};

}  // namespace game
