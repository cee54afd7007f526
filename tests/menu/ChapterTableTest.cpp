// The shipped chapter and stage tables of both content sets, read as the game reads them: their
// shape (the main set's first chapter holds levels only and every later chapter ends with its
// chapter-complete entry; the expansion is ten chapters of one level each, followed by that id
// + 1), the level totals against what the menu counts, and the texts the chapter list, the maps
// and the level strip show for every chapter and entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "data/TablesFixture.h"
#include "menu/MenuProxy.h"

namespace menu_test {
namespace {

using game::GameConfigs;
using game::GlobalData;

constexpr const char* kLanguages[] = {"chinese", "chinesetraditional", "english", "japanese", "korean"};
constexpr std::size_t kTitleWrap = 26;  // a level cell's line, in code points

std::size_t CodePoints(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

// The rest of a level title after the words its cell puts on the first line (the words, each
// followed by a blank, while the line stays within the wrap), which the cell shows unbroken.
std::string SecondLine(const std::string& title) {
    std::string line;
    std::size_t at = 0;
    while (at < title.size()) {
        const std::size_t blank = title.find(' ', at);
        const std::string word = title.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
        if (CodePoints(line + word) > kTitleWrap) break;
        line += word + " ";
        at = blank == std::string::npos ? title.size() : blank + 1;
    }
    return title.substr(std::min(at, title.size()));
}

struct Entry {
    int id;
    bool level;  // a level record; otherwise the chapter's completion
};

class ChapterTableTest : public data_test::TablesFixture {
protected:
    ChapterTableTest() {
        UseBundles({PackagedAssets()});
        EXPECT_TRUE(GameConfigs::InitNormalConfig());
    }
    // The set's chapters as the game loads them, each entry told as a level or not by the level
    // records the set's bundle holds.
    static std::vector<std::vector<Entry>> Chapters(int set) {
        game::UserData::Get().saveData.dlcType = set;
        EXPECT_TRUE(GameConfigs::InitCraftConfig());
        std::vector<std::vector<Entry>> chapters;
        const auto& records = GlobalData::Get().configArray;
        EXPECT_TRUE(records);
        if (!records) return chapters;
        const std::set<int> levels(records->begin(), records->end());
        for (const auto& chapter : GameConfigs::Get().mainConfig) {
            chapters.emplace_back();
            for (int id : chapter.configId) chapters.back().push_back({id, levels.contains(id)});
        }
        return chapters;
    }
    static int LevelCount(const std::vector<std::vector<Entry>>& chapters) {
        int n = 0;
        for (const auto& chapter : chapters)
            for (const Entry& e : chapter) n += e.level;
        return n;
    }
    static const engine::Json& Texts() { return GameConfigs::Get().analysisConfig; }
    // The row of `key` has a text in every language.
    static void ExpectAllLanguages(const std::string& key) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(Texts().contains(key)) << "no text";
        for (const char* language : kLanguages) {
            const auto& text = Texts()[key].value(language, engine::Json());
            EXPECT_TRUE(text.is_string() && !text.get<std::string>().empty()) << language;
        }
    }
};

TEST_F(ChapterTableTest, TheMainSetsFirstChapterHoldsLevelsAndEachLaterOneEndsWithItsCompleteEntry) {
    const auto chapters = Chapters(0);
    ASSERT_GE(chapters.size(), 2u);
    std::set<int> ids;
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        SCOPED_TRACE(testing::Message() << "chapter " << c + 1);
        const auto& entries = chapters[c];
        ASSERT_GE(entries.size(), c == 0 ? 1u : 2u);
        EXPECT_LE(entries.size(), GameConfigs::kMaxLevelsPerChapter);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "entry " << entries[i].id);
            const bool last = i + 1 == entries.size();
            EXPECT_EQ(entries[i].level, c == 0 || !last) << "only a later chapter's last entry is no level";
            EXPECT_TRUE(ids.insert(entries[i].id).second) << "an id twice";
            // A level plays by its stage row; a chapter-complete entry has none.
            EXPECT_EQ(GlobalData::Get().stageIdToId.contains(entries[i].id), entries[i].level);
        }
    }
}

TEST_F(ChapterTableTest, TheExpansionIsTenChaptersOfOneLevelThenItsCompleteEntry) {
    const auto chapters = Chapters(1);
    ASSERT_EQ(chapters.size(), 10u);
    for (std::size_t c = 0; c < chapters.size(); ++c) {
        SCOPED_TRACE(testing::Message() << "chapter " << c + 1);
        ASSERT_EQ(chapters[c].size(), 2u);
        EXPECT_TRUE(chapters[c][0].level);
        EXPECT_FALSE(chapters[c][1].level);
        EXPECT_EQ(chapters[c][1].id, chapters[c][0].id + 1);
        EXPECT_FALSE(GlobalData::Get().stageIdToId.contains(chapters[c][1].id));
    }
}

// The menu counts a fixed number of levels per set (its totals and the progress it shows), and
// the tables hold exactly that many: a level fewer would leave the menu's totals out of reach, a
// level more would go uncounted.
TEST_F(ChapterTableTest, EachSetHoldsTheLevelsTheMenuCounts) {
    const game::MenuProxy menu;
    for (int set : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "content set " << set);
        const int levels = LevelCount(Chapters(set));
        EXPECT_EQ(levels, menu.chapterCount[static_cast<std::size_t>(set)]);
        EXPECT_EQ(static_cast<int>(GlobalData::Get().configArray->size()), levels) << "a level record in no chapter";
    }
}

// Every chapter has its title, introduction and showroom text, every entry its seal text
// ("D_" + id), every level its title, in all five languages. A chapter title is bare (the map and
// the cells put the number in front), a seal a short stamp, and a level title fits a level cell's
// two lines.
TEST_F(ChapterTableTest, EveryChapterAndEntryHasItsTextsInFiveLanguages) {
    for (int set : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "content set " << set);
        const auto chapters = Chapters(set);
        ASSERT_EQ(chapters.size(), GameConfigs::Get().mainConfig.size());
        for (std::size_t c = 0; c < chapters.size(); ++c) {
            const auto& row = GameConfigs::Get().mainConfig[c];
            SCOPED_TRACE(testing::Message() << "chapter " << row.id);
            for (const std::string& key : {row.mainTitle, row.mainMessage, row.collectMessage}) ExpectAllLanguages(key);
            if (Texts().contains(row.mainTitle)) {
                const auto& title = Texts()[row.mainTitle];
                for (const char* language : kLanguages) {
                    const std::string text = title.value(language, std::string());
                    EXPECT_TRUE(text.find_first_of("0123456789") == std::string::npos) << language << ": " << text;
                    for (std::string_view word : {"Chapter", "Expansion", "第", "外篇", "外伝", "장:"})
                        EXPECT_TRUE(text.find(word) == std::string::npos) << language << ": " << text;
                }
            }
            for (const Entry& e : chapters[c]) {
                const std::string seal = "D_" + std::to_string(e.id);
                ExpectAllLanguages(seal);
                if (!Texts().contains(seal)) continue;
                for (const char* language : kLanguages) {
                    const std::size_t length = CodePoints(Texts()[seal].value(language, std::string()));
                    EXPECT_TRUE(length >= 2 && length <= 6) << seal << " " << language << ": " << length;
                }
            }
        }
        for (const auto& [stage, row] : GameConfigs::Get().stageConfig.items()) {
            const std::string title = row.value("title", std::string());
            SCOPED_TRACE(testing::Message() << "stage " << stage << ", " << title);
            ExpectAllLanguages(title);
            ExpectAllLanguages(row.value("message", std::string()));
            if (!Texts().contains(title)) continue;
            for (const char* language : kLanguages) {
                const std::string rest = SecondLine(Texts()[title].value(language, std::string()));
                EXPECT_LE(CodePoints(rest), kTitleWrap) << language << ": a third line \"" << rest << "\"";
            }
        }
    }
}

// The wrap the title check relies on, on the cases a cell meets.
TEST_F(ChapterTableTest, TheTitleCheckWrapsAsALevelCellDoes) {
    const struct {
        const char* title;
        const char* second;
    } cases[] = {
        {"Cross lap", ""},
        {"Through mortise and tenon", ""},                              // 25: one line
        {"Stub tenons from both sides", "sides"},                      // the word past 26 goes down
        {"Pinned mortise and tenon through a post and a beam", "through a post and a beam"},
        {"Antidisestablishmentarianisms", "Antidisestablishmentarianisms"},  // a first word too long
        {"透榫", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(SecondLine(c.title), c.second);
    }
}

}  // namespace
}  // namespace menu_test
