// The blueprint of an official level: a picture of the finished part, locked until it is bought
// once with coins. Its opening and closing animations on the carving page, its title and message,
// and the purchase through the game server.
#include <algorithm>
#include <sstream>

#include <fmt/format.h>

#include "carving/ToolPageMediator.h"
#include "data/GameConfigs.h"
#include "data/GameSettingData.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/mvc/Facade.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/text/Utf8.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "framework/managers/ResMgr.h"
#include "framework/managers/RoutineMgr.h"
#include "framework/screens/AudioMgr.h"
#include "framework/screens/ScreenNames.h"
#include "framework/screens/UtilPopup.h"
#include "framework/util/MethodExtendWidget.h"
#include "framework/util/UtilScreenShot.h"
#include "net/NetMgr.h"

namespace game {

using engine::GameObject;
using engine::Ref;
using engine::Transform;

namespace {

constexpr std::string_view kMapBackAction = "UIToolPage_OnMapBack";
// Carried by the message fade in CostMapCallBack. OnMapBack looks for it and keeps the blueprint
// open until the fade is over.
constexpr std::string_view kPurchaseMapTween = "PurchaseMap";
constexpr std::string_view kOpenState = "LevelScene_Canvas_ani09";
constexpr std::string_view kShownState = "LevelScene_Canvas_ani10";
constexpr std::string_view kCloseState = "LevelScene_Canvas_ani10out";
// The shown and closing states play on this animator layer, while the opening state plays on layer
// 0. OnMapBack must therefore ask this layer for the current state.
constexpr int kMapLayer = 2;
constexpr float kBlurPixels = 12.f;
// Counted in bytes, including the space after each word already on the line.
constexpr int kLongTitleLine = 28;

engine::TweenManager* Tweens() { return engine::TweenManager::Current(); }

// A missing root, path or text component gives an empty reference, so callers need just one test.
Ref<engine::ui::Text> TextAt(const Ref<GameObject>& root, std::string_view path) {
    if (!root) return {};
    Transform* t = root->transform().Find(path);
    return t ? t->gameObject().GetComponent<engine::ui::Text>() : Ref<engine::ui::Text>();
}

// Turns the word key stored in the row into display text. A missing row, a missing or non-string
// field, or a key without words gives an empty string.
std::string Words(const engine::Json* row, const char* key) {
    if (!row || !row->contains(key) || !(*row)[key].is_string()) return {};
    return GlobalData::AnalysisWords((*row)[key].get<std::string>()).value_or("");
}

engine::Ref<engine::ui::RawImage> BackgroundOf(const UIToolPage& page) {
    if (!page.mapCanvasGroup) return {};
    Transform* t = page.mapCanvasGroup->transform().Find("Background");
    return t ? t->gameObject().GetComponent<engine::ui::RawImage>() : Ref<engine::ui::RawImage>();
}

Ref<engine::SkeletonAnimation> JadeOf(const UIToolPage& page) {
    if (!page.mapCanvasGroup) return {};
    Transform* t = page.mapCanvasGroup->transform().Find("MapBoder/Jade");
    return t ? t->gameObject().GetComponent<engine::SkeletonAnimation>() : Ref<engine::SkeletonAnimation>();
}

// Does nothing without a tween manager or a target, so callers may pass missing widgets. The
// getters and setters test their reference again, because the target can disappear while the fade
// runs.
template <class Get, class Set>
void FadeTo(engine::Object& owner, const Ref<engine::Object>& target, Get get, Set set, float to, float seconds,
            std::string_view id = {}) {
    auto* tweens = Tweens();
    if (!tweens || !target) return;
    auto tween = tweens->To(engine::TweenOwner(owner), std::move(get), std::move(set), to, seconds).SetTarget(target);
    if (!id.empty()) tween.SetId(std::string(id));
}

// Changes only the alpha and leaves the tint alone.
void FadeGraphic(engine::Object& owner, const Ref<engine::ui::Graphic>& g, float to, float seconds, std::string_view id = {}) {
    FadeTo(
        owner, g, [g] { return g ? g->color.a : 0.f; },
        [g](float a) {
            if (g) g->color.a = a;
        },
        to, seconds, id);
}

void FadeGroup(engine::Object& owner, const Ref<engine::ui::CanvasGroup>& g, float to, float seconds) {
    FadeTo(
        owner, g, [g] { return g ? g->alpha : 0.f; },
        [g](float a) {
            if (g) g->alpha = a;
        },
        to, seconds);
}

}  // namespace

// A missing or negative cost means there is no price. Zero is a valid price and passes the coin
// check in OnPurchaseMapClick.
std::optional<int> ToolPageMediator::MapPrice() {
    const std::optional<int> cost = ToolProxy::StageValue("cost");
    return cost && *cost >= 0 ? cost : std::nullopt;
}

// Only the value 1 counts as unlocked. A stage outside the list reads as locked, so the index is
// never used out of range.
bool ToolPageMediator::MapUnlocked() {
    const int stage = ToolProxy::Stage();
    const auto& unlock = UserData::Get().curCraftData().subMapUnlock;
    return stage >= 0 && stage < static_cast<int>(unlock.size()) && unlock[static_cast<std::size_t>(stage)] == 1;
}

// Breaks a title once, before the first word that would pass the limit. "Support arm of the front
// left landing gear" has 25 bytes up to and including the space after "front"; "left" would make
// 29, so it starts the second line.
std::string ToolPageMediator::LongMapTitle(const std::string& title) {
    std::istringstream in(title);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    std::string line;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The test for an empty line keeps an overlong first word on the first line instead of
        // putting a break before it.
        if (!line.empty() && line.size() + words[i].size() > static_cast<std::size_t>(kLongTitleLine)) {
            // All remaining words go on the second line, whatever their length; there is no third
            // line.
            std::string rest;
            for (std::size_t j = i; j < words.size(); ++j) rest += (j > i ? " " : "") + words[j];
            return line + "\n" + rest;
        }
        line += words[i] + " ";
    }
    // A title that fits is returned untouched, without the trailing space that the loop adds.
    return title;
}

// Shrinks Japanese titles from ten characters on, one step per two characters. Length 10 gives 60
// - (4 * 3 + 4) = 44, length 12 gives 40, and from length 16 the cap of 26 holds the size at 34.
int ToolPageMediator::ShortMapTitleFontSize(int length, bool japanese) {
    if (!japanese || length < 10) return 60;
    return 60 - std::min(4 * ((length - 4) / 2) + 4, 26);
}

// Fills the blueprint as if it were locked and then, at the end, applies the unlocked look. The
// order matters, since the picture is made transparent first and shown again only by that last
// step.
void ToolPageMediator::InitMapItemData() {
    UIToolPage& view = *page_;
    const int level = GlobalMgr::Instance()->nowLevel;
    ResMgr* res = ResMgr::Instance();
    if (view.mapDown) {
        if (res) view.mapDown->SetSprite(res->GetSprite("SubIcon", fmt::format("s{}b", level)));
        // The native size comes from the sprite, so the sprite has to be set before this call.
        view.mapDown->SetNativeSize();
        view.mapDown->color = engine::Color(1, 1, 1, 0);
    }
    std::string title, message;
    // Without the menu, no stage row is read, and the title and message stay empty.
    if (menuRegistered_) {
        const engine::Json* row = ToolProxy::StageRow();
        title = Words(row, "title");
        message = Words(row, "message");
    }
    if (view.btn_purchaseMap)
        if (auto text = TextAt(Ref<GameObject>(&view.btn_purchaseMap->gameObject()), "Text"))
            text->text = GlobalData::AnalysisWords("G_271").value_or("");
    if (view.mapItemText) view.mapItemText->text = std::to_string(UserData::Get().curCoin);
    if (view.mapBg) {
        // Two title boxes share the same place and exactly one is active. The same flag chooses
        // the text path and the box that is resized below.
        const bool longText = UserData::Get().longTextFlag;
        Transform* longBox = view.mapBg->transform().Find("Title/LongText");
        Transform* shortBox = view.mapBg->transform().Find("Title/ShortText");
        if (longBox) longBox->gameObject().SetActive(longText);
        if (shortBox) shortBox->gameObject().SetActive(!longText);
        Transform* box = longText ? longBox : shortBox;
        float width = 0, height = 98;
        if (auto text = TextAt(view.mapBg, longText ? "Title/LongText/Text" : "Title/ShortText/Text")) {
            if (longText) {
                text->text = LongMapTitle(title);
                // Measured only after the text is set, since the preferred width depends on it. A
                // title broken by LongMapTitle also needs the taller box.
                width = text->GetPreferredWidth() + 100;
                if (MethodExtend::IsMultipleLine(*text)) height = 120;
            } else {
                // Counts characters, not bytes: a kana takes three bytes in UTF-8, so ten of them
                // would otherwise count as thirty.
                const int length = static_cast<int>(engine::CodePointCount(title));
                const bool japanese = GameSettingData::LanguageValue() == engine::SystemLanguage::Japanese;
                text->fontSize = ShortMapTitleFontSize(length, japanese);
                text->text = title;
                // Allows one full font size per character plus a fixed margin: 8 characters at
                // size 60 give 480 + 192 = 672.
                width = static_cast<float>(text->fontSize * length + 192);
            }
        }
        // The box is never narrower than 372, which three characters at size 60 reach exactly. A
        // missing text leaves the width at 0 and so gets this minimum too.
        if (auto* rect = box ? engine::ui::AsRectTransform(box) : nullptr)
            rect->SetSizeDelta(width >= 372 ? engine::Vector2(std::min(width, 9999.f), height) : engine::Vector2(372, height));
        if (auto msg = TextAt(view.mapBg, "Text_msg")) msg->text = message;
    }
    if (view.lockMapCg) {
        if (auto cover = view.lockMapCg->gameObject().GetComponent<engine::ui::Image>()) {
            if (res) cover->SetSprite(res->GetSprite("SubIcon", fmt::format("s{}_c", level)));
            cover->SetNativeSize();
        }
    }
    // The same end state that CostMapCallBack fades towards, set here at once. The cover also
    // stops taking clicks, because an invisible group could still block what lies under it.
    if (MapUnlocked()) {
        if (view.mapDown) view.mapDown->color.a = 1;
        if (view.lockMapCg) {
            view.lockMapCg->alpha = 0;
            view.lockMapCg->blocksRaycasts = false;
        }
        if (view.mapBg)
            if (Transform* item = view.mapBg->transform().Find("MapItemBg"))
                if (auto group = item->gameObject().GetComponent<engine::ui::CanvasGroup>()) group->alpha = 0;
    }
}

// Prepares the purchase panel and the background, then runs two animations in a row. When the
// opening state ends, the shown state starts on the map layer and the buttons come back; the
// escape key returns only after the shown state has finished as well.
void ToolPageMediator::OnMapClick() {
    UIToolPage& view = *page_;
    if (!MapUnlocked()) {
        // A stage without a price shows 0 here, but OnPurchaseMapClick refuses to buy it.
        if (view.TextBox)
            if (auto text = view.TextBox->GetComponent<engine::ui::Text>()) text->text = std::to_string(MapPrice().value_or(0));
        // Hides the message that CostMapCallBack fades in after a purchase.
        if (view.msgMapText) FadeGraphic(*lifetime_, view.msgMapText, 0, 0.01f);
        if (view.PurchaseCg) {
            view.PurchaseCg->alpha = 1;
            view.PurchaseCg->blocksRaycasts = true;
        }
    } else if (view.PurchaseCg) {
        view.PurchaseCg->alpha = 0;
        view.PurchaseCg->blocksRaycasts = false;
    }
    // A blurred shot of the scene behind the blueprint.
    if (auto background = BackgroundOf(view)) {
        // Headless (no renderer) the background stays empty.
        if (engine::Camera* camera = engine::Camera::main().get(); camera && engine::RenderPipeline::Current())
            background->SetTexture(Util::GetScreenShot(*camera));
        // A new material for each opening, so the blur size set on it does not reach other images.
        auto blur = std::make_shared<engine::Material>("Blur");
        blur->SetFloat(engine::ShaderProperty::kBlurSize, kBlurPixels);
        background->material = blur;
        // Starts invisible; the fade begins when the opening state has finished.
        background->color.a = 0;
    }
    if (auto* audio = AudioMgr::Instance()) audio->PlaySound("e14");
    // From here on the blueprint catches the clicks, so the page behind it cannot be used while it
    // is open.
    if (view.mapCanvasGroup) view.mapCanvasGroup->blocksRaycasts = true;
    if (view.makeAnimator) view.makeAnimator->Play(kOpenState, 0, 0);
    auto* global = GlobalMgr::Instance();
    // Escape is held back during the animation, so OnMapBack cannot be called by key on a
    // half-open blueprint.
    global->PauseEscapeKey();
    global->BindEscapeKey(std::string(kMapBackAction), *lifetime_, [this] { OnMapBack(); });
    // The callbacks are bound to lifetime_, since they use this and the page long after this call
    // has returned.
    RoutineMgr::StartRoutine(Util::YieldAniFinish(view.makeAnimator, std::string(kOpenState), Callback<>(*lifetime_, [this] {
        UIToolPage& v = *page_;
        if (auto* audio = AudioMgr::Instance()) audio->PlaySound("e17");
        if (v.makeAnimator) v.makeAnimator->Play(kShownState, kMapLayer, 0);
        RoutineMgr::StartRoutine(Util::YieldAniFinish(v.makeAnimator, std::string(kShownState), Callback<>(*lifetime_, [] {
            GlobalMgr::Instance()->ResumeEscapeKey();
        }), kMapLayer, 1.f));
        if (auto jade = JadeOf(v)) {
            // Clears the closing animation left on the track. The white colour below restores the
            // alpha that OnMapBack faded to 0.
            jade->ClearTrack(0);
            jade->SetAnimation(0, "animation", false);
            jade->SetColor(engine::Color::White());
        }
        if (auto background = BackgroundOf(v)) FadeGraphic(*lifetime_, background, 1, 1);
        // The buttons return while the shown state is still playing, which is why OnMapBack checks
        // its progress.
        proxy_->enableButtons = true;
    })));
}

// Closes the blueprint unless the purchase message is fading in or the shown state has not played
// far enough. Each refusal sets enableButtons again, so the player can try once more.
void ToolPageMediator::OnMapBack() {
    UIToolPage& view = *page_;
    auto* tweens = Tweens();
    if (tweens && tweens->IsTweening(kPurchaseMapTween)) {
        proxy_->enableButtons = true;
        return;
    }
    const engine::AnimatorStateInfo state =
        view.makeAnimator ? view.makeAnimator->GetCurrentAnimatorStateInfo(kMapLayer) : engine::AnimatorStateInfo{};
    // Normalized time 1 is one full play, so a state of two seconds must have run for 1.8 before
    // closing is allowed.
    if (!state.IsName(kShownState) || state.normalizedTime < 0.9f) {
        // Still unrolling: the blueprint stays open.
        proxy_->enableButtons = true;
        return;
    }
    auto* global = GlobalMgr::Instance();
    global->PauseEscapeKey();
    if (auto background = BackgroundOf(view)) FadeGraphic(*lifetime_, background, 0, 1);
    view.makeAnimator->Play(kCloseState, kMapLayer, 0);
    if (auto jade = JadeOf(view)) {
        jade->SetAnimation(0, "animation2", false);
        // Full alpha gives the fade a known start. After the delay of 0.9 s and the fade of 0.5 s,
        // the jade is gone 1.4 s after closing began.
        jade->SetColor(engine::Color::White());
        if (tweens)
            tweens->To(engine::TweenOwner(*lifetime_), [jade] { return jade ? jade->GetColor().a : 0.f; },
                       [jade](float a) {
                           if (!jade) return;
                           engine::Color c = jade->GetColor();
                           c.a = a;
                           jade->SetColor(c);
                       },
                       0.f, 0.5f)
                .SetDelay(0.9f)
                .SetEase(engine::Ease::Linear)
                .SetTarget(jade);
    }
    if (auto* audio = AudioMgr::Instance()) audio->PlaySound("e18");
    // Only the end of the closing state gives back the escape key, the clicks on the page and the
    // buttons, so nothing can reopen the blueprint halfway through.
    RoutineMgr::StartRoutine(Util::YieldAniFinish(view.makeAnimator, std::string(kCloseState), Callback<>(*lifetime_, [this] {
        UIToolPage& v = *page_;
        GlobalMgr::Instance()->ResumeEscapeKey();
        v.makeAnimator->Play("Null", 0, 0);
        // The map layer rests again, so that the next opening shows the blueprint.
        v.makeAnimator->Play("Idle", kMapLayer, 0);
        if (v.mapCanvasGroup) v.mapCanvasGroup->blocksRaycasts = false;
        proxy_->enableButtons = true;
    }), kMapLayer, 1.f));
}

void ToolPageMediator::OnPurchaseMapClick() {
    UIToolPage& view = *page_;
    // Switched off before anything else, so that a second tap cannot send another request while
    // the first awaits its reply.
    if (view.btn_purchaseMap) MethodExtend::SetInteractable(*view.btn_purchaseMap, false);
    const std::optional<int> price = MapPrice();
    if (!price) {
        engine::LogWarning(fmt::format("[ToolPageMediator.OnPurchaseMapClick] stage {} has no price", ToolProxy::Stage()));
        if (view.btn_purchaseMap) MethodExtend::SetInteractable(*view.btn_purchaseMap, true);
        return;
    }
    // This check only chooses between the request and the offer to visit the shop. No coins are
    // taken here; the new balance comes with the server's reply.
    if (UserData::Get().curCoin >= *price) {
        CostMapData();
        return;
    }
    // The dialog's callback keeps its own reference to the button and needs nothing else from the
    // page. Either answer makes the button usable again.
    Ref<engine::ui::Button> button = view.btn_purchaseMap;
    Util::ShowSelectPanel(GlobalData::AnalysisWords("N_81").value_or(""), Callback<bool>(*lifetime_, [button](bool yes) {
        if (button) MethodExtend::SetInteractable(*button, true);
        if (yes) Util::GoShop(ShopType::goods);
    }));
}

void ToolPageMediator::CostMapData() {
    NetMgr* net = NetMgr::Instance();
    if (!net) return;
    // The request, the price and the unlock all name the level on show.
    net->CostCoinByUnlockMap(ToolProxy::Stage(), NetMgr::ReplyCallback(*lifetime_, [this](const engine::Json& reply) { CostMapCallBack(reply); }));
}

// Applies a purchase only after the server has confirmed it: first the balance and the unlock,
// then the save, then the animations. Nothing is changed in advance, so a refusal has no data to
// undo.
void ToolPageMediator::CostMapCallBack(const engine::Json& reply) {
    UIToolPage& view = *page_;
    if (reply.is_null() || !reply.is_object()) {
        engine::Log("网络连接失败");
        return;
    }
    // A reply without a success field counts as a refusal.
    if (!reply.value("success", false)) {
        engine::Log("图纸购买失败");
        if (view.btn_purchaseMap) MethodExtend::SetInteractable(*view.btn_purchaseMap, true);
        return;
    }
    engine::Log("图纸购买成功");
    UserData& user = UserData::Get();
    // The server's balance replaces the local one. If the field is missing or not an integer, the
    // old value stays.
    if (auto coin = reply.find("coin"); coin != reply.end() && coin->is_number_integer()) user.curCoin = coin->get<int>();
    const int stage = ToolProxy::Stage();
    auto& unlock = user.curCraftData().subMapUnlock;
    // This is the value MapUnlocked tests for, so the next opening skips the purchase panel.
    if (stage >= 0 && stage < static_cast<int>(unlock.size())) unlock[static_cast<std::size_t>(stage)] = 1;
    if (view.mapItemText) view.mapItemText->text = std::to_string(user.curCoin);
    // Saved after both the coins and the unlock have changed, so the stored data holds the two
    // together.
    UserData::SaveGameData();
    FadeGraphic(*lifetime_, view.mapDown, 1, 1);
    if (view.lockMapCg) {
        FadeGroup(*lifetime_, view.lockMapCg, 0, 1);
        view.lockMapCg->blocksRaycasts = false;
    }
    if (view.mapBg)
        if (Transform* item = view.mapBg->transform().Find("MapItemBg"))
            FadeGroup(*lifetime_, item->gameObject().GetComponent<engine::ui::CanvasGroup>(), 0, 1);
    // The id keeps OnMapBack from closing the blueprint for the 0.6 s in which the message
    // appears.
    FadeGraphic(*lifetime_, view.msgMapText, 1, 0.6f, kPurchaseMapTween);
    FadeGroup(*lifetime_, view.PurchaseCg, 0, 0.3f);
    if (auto* audio = AudioMgr::Instance()) audio->PlaySound("x04");
    // Sent last, so that whoever listens finds the new balance already in UserData.
    if (engine::mvc::Facade* facade = this->facade()) facade->SendNotification(kPlayerInfoUpdateNotification);
}

}  // namespace game
