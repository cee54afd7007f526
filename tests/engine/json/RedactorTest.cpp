/*
 * Checks that sensitive values are replaced by *** before JSON is shown, while the other values
 * and the key order survive. Redact works on a parsed value and RedactText on raw text. Text that
 * is not JSON passes through RedactText unchanged, but JSON nested too deep is replaced by a fixed
 * notice.
 */
#include <gtest/gtest.h>

#include "engine/json/Redactor.h"

namespace {

using engine::Json;

// The near misses matter as much as the hits: keyboard contains "key" and zip contains "ip", yet
// both keep their values, so looking for a substring in the key would mask too much.
TEST(Redactor, MasksSecretsAtAnyDepthAndKeepsTheRest) {
    Json body = Json::parse(R"({
        "token": "abc", "aesKey": "0123456789abcdef", "name": "Mu",
        "user": {"idCard": "110101", "deviceId": "d-1", "device": "d-2", "zip": "100000", "ipAddress": "10.0.0.1"},
        "list": [{"accessToken": "t"}, {"score": 3}],
        "keyboard": "qwerty", "nested": {"key": {"inner": "x"}}
    })");
    Json out = engine::Redactor().Redact(body);
    EXPECT_EQ(out["token"], "***");
    EXPECT_EQ(out["aesKey"], "***");
    EXPECT_EQ(out["name"], "Mu");
    EXPECT_EQ(out["user"]["idCard"], "***");
    EXPECT_EQ(out["user"]["deviceId"], "***");
    EXPECT_EQ(out["user"]["device"], "***") << "the sign-in's install id";
    EXPECT_EQ(out["user"]["zip"], "100000");
    EXPECT_EQ(out["user"]["ipAddress"], "***");
    EXPECT_EQ(out["list"][0]["accessToken"], "***");
    EXPECT_EQ(out["list"][1]["score"], 3);
    EXPECT_EQ(out["keyboard"], "qwerty");
    // A structured value under a secret-looking key is walked, not swallowed.
    EXPECT_EQ(out["nested"]["key"]["inner"], "x");
    // Key order is kept: log lines stay comparable with the request text.
    EXPECT_EQ(out.begin().key(), "token");
}

TEST(Redactor, TextNestedTooDeepToMaskIsNotShownAndDoesNotOverflowTheStack) {
    engine::Redactor r;
    std::string deep;
    // Each of the 70000 levels carries its own token, so showing even a small part of the text
    // would reveal one. The closing braces added next make the text well formed; depth is its sole
    // problem.
    for (int i = 0; i < 70000; ++i) deep += R"({"token":"secret","a":)";
    deep += "1" + std::string(70000, '}');
    const std::string shown = r.RedactText(deep);
    EXPECT_EQ(shown.find("secret"), std::string::npos);
    // Returning the input here, as is done for plain words, would print the tokens.
    EXPECT_EQ(shown, "<not shown: nested too deep to mask>");
}

TEST(Redactor, TextThatIsNotJsonIsReturnedAsItIs) {
    engine::Redactor r;
    EXPECT_EQ(r.RedactText("plain words"), "plain words");
    // JSON text comes back in compact form with its keys in order.
    EXPECT_EQ(r.RedactText(R"({"token":"x","a":1})"), R"({"token":"***","a":1})");
}

}  // namespace
