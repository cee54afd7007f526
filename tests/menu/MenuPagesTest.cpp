// The menu's title-page index and names, chapter numbers as the player's language writes them,
// and the loading tips dealt from the chapter's list.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "data/GameSettingData.h"
#include "engine/mvc/Mediator.h"
#include "framework/screens/LanguageSwitch.h"
#include "menu/MenuFixture.h"

namespace menu_test {
namespace {

// Calls the menu proxy directly: a test writes its public fields or the chapter table, makes the
// call and reads the result back. The page and tip state sits on the fixture's one `menu`, so the
// table-driven tests set the fields they depend on again in each pass. The language comes from
// GameSettingData and the chapter from UserData's mapId, both outside the proxy and read when the
// call is made. The language refresh also needs scene objects, and frames for them to take effect
// and to be destroyed.
class MenuPagesTest : public MenuFixture {};

TEST_F(MenuPagesTest, TitlePagesWrapAroundWhenPagedAndClampWhenSet) {
    struct Case {
        const char* what;
        int from;
        std::function<void(MenuProxy&)> turn;
        int page;
    };
    // There are five pages, 0 to 4. Adding at 4 gives 0 and subtracting at 0 gives 4, while
    // setting 7 stops at 4 and setting -2 stops at 0. An add from 7 gives 0 and not 8 % 5 = 3:
    // past the last page the index jumps to the first one, it is not a remainder.
    const Case cases[] = {
        {"add", 2, [](MenuProxy& m) { m.PageIndexAdd(); }, 3},
        {"add from the last", 4, [](MenuProxy& m) { m.PageIndexAdd(); }, 0},
        {"sub", 3, [](MenuProxy& m) { m.PageIndexSub(); }, 2},
        {"sub from the first", 0, [](MenuProxy& m) { m.PageIndexSub(); }, 4},
        {"set", 0, [](MenuProxy& m) { m.PageIndexSet(3); }, 3},
        {"set past the last", 1, [](MenuProxy& m) { m.PageIndexSet(7); }, 4},
        {"set before the first", 2, [](MenuProxy& m) { m.PageIndexSet(-2); }, 0},
        {"add from past the list", 7, [](MenuProxy& m) { m.PageIndexAdd(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        menu->pageIdx = c.from;
        // No case starts from -1, so the check on lastPageIdx passes only if the turn itself wrote
        // it.
        menu->lastPageIdx = -1;
        c.turn(*menu);
        EXPECT_EQ(menu->pageIdx, c.page);
        // The page left is recorded as it stood, even out of range: the add from 7 records 7.
        EXPECT_EQ(menu->lastPageIdx, c.from);
    }
}

TEST_F(MenuPagesTest, ThePageNameIsTheShownPagesOrInvalidPastTheList) {
    const char* names[] = {"Crafting", "Exhibition", "Challenge", "Achievement", "Settings"};
    for (int i = 0; i < 5; ++i) {
        menu->pageIdx = i;
        EXPECT_EQ(menu->CurrentPageName(), names[i]);
    }
    // 5 is the first index past the five names and -1 is the "no page" value, so both ends of the
    // list are tried.
    for (int outside : {5, 9, -1}) {
        menu->pageIdx = outside;
        EXPECT_EQ(menu->CurrentPageName(), "InvalidPage") << outside;
    }
}

TEST_F(MenuPagesTest, RegistrationShowsTheFirstTitlePageWithNoPageBefore) {
    // The fields get values other than the ones registration gives, so one that OnRegister leaves
    // alone shows up below.
    menu->pageIdx = 3;
    menu->lastPageIdx = 2;
    menu->newMapId = 4;
    menu->menuState = MenuProxy::MenuStateEnum::TitleMap;
    menu->tapFlag = menu->endFlag = menu->finishBack = menu->boderFlag = true;
    menu->OnRegister();
    EXPECT_EQ(menu->pageIdx, 0);
    EXPECT_EQ(menu->lastPageIdx, -1);
    EXPECT_EQ(menu->newMapId, -1);
    EXPECT_EQ(menu->menuState, MenuProxy::MenuStateEnum::Title);
    EXPECT_FALSE(menu->tapFlag || menu->endFlag || menu->finishBack || menu->boderFlag);
}

TEST_F(MenuPagesTest, ChapterNumbersAreChineseNumeralsOnlyInTheChineseLanguages) {
    struct Case {
        const char* language;
        int num;
        std::string text;
    };
    // Ten is written without a leading one (12 is 十二) and a round ten without a trailing zero (20
    // is 二十). The language must match one of the two names exactly: "ChineseSimplified" gets plain
    // digits, as English and Japanese do.
    const Case cases[] = {
        {"Chinese", 7, "七"},
        {"Chinese", 10, "十"},
        {"Chinese", 12, "十二"},
        {"Chinese", 20, "二十"},
        {"Chinese", 21, "二十一"},
        {"Chinese", 99, "九十九"},
        {"ChineseTraditional", 15, "十五"},
        {"ChineseTraditional", 30, "三十"},
        // Beyond the two digits the numerals are written for, and nothing to write.
        {"Chinese", 100, "100"},
        {"Chinese", 0, "0"},
        {"English", 12, "12"},
        {"English", 7, "7"},
        {"Japanese", 21, "21"},
        {"ChineseSimplified", 12, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.num));
        game::GameSettingData::SetLanguage(c.language);
        EXPECT_EQ(MenuProxy::NumberToChinese(c.num), c.text);
    }
}

// Who hears the menu page's call to rewrite its texts.
class LayoutProbe : public engine::mvc::Mediator {
public:
    explicit LayoutProbe(int& heard) : Mediator("LayoutProbe", {}), heard_(heard) {}
    std::vector<std::string> ListNotificationInterests() const override { return {"SetLayoutSpacing"}; }
    void HandleNotification(const engine::mvc::Notification&) override { ++heard_; }

private:
    // Refers to the test's own counter, which must be alive whenever the notification is sent.
    int& heard_;
};

// After a language change every live switch of the menu's screens shows the new language, a
// destroyed one is passed over, and the menu page is then asked to rewrite its texts.
TEST_F(MenuPagesTest, ALanguageRefreshSkipsDestroyedSwitchesThenRewritesTheTexts) {
    int heard = 0;
    context->facade().RegisterMediator(std::make_shared<LayoutProbe>(heard));
    game::GameSettingData::SetLanguage("English");
    auto english = engine::GameObject::Create("En");
    auto japanese = engine::GameObject::Create("Ja");
    auto live = engine::GameObject::Create("Live")->AddComponent<game::AutoObjectChange>();
    // Languages and objects pair up by position: English shows the first object, Japanese the
    // second.
    live->languages = {"English", "Japanese"};
    live->objects = {english, japanese};
    auto goneObject = engine::GameObject::Create("GoneText");
    auto gone = engine::GameObject::Create("Gone")->AddComponent<game::AutoObjectChange>();
    gone->languages = {"Japanese"};
    gone->objects = {goneObject};
    // After this frame both switches are in the menu's list and have applied English, which the
    // second one has no object for, so its text is off.
    Step();
    ASSERT_EQ(menu->AObjectChange.size(), 2u);
    EXPECT_TRUE(english->activeSelf());
    EXPECT_FALSE(goneObject->activeSelf());
    // The object goes but its entry in the menu's list stays, so the refresh below meets a dead
    // reference.
    engine::Destroy(&gone->gameObject());
    Step();

    game::GameSettingData::SetLanguage("Japanese");
    // Japanese is the destroyed switch's one language, so a refresh that still applied it would
    // turn goneObject on.
    menu->RefreshUIChange();
    EXPECT_FALSE(english->activeSelf());
    EXPECT_TRUE(japanese->activeSelf());
    EXPECT_FALSE(goneObject->activeSelf()) << "its switch is gone";
    EXPECT_EQ(menu->AObjectChange.size(), 2u) << "still listed, skipped";
    EXPECT_EQ(heard, 1);
}

// A tip's id begins with its chapter's index, so a dealt tip shows which chapter's list it was
// taken from.
class LoadingTipsTest : public MenuFixture {
protected:
    // `count` chapters of one level each; chapter i's tips are "i_1_a" .. "i_<tips>_a".
    static void Chapters(int count, int tips) {
        std::vector<std::vector<int>> levels;
        std::vector<std::vector<std::string>> tipIds;
        for (int c = 0; c < count; ++c) {
            levels.push_back({1000 + c});
            tipIds.emplace_back();
            for (int t = 1; t <= tips; ++t) tipIds.back().push_back(std::to_string(c) + "_" + std::to_string(t) + "_a");
        }
        SetChapters(levels, tipIds);
    }
    // Collected in a multiset because the order of the deal is left open, while repeats still
    // count: a tip dealt twice in place of another breaks the equality.
    std::multiset<std::string> Deal(int n) {
        std::multiset<std::string> dealt;
        for (int i = 0; i < n; ++i) dealt.insert(menu->GetTipContent());
        return dealt;
    }
    static std::multiset<std::string> TipsOf(int chapter, int tips) {
        std::multiset<std::string> all;
        for (int t = 1; t <= tips; ++t) all.insert(std::to_string(chapter) + "_" + std::to_string(t) + "_a");
        return all;
    }
};

TEST_F(LoadingTipsTest, TheChaptersTipsAreDealtWithoutRepeatsUntilUsedUp) {
    Chapters(3, 4);
    UserData::Get().mapId = 1;
    EXPECT_EQ(Deal(4), TipsOf(1, 4));
    // The list runs empty with the last deal and is filled again at the next one, which is why the
    // chapter change below takes effect at once.
    EXPECT_TRUE(menu->tipsArray.empty());
    // The refill takes the chapter current at the time.
    UserData::Get().mapId = 2;
    EXPECT_EQ(Deal(4), TipsOf(2, 4));
}

// Chapters past the 22nd share the last chapter's tips, as does a cursor past the table.
TEST_F(LoadingTipsTest, ARefillPastChapterTwentyOneOrPastTheTableTakesTheLastChapter) {
    struct Case {
        int chapters, mapId, dealtFrom;
    };
    // With 30 chapters, index 21 still deals its own tips, while 22 and 25 deal those of index 29.
    // With 23 chapters, 22 is itself the last. With 10, a cursor at 12 falls back to 9.
    const Case cases[] = {{30, 21, 21}, {30, 22, 29}, {30, 25, 29}, {23, 22, 22}, {10, 12, 9}, {10, 9, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.chapters) + " chapters, at " + std::to_string(c.mapId));
        Chapters(c.chapters, 2);
        // Tips left in the list would be dealt before the refill this case is about.
        menu->tipsArray.clear();
        UserData::Get().mapId = c.mapId;
        EXPECT_EQ(Deal(2), TipsOf(c.dealtFrom, 2));
    }
}

TEST_F(LoadingTipsTest, ASingleTipIsGivenEveryTimeAndNoTipsGiveNothing) {
    Chapters(2, 1);
    UserData::Get().mapId = 0;
    // One tip is the exception to dealing without repeats: it comes back at each call.
    EXPECT_EQ(Deal(3), (std::multiset<std::string>{"0_1_a", "0_1_a", "0_1_a"}));
    Chapters(2, 0);
    menu->tipsArray.clear();
    EXPECT_EQ(menu->GetTipContent(), "");
}

// The launch of a level replaces the list with the launched chapter's; that list is dealt first.
TEST_F(LoadingTipsTest, AListSetByTheLaunchIsDealtBeforeAnyRefill) {
    Chapters(3, 2);
    UserData::Get().mapId = 0;
    // The list belongs to chapter 2 while the cursor is at chapter 0, and it holds one tip twice:
    // entries are dealt, not distinct ids, so both copies come out before the refill turns to
    // chapter 0.
    menu->tipsArray = {"2_1_a", "2_2_a", "2_2_a"};
    EXPECT_EQ(Deal(3), (std::multiset<std::string>{"2_1_a", "2_2_a", "2_2_a"}));
    EXPECT_EQ(Deal(2), TipsOf(0, 2));
}

}  // namespace
}  // namespace menu_test
