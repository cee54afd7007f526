/*
 * Builds a menu page by hand and connects it to its mediator, so that tests deriving from the
 * fixture can press and swipe with scripted input and read the result from the page. The
 * constructor sets the order: scenes, event system, widget tree, mediator over the finished page,
 * then the listeners that lead presses to that mediator. SetUp runs a frame before the test body.
 * The input helpers queue their events and step until the queue is empty, and the reading helpers
 * look up widgets and animator layers by the same names and indices the build used.
 */
#pragma once
// The menu page's title pages headless, on the scripted transport and a stepped clock: a page
// object laid out in screen pixels with every widget the title pages use, its menu animator
// (page moves of 0.8 s on layers 4 and 5, entries on layer 0), and the page's mediator
// registered over the menu's proxy. Presses go through the real input path (Click, Drag).
//
//   y 1850  btn_back (100), btn_dlc (250), btn_popup (1000; hung from the top edge)
//   y 1750  p1 … p5 (title-bar points)
//   y 1600  TitlePoint: Craft … Setting
//   y 1500  btn_left (80)            btn_right (1000)
//   y 1000  btn_into, 1080 × 800 (the title surface)
//   y  500  btn_enter
//   y  100  side buttons: user, shop, home, mail, notice, quest
//
// The showroom scene is a scene of the test's own, with one root object "Showroom".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/input/ScriptedInput.h"
#include "engine/json/Json.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShineSweep.h"
#include "engine/ui/Text.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/screens/VUIMgr.h"
#include "framework/util/MethodExtendWidget.h"
#include "menu/MenuFixture.h"
#include "menu/MenuPageMediator.h"
#include "menu/MenuScenes.h"
#include "menu/MenuTitleNames.h"
#include "menu/UIMenuPage.h"

namespace menu_test {

using engine::GameObject;
using engine::Ref;
using engine::Vector2;
using engine::ui::Button;
using engine::ui::CanvasGroup;
using game::MenuPageMediator;
using game::UIMenuPage;
using PageMove = MenuProxy::PageMoveEnum;

// Length of the page-move clips on both layers 4 and 5. FinishMove's 1.5 s has to stay longer than
// this.
inline constexpr float kPageMoveSeconds = 0.8f;

// Layer 0 the entries, 4 the incoming page states, 5 the outgoing ones, 6 the window.
inline engine::Json MenuController() {
    using engine::Json;
    // Collects clips as a side effect of each clip() call below, so it may go into the result only
    // after the last state has been made.
    Json clips = Json::array();
    // Returns the name it was given, so that a call can sit inside state(). The clips have a
    // length but no tracks: a state takes its time without moving any widget.
    auto clip = [&clips](const std::string& name, float length) {
        clips.push_back({{"name", name}, {"length", length}, {"tracks", Json::array()}});
        return name;
    };
    auto state = [](const std::string& name, const std::string& clipName) {
        return Json{{"name", name}, {"clip", clipName}};
    };
    // Idle names no clip and is the default state of each layer, so a layer rests there until
    // something plays another state.
    Json entries = Json::array({Json{{"name", "Idle"}}});
    for (const char* name : {"StartTop", "Enter0", "Enter1", "Enter2", "Enter3", "Enter4", "EnterOut0", "EnterOut1",
                             "EnterOut2", "EnterOut3", "EnterOut4"})
        entries.push_back(state(name, clip(name, 1.f)));
    // Twice as long as the other entry clips, hence outside the loop.
    entries.push_back(state("EnterShow0", clip("EnterShow0", 2.f)));
    Json incoming = Json::array({Json{{"name", "Idle"}}});
    Json outgoing = Json::array({Json{{"name", "Idle"}}});
    // Five pages by two sides give ten states on each of the two layers. Page 3 leftwards is
    // "3_left" on layer 4 and "3_left_out" on layer 5, of equal length, so two halves started
    // together end together.
    for (int i = 0; i < 5; ++i)
        for (const char* side : {"_left", "_right"}) {
            const std::string in = std::to_string(i) + side;
            incoming.push_back(state(in, clip(in, kPageMoveSeconds)));
            outgoing.push_back(state(in + "_out", clip(in + "_out", kPageMoveSeconds)));
        }
    // Takes the states by value, so the one idle list can be handed to three layers and stay
    // intact.
    auto layer = [](const std::string& name, Json states) {
        return Json{{"name", name}, {"defaultState", "Idle"}, {"states", std::move(states)}};
    };
    // Filler for layers 1 to 3. They hold nothing but Idle, yet without them the page moves would
    // slip down from indices 4 and 5.
    Json idle = Json::array({Json{{"name", "Idle"}}});
    Json window = Json::array({Json{{"name", "Idle"}}, state("window_Animation", clip("window_Animation", 1.f))});
    // The position in this array is the layer index that Layer() takes: In is 4, Out is 5, Window
    // is 6.
    Json layers = Json::array({layer("Base", entries), layer("L1", idle), layer("L2", idle), layer("L3", idle),
                               layer("In", incoming), layer("Out", outgoing), layer("Window", window)});
    return Json{{"clips", clips}, {"layers", layers}};
}

class TitlePagesFixture : public MenuFixture {
protected:
    // BuildPage hangs the page under ui->normalRoot, so ui must be set first. BindInput copies a
    // weak pointer from mediator; run any earlier, it would copy an empty one and every press
    // would be dropped at lock().
    TitlePagesFixture() {
        game::RegisterMenuScenes(context->scenes());
        context->scenes().RegisterScene(std::string(game::kExhibitionSceneName), [](engine::SceneId) {
            GameObject::Create("Showroom");
        });
        engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
        ui = game::VUIMgr::Instance();
        BuildPage();
        mediator = std::make_shared<MenuPageMediator>(std::string(MenuPageMediator::kTypeName), Ref<GameObject>(pageObject));
        context->facade().RegisterMediator(mediator);
        BindInput();
    }
    // Gives the page its first frame before the test body sends any input.
    void SetUp() override { Step(); }

    // Widgets -------------------------------------------------------------------------------------

    Ref<GameObject> Rect(const std::string& name, engine::Transform* parent, Vector2 centre, Vector2 size) {
        auto go = GameObject::Create(name, parent);
        auto& rect = engine::ui::EnsureRectTransform(*go);
        // With both anchors in the parent's lower left corner, the size delta is the size itself
        // and the position counts in pixels from that corner.
        rect.SetAnchors({0, 0}, {0, 0});
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(centre);
        return go;
    }
    // A rectangle over the whole of its parent, so its children are placed in screen pixels.
    Ref<GameObject> Full(const std::string& name, engine::Transform* parent) {
        auto go = GameObject::Create(name, parent);
        auto& rect = engine::ui::EnsureRectTransform(*go);
        // The anchors span the parent, so a size delta of zero means no margin on any side.
        rect.SetAnchors({0, 0}, {1, 1});
        rect.SetSizeDelta({0, 0});
        rect.SetAnchoredPosition({0, 0});
        return go;
    }
    Ref<CanvasGroup> Group(const Ref<GameObject>& go) { return go->AddComponent<CanvasGroup>(); }
    Ref<Button> MakeButton(const std::string& name, engine::Transform* parent, Vector2 centre, Vector2 size = {160, 100}) {
        auto go = Rect(name, parent, centre, size);
        // The image is the graphic the pointer hits; the button has no other one of its own.
        go->AddComponent<engine::ui::Image>();
        return go->AddComponent<Button>();
    }
    Ref<Button> WithDot(Ref<Button> button) {
        // Rect measures from the parent's lower left corner, so {0, 0} centres the dot on that
        // corner of the button, not on its middle. The same button comes back, which lets the call
        // wrap MakeButton.
        Rect("Dot", &button->transform(), {0, 0}, {10, 10})->AddComponent<engine::ui::Image>();
        return button;
    }

    // Makes a new sprite at each call, so pointSelect and pointNormal are different objects and
    // can be told apart by pointer.
    static std::shared_ptr<engine::Sprite> TestSprite() {
        return engine::Sprite::Create(std::make_shared<engine::Texture2D>(2, 2), engine::Rect{0, 0, 2, 2});
    }

    void BuildPage() {
        pageObject = Full("UIMenuPage", ui->normalRoot.get());
        pageGroup = Group(pageObject);
        // The component is attached with its widget references still empty. The rest of this
        // method fills them, and no frame may run before it has finished.
        page = pageObject->AddComponent<UIMenuPage>();
        UIMenuPage& v = *page;
        auto base = Full("CanvasMenu", &pageObject->transform());
        v.baseCg = Group(base);
        auto main = Full("MainMenu", &base->transform());
        v.mainMenuCg = Group(main);
        v.mainAnimator = main->AddComponent<engine::Animator>();
        v.mainAnimator->SetController(MenuController());
        Group(Full("VideoPlayer", &main->transform()));

        auto titles = Full("TitlePage", &main->transform());
        v.titlePage = Group(titles);
        for (std::string_view child : game::kTitlePageChild) Full(std::string(child), &titles->transform());
        // Relies on the loop above having made a child named "3".
        Full("Effect_Titelpage_ani08", titles->transform().Find("3"));

        v.btn_into = MakeButton("btn_into", &main->transform(), {540, 1000}, {1080, 800});
        v.btn_enter = MakeButton("btn_enter", &main->transform(), {540, 500}, {300, 120});
        v.btn_left = MakeButton("btn_left", &main->transform(), {80, 1500});
        v.btn_right = MakeButton("btn_right", &main->transform(), {1000, 1500});
        for (const auto& arrow : {v.btn_left, v.btn_right}) arrow->gameObject().AddComponent<engine::ui::ShineSweep>();

        v.TitlePoint = Rect("TitlePoint", &main->transform(), {540, 1600}, {400, 140});
        Group(v.TitlePoint);
        // Named from the same array that Blur() indexes by page number.
        for (std::string_view name : game::kTitleImageName) {
            auto image = Full(std::string(name), &v.TitlePoint->transform());
            image->AddComponent<engine::ui::Image>();
            Group(image);
        }
        v.pointSelect = TestSprite();
        v.pointNormal = TestSprite();
        v.pointShow = Full("PointShow", &main->transform());
        // Names count from 1 but titleButton from 0: p1 is titleButton[0] at x 440, p5 is
        // titleButton[4] at x 840.
        for (int i = 1; i <= 5; ++i) {
            auto point = MakeButton("p" + std::to_string(i), &v.pointShow->transform(), {340.f + 100.f * i, 1750}, {20, 20});
            Full("Image", &point->transform())->AddComponent<engine::ui::Image>();
            v.titleButton.push_back(point);
        }
        v.fx_spread = Full("fx_spread", &main->transform());
        v.fx_font = Full("fx_font", &main->transform());
        v.greenDotCg = Group(Full("GreenDot", &main->transform()));

        // The toggle hangs from the top edge, as the bar folds down from there.
        v.btn_popup = WithDot(MakeButton("btn_popup", &base->transform(), {1000, -70}, {100, 100}));
        // The offset given above now counts from the top left corner: 70 px below the top of a
        // 1920 px high screen is y 1850.
        engine::ui::AsRectTransform(&v.btn_popup->transform())->SetAnchors({0, 1}, {0, 1});
        v.btn_popup->highlightedSprite = TestSprite();
        v.btn_popup->disabledSprite = TestSprite();
        // The bar folds down from the top edge, beside the toggle and clear of the arrow below it.
        auto bar = Rect("PopupBar", &base->transform(), {880, -130}, {100, 0});
        engine::ui::AsRectTransform(&bar->transform())->SetAnchors({0, 1}, {0, 1});
        // With the pivot on the upper edge, y -130 places that edge and added height grows
        // downwards. The bar starts folded, at height 0.
        engine::ui::AsRectTransform(&bar->transform())->SetPivot({0.5f, 1.f});
        bar->AddComponent<engine::ui::Image>();
        bar->AddComponent<engine::ui::RectMask2D>();
        v.popupBar = Ref<engine::ui::RectTransform>(engine::ui::AsRectTransform(&bar->transform()));
        float x = 100;
        // x serves as both place and name: btn_user is "side100" at x 100, btn_shop "side250", and
        // so on to btn_quest, "side850".
        for (auto* field : {&v.btn_user, &v.btn_shop, &v.btn_home, &v.btn_mail, &v.btn_notice, &v.btn_quest}) {
            *field = WithDot(MakeButton("side" + std::to_string(static_cast<int>(x)), &base->transform(), {x, 100}, {100, 100}));
            x += 150;
        }
        // The cover's, the tips' and the overlays' buttons, in two rows above the side buttons.
        int slot = 0;
        // Six to a row, by remainder and whole division: btn_helper is slot 7, so column 1 and row
        // 1, at x 250 and y 370. The upper row ends at y 420, below btn_enter, whose lower edge is
        // at 440.
        for (auto* field : {&v.btn_cover, &v.btn_ageTip, &v.btn_ageConfirm, &v.btn_link, &v.btn_done, &v.btn_qaclose,
                            &v.btn_qaopen, &v.btn_helper, &v.btn_logout, &v.btn_customTip, &v.btn_agreement, &v.btn_ar}) {
            *field = MakeButton("button" + std::to_string(slot), &base->transform(),
                                {100.f + 150.f * static_cast<float>(slot % 6), 250.f + 120.f * static_cast<float>(slot / 6)},
                                {100, 100});
            ++slot;
        }
        Full("Text", &v.btn_link->transform())->AddComponent<engine::ui::Text>()->text = "https://joinery.example.org";
        v.btn_back = MakeButton("btn_back", &base->transform(), {100, 1850}, {100, 100});
        Group(Ref<GameObject>(&v.btn_back->gameObject()));
        v.btn_dlc = MakeButton("btn_dlc", &base->transform(), {250, 1850}, {100, 100});
        Group(Ref<GameObject>(&v.btn_dlc->gameObject()));

        auto level = Full("LevelPage", &base->transform());
        v.levelPage = Group(level);
        for (const char* path : {"Bg", "Scroller"}) Full(path, &level->transform());
        for (int i = 0; i < 2; ++i) {
            // The names run crosswise: Scroller0 and Scroller1 go under "Bg", ScrollerBg0 and
            // ScrollerBg1 under "Scroller".
            Full("Scroller" + std::to_string(i), level->transform().Find("Bg"));
            Full("ScrollerBg" + std::to_string(i), level->transform().Find("Scroller"));
        }
        auto top = Full("ScrollTop", &base->transform());
        v.scrollTop = Group(top);
        for (int i = 0; i < 2; ++i) Full("Style" + std::to_string(i), &top->transform());
        auto topScreen = Full("TopScreen", &base->transform());
        v.topScreen = topScreen->AddComponent<engine::ui::Image>();
        // This image covers the whole screen and is created after the buttons. As a raycast target
        // it would take their presses; the same holds for glowShadow below.
        v.topScreen->raycastTarget = false;
        // The level map's glow overlay, clear: the back key may be resumed.
        v.glowShadow = Full("GlowShadow", &base->transform())->AddComponent<engine::ui::Image>();
        v.glowShadow->color = {0, 0, 0, 0};
        v.glowShadow->raycastTarget = false;
        v.enterBoard = Full("EnterBoard", &base->transform());
        Group(v.enterBoard);
        v.qaCg = Group(Full("QaTip", &base->transform()));
        // The panel starts closed: unseen, and letting presses through.
        v.qaCg->alpha = 0;
        v.qaCg->blocksRaycasts = false;
        v.unlockCg = Group(Full("Unlock", &base->transform()));
        v.unlockCg->blocksRaycasts = false;
    }

    // What the registration gives the page's widgets: the dispatcher on every button, the
    // swipe handlers on the title surface and the enter button.
    void BindInput() {
        // The listeners hold the mediator weakly, so they don't prolong its life, and a press
        // after it has gone does nothing.
        std::weak_ptr<MenuPageMediator> weak = mediator;
        game::MethodExtend::BindUIClick(*page, *owner, [weak](engine::ui::PointerEventData& e) {
            if (auto m = weak.lock()) m->OnButtonClick(e);
        });
        // These two get down and up handlers besides the click, since a swipe is judged from where
        // the pointer went down and came up. The other buttons report clicks alone.
        for (const auto& button : {page->btn_into, page->btn_enter}) {
            auto& listener = game::PointerEventListener::Get(button->gameObject());
            listener.SetOnDown(*owner, [weak](engine::ui::PointerEventData& e) {
                if (auto m = weak.lock()) m->OnPointerDown(e);
            });
            listener.SetOnUp(*owner, [weak](engine::ui::PointerEventData& e) {
                if (auto m = weak.lock()) m->OnPointerUp(e);
            });
        }
    }

    // Input ---------------------------------------------------------------------------------------

    void Play() {
        while (input.pendingFrames() > 0) Step();
        // One frame beyond the last scripted one, so that what the final event started has had an
        // update before the test looks.
        Step();
    }
    static Vector2 CentreOf(const engine::Component& widget) {
        // Measured at the time of the call, so a widget that has moved is pressed where it now
        // stands. One without a rectangle gives the screen's lower left corner.
        auto* rect = engine::ui::AsRectTransform(&widget.transform());
        return rect ? rect->screenRect().center() : Vector2{0, 0};
    }
    void Click(const engine::Component& widget) {
        // The press goes to a place, not to the widget: anything lying in front of it there takes
        // the press instead.
        input.Click(CentreOf(widget));
        Play();
    }
    // A swipe across the title surface from its centre by dx (a few steps, horizontally).
    void Swipe(float dx, Vector2 to = {-1, -1}) {
        const Vector2 from = CentreOf(*page->btn_into);
        // A negative to.x means no target was given. Swipe(-300) drags from (540, 1000) to (240,
        // 1000); Swipe(0, {540, 1300}) drags 300 px straight up, and dx is then ignored.
        input.Drag(from, to.x < 0 ? Vector2{from.x + dx, from.y} : to, 4);
        Play();
    }
    void RunForSeconds(float seconds) { RunFor(seconds); }
    // Until the page move under way has ended (the incoming state past 0.65, checked at the end
    // of a frame) and its title bar has come in.
    void FinishMove() { RunFor(1.5f); }

    engine::AnimatorStateInfo Layer(int layer) { return page->mainAnimator->GetCurrentAnimatorStateInfo(layer); }
    float Blur(int pageIdx) {
        // pageIdx must lie within kTitleImageName, as the index is not checked. A missing image
        // gives -1, which a test can tell from a blur of 0.
        auto* image = page->TitlePoint->transform().Find(game::kTitleImageName[static_cast<std::size_t>(pageIdx)]);
        return image ? image->gameObject().GetComponent<engine::ui::Image>()->blurFactor : -1.f;
    }
    // Takes the number in the point's name, 1 to 5; any other gives an empty reference.
    Ref<GameObject> PagePoint(int number) {
        auto* at = page->pointShow->transform().Find("p" + std::to_string(number));
        return at ? Ref<GameObject>(&at->gameObject()) : Ref<GameObject>();
    }
    // Reads the child's own flag, so it can be true under an inactive parent. A missing child
    // counts as inactive.
    bool TitleChildActive(std::string_view child) {
        auto* at = page->titlePage->transform().Find(child);
        return at && at->gameObject().activeSelf();
    }
    static bool EscapeKeyOn() { return game::GlobalMgr::Instance()->esckeyEnable; }
    static engine::TweenManager& Tweens() { return *engine::TweenManager::Current(); }

    game::VUIMgr* ui = nullptr;
    Ref<GameObject> pageObject;
    Ref<CanvasGroup> pageGroup;
    Ref<UIMenuPage> page;
    std::shared_ptr<MenuPageMediator> mediator;
    // Passed as the owner of each listener BindInput sets. Being the last member, it is destroyed
    // first, while mediator and the page references still exist.
    std::unique_ptr<engine::Object> owner = std::make_unique<engine::Object>();
};

}  // namespace menu_test
