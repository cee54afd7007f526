/*
 * Checks how the error table is parsed and looked up, first on the packaged table and then on
 * small texts written here. Parsing gives either a table or an empty result with the reason in the
 * string passed along. The first test also reads the text table, because an error entry holds only
 * a key and the words for each language are found under that key.
 */
#include <gtest/gtest.h>

#include "ProtocolFiles.h"
#include "engine/json/JsonText.h"
#include "protocol/ErrorTable.h"

namespace {

using protocol::ErrorKind;
using protocol::ErrorTable;
namespace codes = protocol::codes;

// The one table the game loads and the server reads: every code the server sends is in it with
// the handling it was made for, and its message is a text of every language.
TEST(ErrorTable, ThePackagedTableHasEveryCodeWithItsKindAndTexts) {
    std::string why;
    auto table = ErrorTable::ParseText(protocol_test::TableText("errInfo"), why);
    ASSERT_TRUE(table) << why;
    EXPECT_TRUE(table->Missing(codes::kInTable).empty());
    EXPECT_FALSE(table->Contains(codes::kMessage)) << "0000 is a message, never looked up";

    struct Case {
        std::string_view code;
        ErrorKind kind;
    };
    const Case cases[] = {
        {codes::kSuccess, ErrorKind::success},          {codes::kBadRequest, ErrorKind::showMessage},
        {codes::kSessionExpired, ErrorKind::relogin},   {codes::kServerBusy, ErrorKind::redo},
        {codes::kOtherPlayer, ErrorKind::showMessage},  {codes::kLevelGone, ErrorKind::success},
        {codes::kUnknownEndpoint, ErrorKind::showMessage}, {codes::kLoginRefused, ErrorKind::loginFailed},
        {codes::kServerFault, ErrorKind::redo},         {codes::kBodyTooLarge, ErrorKind::showMessage},
    };
    // Ties the list above to the list of codes by size: adding a code there stops this test from
    // compiling until its handling is added here.
    static_assert(std::size(cases) == codes::kInTable.size());
    auto texts = engine::ParseJson(protocol_test::TableText("analysis"), "analysis");
    ASSERT_TRUE(texts && texts->is_object());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(table->KindOf(c.code), static_cast<int>(c.kind));
        const std::string key = table->MessageKeyOf(c.code);
        // Stops at a key without texts before the row is fetched by that key below.
        ASSERT_TRUE(texts->contains(key)) << key;
        for (const char* language : {"chinese", "chinesetraditional", "english", "japanese", "korean"}) {
            const auto& row = (*texts)[key];
            // The checks run from left to right, so the text is only taken from a value already
            // known to be a string.
            EXPECT_TRUE(row.contains(language) && row[language].is_string() && !row[language].get<std::string>().empty())
                << key << " " << language;
        }
    }
    EXPECT_GE(table->maxRedo(), 0);
}

// An unknown code is not an error of the look-up: it gets the kind that shows a message and the
// general message key.
TEST(ErrorTable, ACodeTheTableDoesNotKnowShowsTheGeneralMessage) {
    std::string why;
    auto table = ErrorTable::ParseText(R"({"0001": {"msg": "ER_1", "type": "0"}, "maxRedo": 3})", why);
    ASSERT_TRUE(table) << why;
    EXPECT_TRUE(table->IsSuccess("0001")) << "a type may be its decimal text";
    EXPECT_EQ(table->maxRedo(), 3);
    EXPECT_FALSE(table->Contains("9999"));
    EXPECT_EQ(table->KindOf("9999"), static_cast<int>(ErrorKind::showMessage));
    EXPECT_EQ(table->MessageKeyOf("9999"), "G_401");
    // The small table holds one of the codes, 0001, so of the ten listed in the first test nine
    // are reported missing.
    EXPECT_EQ(table->Missing(codes::kInTable).size(), codes::kInTable.size() - 1);
}

TEST(ErrorTable, WhatIsNoTableIsRefusedWithTheReason) {
    struct Case {
        const char* text;
        const char* why;
    };
    // Each text has a single flaw, so the reason can only come from that flaw. The type may be
    // decimal text such as "0", but "zero" and 1.5 are refused, and maxRedo must be a real
    // integer, so even "2" is refused.
    const Case cases[] = {
        {"[]", "not an object"},
        {"{\"0001\": ", "not JSON"},
        {R"({"0001": {"msg": "ER_1", "type": 0}})", "\"maxRedo\" is missing"},
        {R"({"0001": {"msg": "ER_1", "type": 0}, "maxRedo": "2"})", "\"maxRedo\" is not an integer"},
        {R"({"0001": "ER_1", "maxRedo": 2})", "\"0001\" is not an object"},
        {R"({"0001": {"type": 0}, "maxRedo": 2})", "no text \"msg\""},
        {R"({"0001": {"msg": "ER_1", "type": "zero"}, "maxRedo": 2})", "no integer \"type\""},
        {R"({"0001": {"msg": "ER_1", "type": 1.5}, "maxRedo": 2})", "no integer \"type\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        EXPECT_FALSE(ErrorTable::ParseText(c.text, why));
        // Only a fragment is looked for, so the reason may say more, such as which entry was at
        // fault.
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

}  // namespace
