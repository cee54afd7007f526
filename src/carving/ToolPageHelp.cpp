// The carving page's hint button and its power pips, the rolling counters of operations and undos
// left, the help pictures of the first levels, and the designer's plan list.
#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "carving/ToolPageMediator.h"
#include "data/GameConfigs.h"
#include "data/GameSettingData.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "framework/managers/ResMgr.h"
#include "framework/screens/AudioMgr.h"
#include "framework/screens/UtilPopup.h"
#include "framework/util/MethodExtendWidget.h"

namespace game {

using engine::GameObject;
using engine::Ref;
using engine::Transform;

namespace {

// Runs four parts of the carving page on the state in proxy_ and the widgets in page_. A hint
// press is counted, answered with effects, and half a second later redraws the pips from the
// count. The two counters each roll between a pair of texts, with a flag telling which one is
// shown. Help starts in CheckHelpTexture, turns between two picture slots, and ends in
// OnHelpTextureClose, which records the level's help as seen and gives the controls back. Plan
// rows are named by their index when built, and GetAngleByIndex later finds them by that name.
constexpr std::string_view kHintSound = "e11";
constexpr std::string_view kHintAnimation = "LevelScene_Canvas_ani04";
constexpr std::string_view kHelpOpenSound = "e03";
constexpr std::string_view kHelpTurnSound = "e04";
constexpr std::string_view kHelpCloseSound = "a01";
constexpr std::string_view kHelpCloseAction = "UIToolPage_helpClose";
constexpr std::string_view kHelpTapTween = "OnHelpTextureTap";
constexpr std::string_view kHandleRollTween = "handleCmp";
constexpr std::string_view kRevokeRollTween = "revokeCmp";
constexpr std::string_view kHelpPictureName = "DetailTex";
constexpr std::string_view kHelpButtonKey = "G_25";
// Upper bound on the pips handled in each bar; a bar with fewer children stops at its own child
// count.
constexpr int kPowerSlots = 5;
// How far a counter text travels in one roll, in anchored position units: the new number starts
// this far from the rest place and the old one ends this far on the other side.
constexpr float kRollHeight = 40;
const engine::Color kCounterColour(241 / 255.f, 195 / 255.f, 137 / 255.f, 1);
const engine::Color kCounterOverColour(128 / 255.f, 128 / 255.f, 128 / 255.f, 1);

// Can be null, so callers test it before they start or kill a tween.
engine::TweenManager* Tweens() { return engine::TweenManager::Current(); }

// The graphic's alpha or colour, tweened by the graphic itself (it dies with it).
void FadeGraphic(const Ref<engine::ui::Graphic>& graphic, float alpha, float seconds) {
    // Without a tween manager the alpha stays as it was, whereas FadeGroup jumps to its end value.
    if (!graphic || !Tweens()) return;
    engine::ui::Graphic* g = graphic.get();
    Tweens()->To(engine::TweenOwner(graphic), [g] { return g->color.a; }, [g](float a) { g->color.a = a; }, alpha, seconds);
}

void TintGraphic(const Ref<engine::ui::Graphic>& graphic, const engine::Color& colour, float seconds) {
    if (!graphic || !Tweens()) return;
    engine::ui::Graphic* g = graphic.get();
    Tweens()->To(engine::TweenOwner(graphic), [g] { return g->color; }, [g](engine::Color c) { g->color = c; }, colour,
                 seconds);
}

// A missing parent, path or component gives an empty Ref, which FadeGraphic ignores, so callers
// pass the result on unchecked.
Ref<engine::ui::Graphic> GraphicAt(Transform* parent, std::string_view path) {
    Transform* at = parent ? parent->Find(path) : nullptr;
    return at ? at->gameObject().GetComponent<engine::ui::Graphic>() : Ref<engine::ui::Graphic>();
}

// A group's alpha over the time; it takes touches when done exactly when `clicksAfter`.
void FadeGroup(const Ref<engine::ui::CanvasGroup>& group, float alpha, float seconds, bool clicksAfter,
               engine::Ease ease = engine::Ease::OutQuad) {
    if (!group) return;
    // Touches are shut off for the whole fade, even when the group is fading in, so a half-visible
    // button or panel cannot be pressed.
    group->blocksRaycasts = false;
    engine::ui::CanvasGroup* g = group.get();
    // With nothing to run the fade, the end state is set at once; otherwise the group would stay
    // deaf to touches.
    if (!Tweens()) {
        g->alpha = alpha;
        g->blocksRaycasts = clicksAfter;
        return;
    }
    Ref<engine::ui::CanvasGroup> keep = group;
    Tweens()
        ->To(engine::TweenOwner(group), [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, alpha, seconds)
        .SetEase(ease)
        .OnComplete([keep, clicksAfter] {
            if (keep) keep->blocksRaycasts = clicksAfter;
        });
}

// Gives an empty Ref for a missing button or one without a group, and FadeGroup does nothing with
// that.
Ref<engine::ui::CanvasGroup> GroupOf(const Ref<engine::ui::Button>& button) {
    return button ? button->gameObject().GetComponent<engine::ui::CanvasGroup>() : Ref<engine::ui::CanvasGroup>();
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search goes on after the inserted text, so a replacement that contains the searched
    // words is not replaced again. The searched words must not be empty, or the loop would never
    // end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string Joined(const ToolProxyRecords::Triple& v) {
    std::string out;
    // A comma goes before every number but the first, without spaces, which is the same shape as
    // the "0,0,0" that GetAngleByIndex returns when no plan is chosen.
    for (std::size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + fmt::format("{}", v[i]);
    return out;
}

}  // namespace

// The hint button ----------------------------------------------------------------------------------

void ToolPageMediator::OnQuestPress(engine::ui::Button& pressed) {
    // OnQuestClick sets enableButtons to true on both of its ways out, so nothing needs resetting
    // here.
    if (Latch(pressed)) OnQuestClick();
}

void ToolPageMediator::OnQuestClick() {
    ToolProxy& p = *proxy_;
    auto* global = GlobalMgr::Instance();
    // The first level teaches without hints.
    const bool firstLevel = global->dlcType == 0 && ToolProxy::LevelNumber() <= 1 && !p.isEditorMode;
    // Reached or passed, never merely equal: a limit lowered under the count still stops hints.
    const bool spent = menuRegistered_ && !p.isEditorMode && p.questUsage >= p.questUsageLimit;
    // With a limit of 3, the hint at usage 2 is granted and raises the count to 3, and the next
    // press ends here. Editor mode passes both tests, and so does a page without a registered menu
    // unless it is the first level.
    if (firstLevel || spent) {
        p.enableButtons = true;
        return;
    }
    if (menuRegistered_ && !p.isEditorMode) {
        // Counted at once although the pips change later, so a second press within the delay is
        // already tested against the new count.
        ++p.questUsage;
        // The delayed call holds the page only weakly: it does not keep the page alive, and if the
        // page has gone by then nothing is refreshed.
        std::weak_ptr<ToolPageMediator> self =
            std::dynamic_pointer_cast<ToolPageMediator>(facade() ? facade()->RetrieveMediator(MediatorName()) : nullptr);
        Util::DelayInvoke(engine::TweenOwner(*lifetime_), 0.5f, [self] {
            if (auto page = self.lock()) page->RefreshPowerBar();
        });
    }
    if (auto* audio = AudioMgr::Instance()) audio->PlaySound(kHintSound);
    if (const auto& quest = page_->btn_quest)
        for (std::string_view path : {"vfx_click_help/outline", "vfx_click_help/Animation_Kuang"})
            if (Transform* fx = quest->transform().Find(path)) {
                // Switched off and on again because an effect that is already active would not
                // start anew from SetActive(true) alone.
                fx->gameObject().SetActive(false);
                fx->gameObject().SetActive(true);
            }
    // Starts from time 0, so a hint asked for while the animation is still playing shows it from
    // the beginning.
    if (page_->makeAnimator) page_->makeAnimator->Play(kHintAnimation, 0, 0);
    ProcessAnalysis(true);
    p.enableButtons = true;
}

void ToolPageMediator::RefreshPowerBar() {
    if (!page_ || !page_->power_help) return;
    // Pips go out from the first slot on: with 2 hints used, slots 0 and 1 go dark and slots 2, 3
    // and 4 stay lit. A count above the number of slots just leaves them all dark.
    const int used = proxy_->questUsage;
    for (std::string_view bar : {"Power", "PowerA"}) {
        Transform* slots = page_->power_help->transform().Find(bar);
        if (!slots) continue;
        for (int i = 0; i < kPowerSlots && i < slots->childCount(); ++i) {
            Transform* on = slots->GetChild(i)->Find("On");
            if (!on) continue;
            auto light = on->gameObject().GetComponent<engine::ui::Graphic>();
            // A used pip that is still active is faded and left active, since switching it off
            // here would hide it before the fade could be seen. One that is already inactive falls
            // through and stays off.
            if (i < used && on->gameObject().activeSelf()) {
                FadeGraphic(light, 0, 1);
                continue;
            }
            const bool lit = i >= used;
            // A pip can be lit again when the count has gone down, so its alpha is brought back to
            // 1 as well as the object being switched on.
            if (lit) FadeGraphic(light, 1, 1);
            on->gameObject().SetActive(lit);
        }
    }
}

// Operations and undos left ------------------------------------------------------------------------

void ToolPageMediator::UpdateTipsText(bool begin) {
    if (!menuRegistered_ || !page_) return;
    const auto handle = ToolProxy::StageValue("handle"), revoke = ToolProxy::StageValue("revoke");
    // Both limits are needed: if the stage lacks either one, neither counter is touched.
    if (!handle || !revoke) return;
    // Either may go below zero when more was used than the stage allows. The sign drives toggles
    // and colours, while the number shown is held at 0.
    const int h = *handle - proxy_->handleCount, r = *revoke - proxy_->revokeCount;
    Transform* tips = page_->tipsCanvasGroup ? &page_->tipsCanvasGroup->transform() : nullptr;
    // Exactly 0 left still counts as within the limit. With a limit of 10 and 11 operations made,
    // h is -1 and the toggle fades out.
    FadeGraphic(GraphicAt(tips, "Handle/Toggle"), h >= 0 ? 1.f : 0.f, 0.5f);
    // The undo toggle also goes out when the operations are overspent, even with undos left; the
    // colour of the undo text below depends on the undos alone.
    FadeGraphic(GraphicAt(tips, "Revoke/Toggle"), h >= 0 && r >= 0 ? 1.f : 0.f, 0.5f);
    for (const auto& text : {page_->handleText0, page_->handleText1})
        TintGraphic(text, h >= 0 ? kCounterColour : kCounterOverColour, 0.5f);
    for (const auto& text : {page_->revokeText0, page_->revokeText1})
        TintGraphic(text, r >= 0 ? kCounterColour : kCounterOverColour, 0.5f);

    using TextRef = UIToolPage::TextRef;
    auto roll = [begin](const std::pair<TextRef, TextRef>& texts, bool& flag, int left, std::string_view id) {
        // The flag says which text of the pair is at rest in view: the first while false, the
        // second while true. It is kept on the page, so the roles carry over from one call to the
        // next.
        const TextRef& shown = flag ? texts.second : texts.first;
        const TextRef& next = flag ? texts.first : texts.second;
        const std::string value = std::to_string(std::max(left, 0));
        // An unchanged number does not roll. Going from 0 left to -1 also ends here, as both are
        // shown as "0", and only the colours and toggles change.
        if (!shown || !next || shown->text == value) return;
        // The last roll ends where it was going, so the rest place is where the shown text is.
        if (Tweens()) Tweens()->Kill(id, true);
        auto* shownRect = engine::ui::AsRectTransform(&shown->transform());
        auto* nextRect = engine::ui::AsRectTransform(&next->transform());
        if (!shownRect || !nextRect) return;
        const engine::Vector2 rest = shownRect->anchoredPosition();
        next->text = value;
        // At the beginning the leaving text takes the new number too, so no stale value is seen
        // rolling away.
        if (begin) shown->text = value;
        // If the rest place has y 0, the new text starts at 40 and moves to 0 while the old one
        // moves from 0 to -40.
        nextRect->SetAnchoredPosition(rest + engine::Vector2(0, kRollHeight));
        // Flipped before the tweens run, so a call that comes in the middle of a roll already
        // treats the incoming text as the shown one.
        flag = !flag;
        if (!Tweens()) {
            nextRect->SetAnchoredPosition(rest);
            shownRect->SetAnchoredPosition(rest - engine::Vector2(0, kRollHeight));
            return;
        }
        auto move = [id](const TextRef& text, engine::ui::RectTransform* rect, engine::Vector2 to) {
            Tweens()
                ->To(engine::TweenOwner(text), [rect] { return rect->anchoredPosition(); },
                     [rect](engine::Vector2 v) { rect->SetAnchoredPosition(v); }, to, 0.5f)
                .SetEase(engine::Ease::OutBack)
                .SetId(std::string(id));
        };
        move(next, nextRect, rest);
        move(shown, shownRect, rest - engine::Vector2(0, kRollHeight));
    };
    roll({page_->handleText0, page_->handleText1}, page_->handleFlag, h, kHandleRollTween);
    roll({page_->revokeText0, page_->revokeText1}, page_->revokeFlag, r, kRevokeRollTween);
}

// Help pictures ------------------------------------------------------------------------------------

const std::vector<std::string>* ToolPageMediator::HelpPictures() const {
    // The dictionary is keyed from zero: level number 1 reads entry 0.
    const auto it = proxy_->helpDic.find(ToolProxy::LevelNumber() - 1);
    // An empty list counts as no help at all, so a caller that gets a pointer can rely on at least
    // one picture. The pointer leads into helpDic and is good only while that entry stays
    // unchanged.
    return it == proxy_->helpDic.end() || it->second.empty() ? nullptr : &it->second;
}

void ToolPageMediator::HelpTexTranslate(GameObject& picture) {
    std::vector<Ref<GameObject>> objects;
    std::vector<Transform*> open{&picture.transform()};
    while (!open.empty()) {
        Transform* t = open.back();
        open.pop_back();
        objects.emplace_back(&t->gameObject());
        // Children are pushed last to first so that they come off the stack first to last. This
        // keeps the walk in hierarchy order, parent before children, which decides which text
        // counts as the first below.
        for (int i = t->childCount() - 1; i >= 0; --i) open.push_back(t->GetChild(i));
    }
    bool first = true;
    for (const auto& object : objects) {
        const std::string& name = object->name();
        const std::size_t bar = name.find("Text|");
        if (bar == std::string::npos) continue;
        auto text = object->GetComponent<engine::ui::Text>();
        if (!text) continue;
        // The key is what follows the five characters of "Text|" in the object's name: "Text|G_25"
        // looks up "G_25". A key without words gives an empty text.
        std::string words = GlobalData::AnalysisWords(std::string_view(name).substr(bar + 5)).value_or("");
        ReplaceAll(words, "\\n", "\n");
        ReplaceAll(words, "\\u", "\u3000");
        text->text = words;
        // The first translated text keeps the size and spacing from its template; those after it
        // are all set to 36 and 1. Objects without the tag or without a Text component do not use
        // up the first place.
        if (!first) {
            text->fontSize = 36;
            text->lineSpacing = 1;
        }
        first = false;
    }
}

void ToolPageMediator::MakeHelpPicture(const Ref<Transform>& slot, int index) {
    const std::vector<std::string>* pictures = HelpPictures();
    if (!slot || !pictures || index < 0 || index >= static_cast<int>(pictures->size())) return;
    // Removed at once rather than later, so that the slot does not hold two children of the same
    // name and the next Find gets the new one. This comes before the asset check, so a missing
    // picture leaves the slot empty.
    if (Transform* old = slot->Find(kHelpPictureName)) engine::DestroyImmediate(&old->gameObject());
    auto* res = ResMgr::Instance();
    auto share = res ? res->ShareRuntime() : nullptr;
    const std::string& name = (*pictures)[static_cast<std::size_t>(index)];
    if (!share || !share->Contains(name)) {
        engine::LogWarning(fmt::format("[ToolPageMediator.CheckHelpTexture] no help picture \"{}\"", name));
        return;
    }
    auto picture = share->LoadAsset<engine::Template>(name)->Instantiate(slot.get());
    if (!picture) return;
    picture->SetName(std::string(kHelpPictureName));
    picture->transform().SetAsFirstSibling();
    HelpTexTranslate(*picture);
}

void ToolPageMediator::BindHelpClose() {
    auto* global = GlobalMgr::Instance();
    global->ResumeEscapeKey();
    std::weak_ptr<ToolPageMediator> self =
        std::dynamic_pointer_cast<ToolPageMediator>(facade() ? facade()->RetrieveMediator(MediatorName()) : nullptr);
    // Bound under a fixed name because OnHelpTextureClose unbinds it by that same name. The weak
    // pointer makes the key do nothing once the page is gone.
    global->BindEscapeKey(std::string(kHelpCloseAction), *lifetime_, [self] {
        if (auto page = self.lock()) page->OnHelpTextureClose();
    });
}

void ToolPageMediator::ShowHelpCloseButtons() {
    BindHelpClose();
    // The buttons take touches only when the one-second fade is over, also when they were visible
    // before the call.
    for (const auto& button : {page_->btn_close1, page_->btn_close2}) FadeGroup(GroupOf(button), 1, 1, true);
}

// There are three outcomes. A level without pictures gives the controls back at once. Help not yet
// seen fades in after a wait, and the controls come back only when it is closed. Help already seen
// just shows the help button and gives the controls back.
void ToolPageMediator::CheckHelpTexture() {
    ToolProxy& p = *proxy_;
    auto* global = GlobalMgr::Instance();
    const std::vector<std::string>* pictures = HelpPictures();
    if (!pictures) {
        global->ResumeEscapeKey();
        SetCubeHandle(true, true, true, true);
        SetAllButtonState(true);
        return;
    }
    if (const auto& help = page_->btn_helpQuest)
        if (Transform* label = help->transform().Find("Text"))
            if (auto text = label->gameObject().GetComponent<engine::ui::Text>()) {
                text->text = GlobalData::AnalysisWords(kHelpButtonKey).value_or("");
                // Japanese wording gets the smaller size, every other language 45.
                text->fontSize = GameSettingData::LanguageValue() == engine::SystemLanguage::Japanese ? 30 : 45;
            }
    const Ref<engine::ui::CanvasGroup>& panel = page_->helpCanvasGroup;
    if (!panel) return;
    panel->gameObject().SetActive(true);
    Transform* texture = panel->transform().Find("Texture");
    Ref<Transform> slot0(texture ? texture->Find("0") : nullptr), slot1(texture ? texture->Find("1") : nullptr);
    MakeHelpPicture(slot0, 0);
    // A lone picture is put in both slots and slot 0 is hidden, so slot 1 shows it without any
    // turning.
    if (pictures->size() == 1) {
        MakeHelpPicture(slot1, 0);
        if (slot0) slot0->gameObject().SetActive(false);
    } else {
        MakeHelpPicture(slot1, 1);
        if (auto animator = texture ? texture->gameObject().GetComponent<engine::Animator>() : Ref<engine::Animator>())
            animator->Play("0", 0, 0);
        p.helpMapFlag = false;
    }
    const int levelNumber = ToolProxy::LevelNumber();
    // helpIdx is compared with the level number: at level 3 a value of 2 means this help is still
    // new, and closing it raises the value to 3.
    if (UserData::Get().helpIdx < levelNumber) {
        // Invisible and deaf to touches during the three-second wait, so the picture cannot be
        // turned before it is seen.
        panel->alpha = 0;
        panel->blocksRaycasts = false;
        // Closing is offered straight away only when the last picture is already the current one.
        // A single picture passes at index 0; with three pictures the player must first reach
        // index 2.
        if (p.helpTexIdx >= static_cast<int>(pictures->size()) - 1) {
            BindHelpClose();
            for (const auto& button : {page_->btn_close1, page_->btn_close2})
                if (auto group = GroupOf(button)) {
                    group->alpha = 1;
                    group->blocksRaycasts = true;
                }
        }
        Ref<engine::ui::CanvasGroup> keep = panel;
        Util::DelayInvoke(engine::TweenOwner(*lifetime_), 3.f, [keep] { FadeGroup(keep, 1, 1, true, engine::Ease::OutSine); });
        return;
    }
    global->ResumeEscapeKey();
    FadeGroup(GroupOf(page_->btn_helpQuest), 1, 1, true);
    SetCubeHandle(true, true, true, true);
    SetAllButtonState(true);
}

void ToolPageMediator::OnHelpOpenPress(engine::ui::Button& pressed) {
    // Opening does not set enableButtons back to true as the hint does; that happens when the help
    // is closed or a picture is tapped.
    if (Latch(pressed)) OnHelpTextureOpen();
}

void ToolPageMediator::OnHelpTextureOpen() {
    if (auto* audio = AudioMgr::Instance()) audio->PlaySound(kHelpOpenSound);
    SetAllButtonState(false);
    // The first three switches are off while the help is open, and OnHelpTextureClose puts them
    // back on.
    SetCubeHandle(false, false, false, true);
    if (page_->helpCanvasGroup) page_->helpCanvasGroup->gameObject().SetActive(true);
    FadeGroup(page_->helpCanvasGroup, 1, 1, true);
    FadeGroup(GroupOf(page_->btn_helpQuest), 0, 1, false);
    // Help seen before can be closed at once. For new help the close buttons wait until
    // OnHelpTextureTap reaches the last picture.
    if (UserData::Get().helpIdx >= ToolProxy::LevelNumber()) ShowHelpCloseButtons();
}

void ToolPageMediator::OnHelpTapPress(engine::ui::Button& pressed) {
    if (!pressed.interactable) return;
    OnHelpTextureTap();
    // Set even when the tap turned nothing, for example while a page was still turning.
    proxy_->enableButtons = true;
}

void ToolPageMediator::OnHelpTextureTap() {
    ToolProxy& p = *proxy_;
    const std::vector<std::string>* pictures = HelpPictures();
    const Ref<engine::ui::CanvasGroup>& panel = page_->helpCanvasGroup;
    // A single picture has nothing to turn to.
    if (!pictures || pictures->size() <= 1 || !panel) return;
    Transform* texture = panel->transform().Find("Texture");
    auto animator = texture ? texture->gameObject().GetComponent<engine::Animator>() : Ref<engine::Animator>();
    if (animator) {
        const engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
        // The page is still turning.
        if (!state.IsName("Null") && state.normalizedTime < 1) return;
    }
    if (Tweens()) Tweens()->Kill(kHelpTapTween, true);
    // Positive when the finger moved left: from x 500 to 300 gives 200, which turns forward. A
    // plain tap gives 0 and also turns forward.
    const float dx = p.startFingerPos.x - GetTouchPosition().x;
    const int count = static_cast<int>(pictures->size());
    const bool forward = dx >= 0;
    p.helpTexIdx += forward ? 1 : -1;
    // Taken before the index wraps. With three pictures, a forward turn from index 2 gives 3,
    // which still counts as having reached the last one although the index then becomes 0.
    const bool reachedLast = p.helpTexIdx >= count - 1;
    if (p.helpTexIdx >= count) p.helpTexIdx = 0;
    // Turning back from index 0 gives -1, which with three pictures becomes 2.
    if (p.helpTexIdx < 0) p.helpTexIdx = count - 1;
    // Turning back past the first picture reaches the last one too.
    if (reachedLast || p.helpTexIdx == count - 1) ShowHelpCloseButtons();
    Ref<Transform> behind(texture ? texture->Find(p.helpMapFlag ? "1" : "0") : nullptr);
    // The slot is filled before its animation starts, so the turn already shows the new picture.
    // With the flag false, slot "0" is filled, the flag turns true and state "0" plays; the next
    // turn does the same with slot "1".
    MakeHelpPicture(behind, p.helpTexIdx);
    p.helpMapFlag = !p.helpMapFlag;
    // The slot now in front: "1" while the flag is false.
    const std::string front = p.helpMapFlag ? "0" : "1";
    // Each slot has two animation states: the plain name turns forward, and the name with an "s"
    // turns back.
    if (animator) animator->Play(forward ? front : front + "s", 0, 0);
    if (auto* audio = AudioMgr::Instance()) audio->PlaySound(kHelpTurnSound);
}

void ToolPageMediator::OnHelpClosePress(engine::ui::Button& pressed) {
    if (!pressed.interactable) return;
    OnHelpTextureClose();
}

// Reached from both the close button and the escape key, so everything that ends the help has to
// happen here.
void ToolPageMediator::OnHelpTextureClose() {
    ToolProxy& p = *proxy_;
    if (auto* audio = AudioMgr::Instance()) audio->PlaySound(kHelpCloseSound);
    UserData& user = UserData::Get();
    // Recorded only while this level's help is still new, so reading old help again neither raises
    // the value nor saves it.
    if (user.helpIdx < ToolProxy::LevelNumber()) {
        ++user.helpIdx;
        UserData::SaveHelpIdx();
    }
    FadeGroup(GroupOf(page_->btn_helpQuest), 1, 1, true);
    // The panel object stays active, but at alpha 0 it no longer takes touches.
    FadeGroup(page_->helpCanvasGroup, 0, 1, false);
    // Without this the escape key would go on calling this method after the panel has closed.
    if (auto* global = GlobalMgr::Instance()) global->UnBindEscapeKey(kHelpCloseAction);
    SetCubeHandle(true, true, true, true);
    SetAllButtonState(true);
    p.enableButtons = true;
}

// The designer's plan list -------------------------------------------------------------------------

void ToolPageMediator::InitWinPlan() {
    ToolProxy& p = *proxy_;
    const auto& scroll = page_ ? page_->scrollGroup : Ref<engine::ui::ScrollRect>();
    // Rows are added and none removed, so the list is expected to be empty when this runs.
    if (!scroll || !scroll->content || !p.configJson) return;
    auto* res = ResMgr::Instance();
    auto share = res ? res->ShareRuntime() : nullptr;
    if (!share || !share->Contains(kPlanItemTemplate)) {
        engine::LogWarning("[ToolPageMediator.InitWinPlan] no plan item template");
        return;
    }
    auto item = share->LoadAsset<engine::Template>(kPlanItemTemplate);
    const auto& plans = p.configJson->WinDetail;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        auto row = item->Instantiate(scroll->content.get());
        if (!row) continue;
        // The name is the zero-based index, and GetAngleByIndex depends on it to find the row.
        row->SetName(std::to_string(i));
        // Scale and position are reset so that the row does not keep an offset or size from being
        // placed under the list.
        row->transform().SetLocalScale({1, 1, 1});
        row->transform().SetLocalPosition({0, 0, 0});
        auto setText = [&row](std::string_view path, const std::string& value) {
            Transform* at = row->transform().Find(path);
            if (!at) return;
            // The input field is tried first and a plain text second. Filling a field without
            // notifying keeps its change listeners from taking this for typing. A path that does
            // not exist is skipped.
            if (auto field = at->gameObject().GetComponent<engine::ui::InputField>()) field->SetTextWithoutNotify(value);
            else if (auto text = at->gameObject().GetComponent<engine::ui::Text>()) text->text = value;
        };
        // The label counts from 1 while the row's name counts from 0, so row "0" is labelled 方案1.
        setText("Text", fmt::format("方案{}", i + 1));
        setText("Text_rotate/InputField1", Joined(plans[i].Angle1));
        setText("Text_rotate2/InputField2", Joined(plans[i].Angle2));
        setText("Text_direction/InputField3", plans[i].Direction);
        // Comes after the fields are filled, so the row is complete when it is wired.
        WirePlanItem(*row);
    }
}

std::string ToolPageMediator::GetAngleByIndex(int index, std::string_view path) {
    // With no plan chosen, no row is read: index 3 gives "X" and any other index "0,0,0".
    if (proxy_->currentPlan == -1) return index == 3 ? "X" : "0,0,0";
    const auto& scroll = page_ ? page_->scrollGroup : Ref<engine::ui::ScrollRect>();
    Transform* row = scroll && scroll->content ? scroll->content->Find(std::to_string(index)) : nullptr;
    Transform* at = row ? row->Find(path) : nullptr;
    auto field = at ? at->gameObject().GetComponent<engine::ui::InputField>() : Ref<engine::ui::InputField>();
    // A missing list, row or field gives an empty string, which differs from the "0,0,0" returned
    // when no plan is chosen.
    if (!field) return {};
    std::string upper = field->text();
    // Letters are raised, so "x" becomes "X", while digits and commas stay. The cast to unsigned
    // char is needed because toupper is undefined for negative values, which bytes of non-ASCII
    // text can have.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The field is made to show the same text that is returned, without setting off its change
    // listeners.
    field->SetTextWithoutNotify(upper);
    return upper;
}

}  // namespace game
