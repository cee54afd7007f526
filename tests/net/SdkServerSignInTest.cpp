// The desktop SDK's sign-in through the game's HTTP client, on the scripted transport: what goes
// to the sign-in server, and how its answers (or their absence) reach the account facade.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/platform/DeviceInfo.h"
#include "net/NetFixture.h"
#include "net/ThirdPartySDK.h"
#include "protocol/Messages.h"

namespace startup_flow {
namespace {

using engine::HttpRequestState;
using engine::Json;
using game::SdkAgeGroup;
using game::SdkDesktopConfig;
using game::ThirdPartySDK;
using game::UserData;

// Signs in through the SDK facade with a sign-in server configured, and checks both the request
// that was posted and the answer the facade gives. Each test first scripts the fake transport for
// the exact address the SDK should post to, since the request goes out inside SignIn. SignIn then
// puts the configuration in place, makes the call and runs the game for a second so that the
// answer can arrive. It returns what the callback stored, or nothing if the callback was not
// called in that time.
class SdkServerSignInTest : public NetFixture {
protected:
    // The SDK configured with a sign-in server; the facade's answer (none when not called).
    std::optional<bool> SignIn(const std::string& server) {
        SdkDesktopConfig config;
        config.server = server;
        config.ageGroup = SdkAgeGroup::minor;
        config.account = "seed-minor";
        config.failMessage = "No sign-in server";
        Configure(config);
        // Held through a shared pointer that the callback copies, so an answer arriving after
        // SignIn has returned still writes to live storage.
        auto answer = std::make_shared<std::optional<bool>>();
        ThirdPartySDK::SignIn(game::Callback<bool>(asker, [answer](const bool& ok) { *answer = ok; }));
        RunFor(1.0);
        return *answer;
    }
};

TEST_F(SdkServerSignInTest, TheSignInIsPostedToTheServerAndItsAnswerSignsIn) {
    const std::string signIn = "http://127.0.0.1:8790/publisher/signin";
    fake->Script(signIn, FakeHttpAnswer::Reply(200, R"({"status":"1","userId":"seed-minor","token":"server-token-4",)"
                                                    R"("game":"joinery","channelNo":"desktop","adult":"0","isGuest":"0"})"));
    EXPECT_EQ(SignIn("http://127.0.0.1:8790"), true) << "the base address gets its final slash";
    ASSERT_EQ(fake->requests().size(), 1u);
    const auto& sent = fake->requests()[0];
    EXPECT_EQ(sent.url, signIn);
    EXPECT_EQ(sent.method, engine::HttpMethod::Post);
    EXPECT_EQ(sent.bodyKind, engine::HttpBodyKind::Raw);
    EXPECT_EQ(sent.Header("Content-Type"), "application/json");
    // The account and age group come from the configuration set in SignIn; the comparison below is
    // on the written text, so key order counts too.
    protocol::PublisherSignInRequest expected{"seed-minor", "minor", "desktop", "joinery",
                                              engine::DeviceInfo::deviceUniqueIdentifier()};
    EXPECT_EQ(sent.body, engine::WriteJson(engine::ToJson(expected)));
    EXPECT_EQ(UserData::Corvane::Get().token, "server-token-4");
    EXPECT_EQ(UserData::Get().adult, 0);
    EXPECT_EQ(LineCount("server-token-4"), 0) << "the answer is logged masked";
    EXPECT_EQ(LineCount(engine::DeviceInfo::deviceUniqueIdentifier()), 0) << "and so is the request";
}

// No answer of a success status is a refusal with the configured message.
TEST_F(SdkServerSignInTest, NoAnswerFromTheServerIsARefusal) {
    struct Case {
        const char* label;
        FakeHttpAnswer answer;
    };
    const Case cases[] = {
        {"unreachable", FakeHttpAnswer::Fail(HttpRequestState::Error, "Couldn't connect to server")},
        {"an HTTP error", FakeHttpAnswer::Reply(500, "down")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fake->Script("http://127.0.0.1:8790/publisher/signin", c.answer);
        testing_support::ExpectLog warning(engine::LogLevel::Warning, "the sign-in server did not answer");
        // An empty optional is not equal to false, so this also proves that the facade was called.
        // The address already ends in a slash here, and the scripted one shows that no second
        // slash may be added.
        EXPECT_EQ(SignIn("http://127.0.0.1:8790/"), false);
        EXPECT_FALSE(ThirdPartySDK::IsAuthenticated());
        EXPECT_EQ(Toast(), "No sign-in server");
        // Gives the next case a transport without this case's script and requests, and points fake
        // at it so that the next Script call reaches the transport in use.
        fake = &testing_support::FakeHttpTransport::Install(context->http());
    }
}

}  // namespace
}  // namespace startup_flow
