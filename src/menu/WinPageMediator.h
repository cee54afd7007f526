#pragma once
// The mediator of the result page "UIWinPanel", which ends every finish of a carving page: an
// official level (ToolProxy registered), a community level (CustomProxy, GlobalMgr.customPlayer)
// or the maker's own test in the workshop (CustomProxy, create mode). It shows the outcome, the
// stars, the coins and the step count on a timeline of tweens, runs the achievement checks and
// the chapter piece's unlock of a won official level, and sends the chosen way on once the page
// has faded out.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "carving/CustomProxy.h"
#include "carving/ToolProxy.h"
#include "engine/mvc/Mediator.h"
#include "engine/ui/EventData.h"
#include "framework/screens/ScreenKit.h"
#include "menu/MenuProxy.h"
#include "menu/UIWinPage.h"
#include "menu/WinProxy.h"

namespace game {

class WinPageMediator : public engine::mvc::Mediator {
public:
    static constexpr std::string_view kTypeName = "WinPageMediator";
    using Mediator::Mediator;

    std::vector<std::string> ListNotificationInterests() const override;
    void HandleNotification(const engine::mvc::Notification& n) override;
    void OnRegister() override;
    void OnRemove() override;

    // The page fades in; the star tips' areas get their press and release.
    void InitView();
    // The background's state, the stars, the labels, then the timeline of the outcome.
    void SetPageView();
    void InitLabelView();
    void SetFontSize(int buttonSize, int scoreSize);
    // 0.01 s after opening: the outcome group, the buttons shown, the outcome's animation.
    void SetPageState();
    // 1.2 s later: the stars one by one, the reward step of a won finish, the buttons fade in.
    void HandleOverState();
    // Fades the page in, or out and then closes it, runs `action` and shows the achievement
    // dialog 0.3 s later.
    void SetVisable(bool visible, std::function<void()> action = {});
    void OnButtonClick(engine::ui::Button& pressed);

    const std::shared_ptr<WinProxy>& proxy() const { return proxy_; }

private:
    void RewardStep();
    // The star tips: a press on one of the three areas shows its tip, a release fades it out.
    void OnTipDown(const engine::Ref<engine::GameObject>& area);
    void OnTipUp();
    bool Official() const { return static_cast<bool>(proxyTool_); }
    bool Community() const;
    engine::Ref<engine::GameObject> Find(std::string_view path) const;
    engine::Ref<engine::ui::CanvasGroup> GroupAt(std::string_view path) const;
    void SetOutcomeClicks(bool take);
    // Sends the notification through this mediator's facade.
    std::function<void()> Send(std::string_view notification);

    std::shared_ptr<WinProxy> proxy_;
    std::shared_ptr<MenuProxy> proxyMenu_;
    std::shared_ptr<CustomProxy> proxyCustom_;
    std::shared_ptr<ToolProxy> proxyTool_;
    engine::Ref<UIWinPage> page_;
    // A closing press was taken: the page is on its way out.
    bool closing_ = false;
    // The owner of this page's tweens and delayed calls; it goes with the removal.
    std::unique_ptr<engine::Object> lifetime_ = std::make_unique<engine::Object>();
    ClickTable<UIWinPage, WinPageMediator> clicks_{
        {&UIWinPage::btn_continueFaild, &WinPageMediator::OnButtonClick},
        {&UIWinPage::btn_finishWin, &WinPageMediator::OnButtonClick},
        {&UIWinPage::btn_restartFaild, &WinPageMediator::OnButtonClick},
        {&UIWinPage::btn_finishFaild, &WinPageMediator::OnButtonClick},
        {&UIWinPage::btn_backFixS, &WinPageMediator::OnButtonClick},
        {&UIWinPage::btn_backFixF, &WinPageMediator::OnButtonClick},
        {&UIWinPage::btn_setRiddle, &WinPageMediator::OnButtonClick},
        {&UIWinPage::btn_rotateFix, &WinPageMediator::OnButtonClick},
        {&UIWinPage::btn_support, &WinPageMediator::OnButtonClick},
        {&UIWinPage::btn_sharePanel, &WinPageMediator::OnButtonClick},
        {&UIWinPage::btn_customModify, &WinPageMediator::OnButtonClick},
        {&UIWinPage::btn_customClose, &WinPageMediator::OnButtonClick}};
};

}  // namespace game
