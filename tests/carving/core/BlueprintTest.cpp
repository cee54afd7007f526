// The blueprint of an official level on the carving page: its title layout, its content locked
// and open, the opening and closing animations with a back press that comes too early, and the
// purchase with coins through the game server (on the scripted transport): exactly the price
// sends one request for the level on show, one coin less asks about the shop and sends nothing.
#include <gtest/gtest.h>

#include "carving/CarvingFixture.h"
#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/ui/Image.h"
#include "framework/config/BundleVersion.h"
#include "framework/screens/ScreenNames.h"
#include "framework/screens/VUIMgr.h"
#include "net/NetMgr.h"
#include "protocol/Wire.h"
#include "support/FakeHttpTransport.h"

namespace {

using engine::GameObject;
using engine::Ref;
using game::ToolPageMediator;
using game::UserData;
using testing_support::FakeHttpAnswer;

// Requests are scripted and counted under this base plus a path, and SetUp gives the build the
// same constant, so both sides have to use it for a scripted answer to be found.
const std::string kBase = "https://game.test/";
// SetUp stores this key in GlobalData and Ok enciphers the replies with it. The two must stay the
// same key, or the game could not read an answer.
const std::string kSessionKey = "S3ssion-Key-0042";

// The first title has 32 characters and breaks after its 22nd, the space before the last word, so
// no word is split and the space stays in front of the line break.
TEST(BlueprintTitleTest, LongTitlesBreakAfterTwentyEightCharactersAndShortOnesShrinkInJapanese) {
    EXPECT_EQ(ToolPageMediator::LongMapTitle("Aaaaaaaaaa Bbbbbbbbbb Cccccccccc"), "Aaaaaaaaaa Bbbbbbbbbb \nCccccccccc");
    EXPECT_EQ(ToolPageMediator::LongMapTitle("Single tenon"), "Single tenon");
    EXPECT_EQ(ToolPageMediator::LongMapTitle(""), "");
    struct Row {
        int length;
        bool japanese;
        // Lengths 9 and 10 lie on either side of the step from 60 to 44, and 30 gets the same 34
        // as 16. Without the Japanese flag, length 16 keeps the full 60.
        int size;
    } rows[] = {{16, true, 34}, {10, true, 44}, {9, true, 60}, {30, true, 34}, {16, false, 60}};
    for (const Row& r : rows)
        EXPECT_EQ(ToolPageMediator::ShortMapTitleFontSize(r.length, r.japanese), r.size) << r.length << " " << r.japanese;
}

class BlueprintTest : public carving_test::CarvingFixture {
protected:
    // The base fixture goes first because the context is used right after it. The server address,
    // transport, configs, login and key are all in place before PlayLevel builds the page. A
    // failed ASSERT here keeps the test body from running, so the tests use view, stage and price
    // unchecked.
    void SetUp() override {
        CarvingFixture::SetUp();
        game::BundleVersion build;
        build.serverUrls[0] = kBase;
        build.curServerUrl = game::ServerType::corvane;
        context->EmplaceService<game::BundleVersion>(build);
        fake = &testing_support::FakeHttpTransport::Install(context->http());
        ASSERT_TRUE(game::GameConfigs::InitNormalConfig());
        ASSERT_TRUE(game::GameConfigs::InitCraftConfig());
        UserData& user = UserData::Get();
        user.curLoginStatus = game::LoginState::success;
        user.userId = 1000;
        ASSERT_TRUE(game::GlobalData::Get().SetAesKey(kSessionKey));
        page = PlayLevel(0, 103);
        ASSERT_TRUE(page && page->built());
        // A raw pointer that does not keep the page alive; it serves only while the page stays
        // open.
        view = page->page().get();
        stage = game::ToolProxy::Stage();
        // Unlock casts stage to size_t, so a stage of -1 would turn into a huge index.
        ASSERT_GE(stage, 0);
        ASSERT_TRUE(ToolPageMediator::MapPrice());
        price = *ToolPageMediator::MapPrice();
        page->SetCubeHandle(true, true, false, true);
    }
    // The outer answer is a success even for a refused purchase; the refusal is told by "success":
    // false inside the enciphered body.
    static FakeHttpAnswer Ok(const engine::Json& body) {
        return FakeHttpAnswer::Reply(200, protocol::EncipherJson(body, kSessionKey).value_or(""), {{"errcode", "0001"}});
    }
    // Counts 60 steps to the second and drops any fraction: 0.6 runs 36 frames.
    void Run(float seconds) {
        for (int frames = static_cast<int>(seconds * 60); frames > 0; --frames) Step();
    }
    // Returns a reference into the saved craft data, so tests both read the unlock mark and set
    // it.
    int& Unlock() { return UserData::Get().curCraftData().subMapUnlock[static_cast<std::size_t>(stage)]; }
    bool MapShown() const { return view->mapCanvasGroup->gameObject().activeSelf() && view->mapCanvasGroup->alpha > 0.99f; }

    testing_support::FakeHttpTransport* fake = nullptr;
    std::shared_ptr<ToolPageMediator> page;
    game::UIToolPage* view = nullptr;
    int stage = -1, price = 0;
};

TEST_F(BlueprintTest, TheBlueprintShowsTheLevelsPictureLockedOrOpen) {
    ASSERT_TRUE(view->mapDown && view->mapDown->sprite);
    EXPECT_EQ(view->mapDown->sprite->name(), "s103b");
    auto cover = view->lockMapCg->gameObject().GetComponent<engine::ui::Image>();
    ASSERT_TRUE(cover && cover->sprite);
    EXPECT_EQ(cover->sprite->name(), "s103_c");
    EXPECT_EQ(Unlock(), 0);
    EXPECT_EQ(view->mapDown->color.a, 0.f);
    EXPECT_EQ(view->lockMapCg->alpha, 1.f);

    // Writing the record does not touch the view; InitMapItemData applies it, which swaps the
    // alphas of picture and cover.
    Unlock() = 1;
    page->InitMapItemData();
    EXPECT_EQ(view->mapDown->color.a, 1.f);
    EXPECT_EQ(view->lockMapCg->alpha, 0.f);
    EXPECT_FALSE(view->lockMapCg->blocksRaycasts);
    // An open blueprint needs no purchase prompt.
    Click(view->btn_map);
    EXPECT_FALSE(view->PurchaseCg->blocksRaycasts);
}

// The map is fully opaque 0.6 s after the click, yet a back press then is ignored, so opacity
// alone does not make it closable. At 1.9 s the same press closes it.
TEST_F(BlueprintTest, ABackPressBeforeTheBlueprintHasUnrolledLeavesItOpen) {
    Click(view->btn_map);
    EXPECT_TRUE(view->PurchaseCg->blocksRaycasts);
    EXPECT_EQ(view->TextBox->GetComponent<engine::ui::Text>()->text, std::to_string(price));
    Run(0.6f);
    EXPECT_TRUE(MapShown());
    Click(view->Btn_mapback);
    Run(0.8f);
    EXPECT_TRUE(MapShown()) << "closed before it had unrolled";
    // The ignored press must not leave the page's buttons disabled.
    EXPECT_TRUE(page->proxy()->enableButtons);
    Run(0.5f);
    Click(view->Btn_mapback);
    Run(1.f);
    EXPECT_FALSE(view->mapCanvasGroup->gameObject().activeSelf());
    EXPECT_FALSE(view->mapCanvasGroup->blocksRaycasts);
    EXPECT_TRUE(page->proxy()->enableButtons);
    // And it opens again.
    Click(view->btn_map);
    Run(1.f);
    EXPECT_TRUE(MapShown());
}

TEST_F(BlueprintTest, ExactlyThePriceBuysTheBlueprintOfTheLevelOnShowOnce) {
    UserData::Get().curCoin = price;
    fake->Script(kBase + "player/cost", Ok({{"success", true}, {"coin", 0}}));
    Click(view->btn_map);
    // Lets the opening finish before the purchase button is pressed.
    Run(1.5f);
    Click(view->btn_purchaseMap);
    // A second press while the answer is on its way sends nothing more.
    Click(view->btn_purchaseMap);
    Run(0.5f);
    ASSERT_EQ(fake->RequestsTo(kBase + "player/cost").size(), 1u);
    EXPECT_EQ(Unlock(), 1);
    EXPECT_EQ(UserData::Get().curCoin, 0);
    EXPECT_EQ(view->mapItemText->text, "0");
    // The record and coin text change first; the picture's fade is checked only after these
    // further 72 frames.
    Run(1.2f);
    EXPECT_FLOAT_EQ(view->mapDown->color.a, 1.f);
    EXPECT_FLOAT_EQ(view->lockMapCg->alpha, 0.f);
}

// No answer is scripted, as the shortage has to be noticed before anything is sent.
TEST_F(BlueprintTest, OneCoinShortAsksAboutTheShopAndSendsNothing) {
    UserData::Get().curCoin = price - 1;
    Click(view->btn_map);
    Run(1.5f);
    Click(view->btn_purchaseMap);
    Run(0.5f);
    EXPECT_TRUE(fake->RequestsTo(kBase + "player/cost").empty());
    EXPECT_EQ(Unlock(), 0);
    EXPECT_FALSE(view->btn_purchaseMap->interactable);
    const auto& pages = game::VUIMgr::Instance()->allPages();
    // Being listed by the manager is not enough: the panel must also be active in the hierarchy.
    const auto panel = pages.find(game::kSelectPanelName);
    EXPECT_TRUE(panel != pages.end() && panel->second && panel->second->activeInHierarchy());
}

// With the full price in hand the local coin check passes, so the refusal comes from the server's
// answer, and the button must work again for another try.
TEST_F(BlueprintTest, ARefusedPurchaseGivesTheButtonBack) {
    UserData::Get().curCoin = price;
    fake->Script(kBase + "player/cost", Ok({{"success", false}, {"reason", "not-enough-coins"}}));
    Click(view->btn_map);
    Run(1.5f);
    Click(view->btn_purchaseMap);
    Run(0.5f);
    EXPECT_EQ(Unlock(), 0);
    EXPECT_TRUE(view->btn_purchaseMap->interactable);
}

}  // namespace
