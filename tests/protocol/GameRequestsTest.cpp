/*
 * Checks the compact texts, request bodies, addresses and signatures that the protocol builds, and
 * that its readers take them back. Where a format has both a builder and a reader, the tests run
 * them against each other as well as against fixed texts. Input that a format cannot express gives
 * an empty result instead of a near match. No state is shared between the tests, so each can run
 * alone.
 */
#include <gtest/gtest.h>

#include "engine/crypto/Md5.h"
#include "engine/json/JsonText.h"
#include "framework/util/UtilCipher.h"
#include "protocol/GameRequests.h"
#include "protocol/ObjectStore.h"
#include "protocol/ProtocolSettings.h"
#include "protocol/PublisherServices.h"

namespace {

using engine::Json;
using protocol::SectionPlace;

TEST(GameRequests, TheSectionTextCarriesAChapterAndALevelPerContentSet) {
    struct Case {
        const char* text;
        std::optional<std::vector<SectionPlace>> places;
    };
    // In each part the last digit is the level and the digits before it are the chapter: 209 is
    // chapter 20, level 9, and 10 is chapter 1, level 0. A single digit is a level in chapter 0. A
    // chapter has at most two digits, so 1000 is refused.
    const Case cases[] = {
        {"123-4", std::vector<SectionPlace>{{12, 3}, {0, 4}}},
        {"0-0", std::vector<SectionPlace>{{0, 0}, {0, 0}}},
        {"209-10", std::vector<SectionPlace>{{20, 9}, {1, 0}}},
        {"021", std::vector<SectionPlace>{{2, 1}}},  // the padded form of the login reply
        {"999", std::vector<SectionPlace>{{99, 9}}},
        {"", std::nullopt},
        {"1000", std::nullopt},
        {"12-", std::nullopt},
        {"-3", std::nullopt},
        {"1+2", std::nullopt},
        {" 12", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(protocol::ParseSection(c.text), c.places);
    }
    EXPECT_EQ(protocol::SectionText({{12, 3}, {0, 4}}), "123-4");
    EXPECT_EQ(protocol::SectionText({{20, 9}, {1, 0}}), "209-10");
    EXPECT_EQ(protocol::SectionText({{0, 0}, {0, 0}}), "0-0");
    EXPECT_EQ(protocol::SectionText({{99, 9}}), "999");
}

// A place the text cannot carry is refused, never written as another place ({2, 10} would read
// back as chapter 3, level 0) or as a text the server refuses ({100, 0}).
TEST(GameRequests, TheSectionTextIsNeverBuiltForAPlaceItCannotCarry) {
    // One bad place refuses the whole text, wherever it stands in the list. An empty list is
    // refused as well, matching the reader, which does not accept an empty text.
    const std::vector<SectionPlace> refused[] = {
        {{2, 10}}, {{0, 10}, {0, 0}}, {{100, 0}}, {{0, 0}, {100, 9}}, {{-1, 0}}, {{0, -1}}, {},
    };
    for (const auto& places : refused) {
        // The empty list is handled first, because back() may not be called on it.
        SCOPED_TRACE(places.empty() ? std::string("none")
                                    : std::to_string(places.back().chapter) + "/" + std::to_string(places.back().level));
        EXPECT_EQ(protocol::SectionText(places), std::nullopt);
    }
    // Every text it builds reads back as the same places.
    for (int chapter : {0, 1, 9, 10, 55, 99})
        for (int level : {0, 1, 9}) {
            // The second place mirrors the first and so stays within 0 to 99 and 0 to 9: chapter
            // 10, level 1 is paired with chapter 89, level 8, which gives 101-898.
            const std::vector<SectionPlace> places{{chapter, level}, {99 - chapter, 9 - level}};
            auto text = protocol::SectionText(places);
            ASSERT_TRUE(text);
            EXPECT_EQ(protocol::ParseSection(*text), places) << *text;
        }
}

TEST(GameRequests, ARewardTextIsPairsOfKindAndValue) {
    // The numbers are taken two at a time, so this is kind 1 with value 100 and then kind 4 with
    // value 2.
    auto items = protocol::ParseRewardText("1,100,4,2");
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[1].kind, protocol::reward::kTitle);
    EXPECT_EQ((*items)[1].value, 2);
    EXPECT_EQ(protocol::RewardText(*items), "1,100,4,2");
    // An empty text is a valid reward list with nothing in it, unlike an empty section text, which
    // is refused.
    EXPECT_TRUE(protocol::ParseRewardText("")->empty());
    // Covers odd counts, an empty field, a sign, a letter, a trailing comma and a number beyond 32
    // bits.
    for (const char* bad : {"1", "1,2,3", "1,,2", "1,-2", "a,1", "1,2,", "1,9999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(protocol::ParseRewardText(bad));
    }
}

TEST(GameRequests, AGradeTextAlwaysSplitsBack) {
    // Colons part the fields and bars part the entries, so both become spaces inside a name: a:b|c
    // is written as a b c. Left as they were, they would split one entry into several. The change
    // is one-way, as the reader cannot tell such a space from a real one.
    EXPECT_EQ(protocol::GradeText({{42, 12, "c"}, {7, 15, "a:b|c"}}), "42:12:c|7:15:a b c");
    EXPECT_EQ(protocol::GradeText({}), "");
}

TEST(GameRequests, OptionalKeysAreLeftOutOfTheBodies) {
    protocol::CostRequest rename{1024, protocol::cost::kRename, std::nullopt, std::nullopt, "Ada", std::nullopt};
    EXPECT_EQ(engine::WriteJson(rename.ToJson()), R"({"uid":1024,"type":4,"new":"Ada"})");
    // A zero is a value and is written; only an empty optional drops its key. Here target 0 stays
    // in the body, while in the rename above it is absent.
    protocol::CostRequest map{1024, protocol::cost::kMap, 6, 0, std::nullopt, std::nullopt};
    EXPECT_EQ(engine::WriteJson(map.ToJson()), R"({"uid":1024,"type":1,"index":6,"target":0})");
    protocol::PageRequest hot{1024, 2, 3, std::nullopt};
    EXPECT_EQ(engine::WriteJson(hot.ToJson()), R"({"uid":1024,"page":2,"totalpage":3})");
    protocol::PageRequest newest{1024, 1, 0, 0};
    EXPECT_EQ(engine::WriteJson(newest.ToJson()), R"({"uid":1024,"page":1,"totalpage":0,"startid":0})");
    protocol::PublishRecord record;
    EXPECT_EQ(engine::ToJson(record).begin().key(), "uid");
    // The key is a C++ keyword and cannot be the name of a member, so this checks that it is still
    // written under that name.
    EXPECT_TRUE(engine::ToJson(record).contains("template"));
}

// The game puts https:// before the store's host, except before a loopback one, which the local
// server serves over plain http.
TEST(ObjectStore, TheBaseAddressIsPlainHttpOnlyOnLoopback) {
    struct Case {
        const char* oss;
        const char* base;
    };
    // The host must be a loopback one as a whole: a longer name that merely starts like one, or a
    // loopback address in the path, gets https. A final slash is dropped, so that appending
    // /level/17.txt does not double it.
    const Case cases[] = {
        {"127.0.0.1:8080/oss", "http://127.0.0.1:8080/oss"},
        {"127.0.0.1:8080/oss/", "http://127.0.0.1:8080/oss"},
        {"localhost:9000", "http://localhost:9000"},
        {"[::1]:8080/oss", "http://[::1]:8080/oss"},
        {"oss.example.com", "https://oss.example.com"},
        {"127.0.0.1.example.com/oss", "https://127.0.0.1.example.com/oss"},
        {"localhost.example.com", "https://localhost.example.com"},
        {"[::1].example.com", "https://[::1].example.com"},
        {"example.com/127.0.0.1", "https://example.com/127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oss);
        EXPECT_EQ(protocol::StorageBaseUrl(c.oss), c.base);
    }
    EXPECT_EQ(protocol::LevelFileUrl("http://127.0.0.1:8080/oss", "17"), "http://127.0.0.1:8080/oss/level/17.txt");
    EXPECT_EQ(protocol::LevelPictureUrl("https://h", "17"), "https://h/level/17.png");
}

// The level file is the game's own cipher under the fixed key, raw bytes: either end reads the other.
TEST(ObjectStore, TheLevelFileIsTheGamesRawCipherUnderTheFixedKey) {
    const std::string key(protocol::ProtocolSettings::kDefaultRequestKey);
    const std::string text = R"({"Index":"101","Config":{"MainParts":{}}})";
    auto ours = protocol::EncipherLevelFile(text, key);
    ASSERT_TRUE(ours);
    // The key is passed twice, as the key and as the initial vector.
    auto theirs = game::Util::AESEncrypt2(engine::AsBytes(text), engine::AsBytes(key), engine::AsBytes(key));
    ASSERT_TRUE(theirs);
    EXPECT_EQ(*ours, engine::ToText(*theirs));
    EXPECT_EQ(protocol::DecipherLevelFile(*ours, key), text);
    EXPECT_FALSE(protocol::DecipherLevelFile(*ours, "Ab3dEf6hIj9kLm2n"));
    // Without its first byte the data is no longer a whole number of 16-byte cipher blocks, so it
    // is refused whatever the key.
    EXPECT_FALSE(protocol::DecipherLevelFile(ours->substr(1), key));
    EXPECT_FALSE(protocol::DecipherLevelFile("", key));
}

TEST(PublisherServices, TheTokensAreTheMd5OfTheirFieldsAndTheConstant) {
    protocol::WallowLoginReport login{"93806", "joinery", "", "1", "1024", "http://h//offline/notify", "corvane", ""};
    // The fields are joined without separators, so their order is all that fixes the token: here
    // the hashed text is joinery938061K. The logout text below has no 1 before the constant.
    EXPECT_EQ(protocol::WallowLoginToken(login, "K"), engine::Md5Hex(std::string("joinery93806") + "1K"));
    protocol::WallowLogoutReport logout{"93806", "joinery", "1024", "corvane", ""};
    EXPECT_EQ(protocol::WallowLogoutToken(logout, "K"), engine::Md5Hex(std::string("joinery93806K")));
    EXPECT_EQ(protocol::SafetySign("joinery", "1024", "suffix"), engine::Md5Hex(std::string("joinery1024suffix")));
    // Keeps the default constants at the lengths the settings declare for them, so changing one
    // without the other fails here.
    EXPECT_EQ(protocol::PublisherServiceSettings::kDefaultReportKey.size(),
              protocol::PublisherServiceSettings::kReportKeyLength);
    EXPECT_EQ(protocol::PublisherServiceSettings::kDefaultSafetySuffix.size(),
              protocol::PublisherServiceSettings::kSafetySuffixLength);
}

}  // namespace
