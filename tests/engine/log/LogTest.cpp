#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/log/Log.h"
#include "engine/log/Redactor.h"
#include "support/LogCapture.h"

namespace {

using engine::Json;

TEST(Redactor, MasksSecretsAtAnyDepthAndKeepsTheRest) {
    Json body = Json::parse(R"({
        "token": "abc", "aesKey": "0123456789abcdef", "name": "Mu",
        "user": {"idCard": "110101", "deviceId": "d-1", "zip": "100000", "ipAddress": "10.0.0.1"},
        "list": [{"accessToken": "t"}, {"score": 3}],
        "keyboard": "qwerty", "nested": {"key": {"inner": "x"}}
    })");
    Json out = engine::Redactor().Redact(body);
    EXPECT_EQ(out["token"], "***");
    EXPECT_EQ(out["aesKey"], "***");
    EXPECT_EQ(out["name"], "Mu");
    EXPECT_EQ(out["user"]["idCard"], "***");
    EXPECT_EQ(out["user"]["deviceId"], "***");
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

TEST(Redactor, TextThatIsNotJsonIsReturnedAsItIs) {
    engine::Redactor r;
    EXPECT_EQ(r.RedactText("plain words"), "plain words");
    EXPECT_EQ(r.RedactText(R"({"token":"x","a":1})"), R"({"token":"***","a":1})");
}

TEST(Logger, SwitchDropsInfoButNeverWarningsOrErrors) {
    auto ring = std::make_shared<engine::RingSink>(10);
    int handle = engine::Logger::Instance().AddSink(ring);
    engine::Logger::Instance().SetEnabled(false);
    engine::Log("[T] info");
    {
        testing_support::ExpectLog expect(engine::LogLevel::Warning, "[T] warn");
        engine::LogWarning("[T] warn");
    }
    engine::Logger::Instance().SetEnabled(true);
    engine::Log("[T] info again");
    engine::Logger::Instance().RemoveSink(handle);
    auto entries = ring->Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, "[T] warn");
    EXPECT_EQ(entries[1].text, "[T] info again");
}

TEST(Logger, RingKeepsOnlyTheNewestLines) {
    auto ring = std::make_shared<engine::RingSink>(3);
    int handle = engine::Logger::Instance().AddSink(ring);
    for (int i = 0; i < 5; ++i) engine::Log(fmt::format("line {}", i));
    engine::Logger::Instance().RemoveSink(handle);
    auto entries = ring->Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.front().text, "line 2");
    EXPECT_EQ(entries.back().text, "line 4");
}

TEST(Logger, FileSinkAppendsEveryLine) {
    auto path = std::filesystem::temp_directory_path() / "joinery_log_test.txt";
    std::filesystem::remove(path);
    {
        auto file = std::make_shared<engine::FileSink>(path.string());
        ASSERT_TRUE(file->ok());
        int handle = engine::Logger::Instance().AddSink(file);
        engine::Log("first");
        engine::Log("second");
        engine::Logger::Instance().RemoveSink(handle);
    }
    std::ifstream in(path);
    std::string a, b;
    std::getline(in, a);
    std::getline(in, b);
    EXPECT_EQ(a, "I first");
    EXPECT_EQ(b, "I second");
    std::filesystem::remove(path);
}

}  // namespace
