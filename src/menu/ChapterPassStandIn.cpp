#include "menu/ChapterPassStandIn.h"

#include <memory>
#include <string>

#include "data/GameConfigs.h"
#include "engine/mvc/Facade.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/screens/AppFacade.h"
#include "framework/screens/LoadMgr.h"
#include "framework/screens/UtilPopup.h"
#include "menu/MenuChapterNames.h"
#include "menu/MenuNames.h"
#include "menu/MenuProxy.h"

namespace game {

void ChapterPassStandIn::Describe(engine::Properties<ChapterPassStandIn>& p) {
    p.Ref("btnBack", &ChapterPassStandIn::btnBack).Ref("textTitle", &ChapterPassStandIn::textTitle);
}

void ChapterPassStandIn::Start() {
    GlobalMgr* global = GlobalMgr::Instance();
    cid = global ? global->curCollectId : 0;
    const auto& chapters = GameConfigs::Get().mainConfig;
    if (textTitle && cid >= 1 && cid <= static_cast<int>(chapters.size()))
        textTitle->SetText(Util::Words(chapters[static_cast<std::size_t>(cid - 1)].mainTitle));
    AppFacade* app = AppFacade::GetInstance();
    auto menu = app ? std::dynamic_pointer_cast<MenuProxy>(app->facade().RetrieveProxy(kMenuProxyName))
                    : std::shared_ptr<MenuProxy>();
    // The menu opened this entry as its chapter's newly reached end: that showing is used up.
    if (menu && menu->newMapId + 1 == cid) menu->newMapId = -1;
    if (btnBack) btnBack->onClick.AddListener(engine::OwnerToken(*this), [this] { Close(); });
    if (global) {
        global->ResumeEscapeKey();
        global->BindEscapeKey(std::string(kChapterPassBackAction), engine::OwnerToken(*this), [this] { Close(); });
    }
    if (LoadMgr* load = LoadMgr::Instance()) load->SceneLoadFinish();
    if (app && global && global->dlcType > 0) app->facade().SendNotification(kChapterPassAniCompleteNotification);
}

void ChapterPassStandIn::Close() {
    if (closed_) return;
    closed_ = true;
    if (btnBack) btnBack->interactable = false;
    if (GlobalMgr* global = GlobalMgr::Instance()) global->UnBindEscapeKey(kChapterPassBackAction);
    if (AppFacade* app = AppFacade::GetInstance()) app->facade().SendNotification(kChapterPassClosedNotification);
}

}  // namespace game
