/*
 * Shows the piece of a completed chapter and tells the menu when the display is closed. Start
 * reads the chapter number, wires the button and the back key and opens the piece's bundle; Update
 * places the piece on its second call; a tween then waits out the camera clip and brings in the
 * texts. When the bundle or the piece is missing, the texts are shown straight away. Close only
 * unbinds and notifies, while the tween and the bundle are released in OnDestroy.
 */
#include "menu/ChapterPassStandIn.h"

#include <fmt/format.h>

#include <memory>
#include <string>

#include "data/GameConfigs.h"
#include "engine/assets/Template.h"
#include "engine/core/Math.h"
#include "engine/log/Log.h"
#include "engine/mvc/Facade.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenShortcuts.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/managers/ResMgr.h"
#include "framework/screens/AppFacade.h"
#include "framework/screens/LoadMgr.h"
#include "framework/screens/UtilPopup.h"
#include "menu/ChapterContent.h"
#include "menu/Collect.h"
#include "menu/MenuChapterNames.h"
#include "menu/MenuNames.h"
#include "menu/MenuProxy.h"

namespace game {

namespace {

constexpr std::string_view kCamClip = "cam";
constexpr std::string_view kTipKey = "G_105";

// The expansion's own lighting: the server offers the expansion and it is the set shown. Pieces 5
// and 18 were posed for the main set's lighting.
bool ExpansionLighting() {
    return chapters::CurrentSet() > 0 && chapters::ExpansionOffered();
}

}  // namespace

void ChapterPassStandIn::Describe(engine::Properties<ChapterPassStandIn>& p) {
    p.Ref("btnBack", &ChapterPassStandIn::btnBack)
        .Ref("textTitle", &ChapterPassStandIn::textTitle)
        .Ref("textTip", &ChapterPassStandIn::textTip)
        .Ref("tranGroup", &ChapterPassStandIn::tranGroup);
}

std::string ChapterPassStandIn::BundleName(int contentSet, int cid) { return fmt::format("dlc{}/collect/{}", contentSet, cid); }

void ChapterPassStandIn::Start() {
    GlobalMgr* global = GlobalMgr::Instance();
    // Without a GlobalMgr cid is 0, which is below the first chapter: no bundle is loaded and no
    // title is set.
    cid = global ? global->curCollectId : 0;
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
    // The piece's bundle stays open while the display is up; a chapter without one shows its
    // texts alone.
    ResMgr* res = ResMgr::Instance();
    const std::string bundle = BundleName(chapters::CurrentSet(), cid);
    // The name is kept only after a successful load, so a non-empty bundle_ means there is a
    // bundle to place from and to unload.
    if (res && cid >= 1 && res->LoadBundleSync(bundle)) bundle_ = bundle;
    if (bundle_.empty()) ShowTexts();
    if (LoadMgr* load = LoadMgr::Instance()) load->SceneLoadFinish();
    if (app && global && global->dlcType > 0) app->facade().SendNotification(kChapterPassAniCompleteNotification);
}

void ChapterPassStandIn::Update() {
    // The template is taken a frame after the bundle, as a loading step would.
    if (placed_ || bundle_.empty() || ++frames_ < 2) return;
    // Set before placing, so a failed attempt is not repeated on the next frame.
    placed_ = true;
    PlacePiece();
}

void ChapterPassStandIn::PlacePiece() {
    ResMgr* res = ResMgr::Instance();
    auto bundle = res ? res->LoadBundleSync(bundle_) : nullptr;
    const std::string name = std::to_string(cid);
    // The template inside the bundle is named by the bare chapter number, such as "7" in
    // "dlc0/collect/7".
    auto made = bundle && bundle->Contains(name) ? bundle->LoadAsset<engine::Template>(name) : nullptr;
    engine::Ref<engine::GameObject> piece = made ? made->Instantiate(tranGroup.get()) : engine::Ref<engine::GameObject>();
    if (!piece) {
        engine::LogWarning(fmt::format("[ChapterPassStandIn] the bundle \"{}\" has no piece \"{}\"", bundle_, name));
        ShowTexts();
        return;
    }
    piece->SetActive(true);
    piece->SetName(name);
    collect = piece->GetComponent<Collect>();
    if (!collect) {
        ShowTexts();
        return;
    }
    if (collect->objCamera) collect->objCamera->SetActive(true);
    // Only piece 18 outside the expansion's lighting is turned 270 degrees about Y; the other
    // pieces with initRot share one fixed rotation.
    if (collect->initRot)
        if (engine::Transform* model = collect->Model())
            model->SetLocalRotation(cid == 18 && !ExpansionLighting() ? engine::math::Euler({0, 270, 0}) : engine::Quaternion(1, 0, 0, 0));
    // Set in world space, so it replaces any offset the piece got from tranGroup.
    piece->transform().SetPosition(collect->IsLoosePiece() ? engine::Vector3(0, 1.6f, 0) : engine::Vector3(0, 0, 0));
    collect->ShowExtraEffect(false);
    // The camera clip, then the texts.
    collect->DoSomeHide(true);
    collect->PlayAnimator(kCamClip, 1, 0);
    // A missing animator or clip gives 0, so the texts then follow without a waiting interval.
    const float seconds = collect->GetAnimatorSec(kCamClip);
    engine::CreateSequence(engine::TweenOwner(*this))
        .SetId(std::string(kAnimatorCallbackTween))
        .AppendInterval(seconds)
        .AppendCallback([this] {
            // The piece may be gone by the time the clip ends, so the reference is tested again.
            if (collect) collect->DoSomeHide(false);
            ShowTexts();
            // Piece 5 holds the clip's last pose.
            if (collect && collect->mainAnim && cid == 5 && !ExpansionLighting()) collect->mainAnim->speed = 0;
        });
}

void ChapterPassStandIn::ShowTexts() {
    const auto& chapters = GameConfigs::Get().mainConfig;
    // Chapter numbers start at 1 and the table at 0: cid 3 shows the title of item 2, and a cid
    // outside the table leaves the title untouched.
    if (textTitle && cid >= 1 && cid <= static_cast<int>(chapters.size()))
        textTitle->SetText(Util::Words(chapters[static_cast<std::size_t>(cid - 1)].mainTitle));
    if (textTip) textTip->SetText(Util::Words(kTipKey));
}

void ChapterPassStandIn::OnDestroy() {
    // The sequence's callback uses this object, so it must not run after the object is gone.
    if (auto* tweens = engine::TweenManager::Current()) tweens->Kill(kAnimatorCallbackTween);
    if (!bundle_.empty())
        if (ResMgr* res = ResMgr::Instance()) res->UnloadBundle(bundle_, true);
}

void ChapterPassStandIn::Close() {
    // The button and the back key both lead here; only the first call gets through.
    if (closed_) return;
    closed_ = true;
    if (btnBack) btnBack->interactable = false;
    if (GlobalMgr* global = GlobalMgr::Instance()) global->UnBindEscapeKey(kChapterPassBackAction);
    if (AppFacade* app = AppFacade::GetInstance()) app->facade().SendNotification(kChapterPassClosedNotification);
}

}  // namespace game
