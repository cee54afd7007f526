/*
 * Checks how a build record is put together in layers: the defaults of the class, a JSON build
 * file laid over them, and environment variables laid over both. The plain tests hand parsed JSON
 * straight to FromJson. The fixture's tests write a real file into the config folder, point an
 * environment variable at it and go through Load or Instance. ScopedEnv keeps each variable's
 * change inside one block, so the layers can be switched on and off within a test. Refused values
 * are checked by the value that remains and, in several tests, by the log lines they cause.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "framework/ManagerFixture.h"
#include "protocol/ProtocolSettings.h"
#include "engine/json/JsonText.h"
#include "engine/json/Record.h"
#include "framework/config/BundleVersion.h"
#include "support/LogCapture.h"

namespace manager_test {
namespace {

using game::BundleVersion;
using game::ServerType;

// The result is dereferenced unchecked, so the text must be valid JSON. Damaged text is tested
// through a build file and Load instead.
engine::Json Parse(const std::string& text) { return *engine::ParseJson(text, "test"); }

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // The old value is copied into a string before the variable changes, because the pointer from
    // getenv may not survive setenv or unsetenv. An empty optional as the value removes the
    // variable, which shields a test from whatever the shell has set.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // Objects in nested blocks are destroyed in reverse order, so each puts back what it found.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass constants of
    // BundleVersion.
    const char* name_;
    // Empty when the variable did not exist before. The destructor then removes it, since an empty
    // string would still count as set.
    std::optional<std::string> old_;
};

// Both Chinese entries stay whatever the toggles say, and the order is fixed: switching English
// off closes the gap without moving Japanese behind Korean.
TEST(BundleVersionTest, SupportedLanguagesFollowTheToggles) {
    struct Case {
        const char* name;
        bool english, japanese, korean;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"all", true, true, true, {"Chinese", "ChineseTraditional", "English", "Japanese", "Korean"}},
        {"no english", false, true, true, {"Chinese", "ChineseTraditional", "Japanese", "Korean"}},
        {"korean only", false, false, true, {"Chinese", "ChineseTraditional", "Korean"}},
        {"none", false, false, false, {"Chinese", "ChineseTraditional"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BundleVersion r;
        r.englishEnabled = c.english;
        r.japaneseEnabled = c.japanese;
        r.koreanEnabled = c.korean;
        EXPECT_EQ(r.SupportedLanguages(), c.expected);
    }
}

TEST(BundleVersionTest, ABuildFileOverlaysTheDefaults) {
    // Nearly every value here differs from its default, so a field that was not read would show.
    // The key "unknown" must not disturb the others, and showShop is left out to show that a
    // missing key keeps its default.
    BundleVersion r =
        BundleVersion::FromJson(Parse(R"({"bundleVersion": "1.4.2", "buildNumber": 57, "version": 12, "tcode": "c01",
                  "official": true, "isDebug": true, "showHome": false, "curServerUrl": 2,
                  "requestKey": "0123456789abcdef", "unknown": 1})"),
                                "test");
    EXPECT_EQ(r.bundleVersion, "1.4.2");
    EXPECT_EQ(r.buildNumber, 57);
    EXPECT_EQ(r.version, 12);
    EXPECT_EQ(r.tcode, "c01");
    EXPECT_TRUE(r.official);
    EXPECT_TRUE(r.isDebug);
    EXPECT_FALSE(r.showHome);
    EXPECT_TRUE(r.showShop);  // missing: default
    EXPECT_EQ(r.curServerUrl, ServerType::local);
    EXPECT_EQ(r.requestKey, "0123456789abcdef");
    // The server slot may be given by name as well as by number.
    EXPECT_EQ(BundleVersion::FromJson(Parse(R"({"curServerUrl": "quillmarCorvane"})"), "test").curServerUrl,
              ServerType::quillmarCorvane);
}

TEST(BundleVersionTest, BadValuesKeepTheirDefaultsAndTheKeyStaysOutOfTheLog) {
    const std::string badKey = "short-secret";
    // Drops the lines logged so far, so that the count below covers this one FromJson call.
    testing_support::TakeLines();
    // Three kinds of bad value: a text where a number belongs, a slot number outside the four
    // slots, and a key of 12 bytes where 16 are needed. Each is refused on its own and leaves its
    // own default.
    BundleVersion r = BundleVersion::FromJson(
        Parse(R"({"buildNumber": "57", "curServerUrl": 7, "requestKey": ")" + badKey + R"("})"), "test");
    EXPECT_EQ(r.buildNumber, 0);
    EXPECT_EQ(r.curServerUrl, ServerType::corvane);
    EXPECT_EQ(r.requestKey, protocol::ProtocolSettings::kDefaultRequestKey);
    std::vector<std::string> lines = testing_support::TakeLines();
    // Three refused fields, three lines. The loop then looks for the rejected key in each of them,
    // because a warning that quoted it would leak a mistyped real key.
    EXPECT_EQ(lines.size(), 3u);
    for (const auto& line : lines) EXPECT_EQ(line.find(badKey), std::string::npos) << line;
    // Nor does the key go into the record's JSON.
    BundleVersion keyed;
    // A key of the right length this time. The text is searched for the value and the object for
    // the field name, so neither a renamed field nor an empty one would slip through.
    keyed.requestKey = "0123456789abcdef";
    EXPECT_EQ(engine::ToJsonText(keyed).find("0123456789abcdef"), std::string::npos);
    EXPECT_FALSE(engine::ToJson(keyed).contains("requestKey"));
}

// The game's fixed request key is the local server's unless either is configured otherwise: both
// take it from the protocol.
TEST(BundleVersionTest, TheFixedRequestKeyIsTheProtocolsDefault) {
    EXPECT_EQ(BundleVersion().requestKey, protocol::ProtocolSettings().requestKey);
    EXPECT_EQ(BundleVersion().requestKey.size(), BundleVersion::kRequestKeyLength);
}

// Four base addresses, one per server slot; the remote defaults are HTTPS.
TEST(BundleVersionTest, TheServerAddressesAreSettingsAndOnlyUsableOnesAreTaken) {
    const BundleVersion defaults;
    for (ServerType slot : {ServerType::corvane, ServerType::overseas, ServerType::quillmarCorvane}) {
        SCOPED_TRACE(std::string(game::ServerTypeName(slot)));
        // rfind with start position 0 can match only at index 0, so this is a "starts with" test.
        EXPECT_EQ(defaults.serverUrls[static_cast<std::size_t>(slot)].rfind("https://", 0), 0u);
    }
    EXPECT_EQ(defaults.serverUrls[static_cast<std::size_t>(ServerType::local)], "http://127.0.0.1:8080/");

    // The position in the array is the number of the slot. A path after the host is accepted, and
    // so is plain http with a port.
    const BundleVersion named = BundleVersion::FromJson(
        Parse(R"({"serverUrls": ["https://a.test/", "https://b.test/api/", "http://10.0.0.2:8080/", "https://d.test/"]})"),
        "test");
    EXPECT_EQ(named.serverUrls[1], "https://b.test/api/");
    EXPECT_EQ(named.serverUrls[2], "http://10.0.0.2:8080/");

    struct Case {
        const char* label;
        const char* json;
    };
    const Case refused[] = {
        {"three addresses", R"(["https://a.test/", "https://b.test/", "https://c.test/"])"},
        {"no final slash", R"(["https://a.test", "https://b.test/", "https://c.test/", "https://d.test/"])"},
        {"another scheme", R"(["ftp://a.test/", "https://b.test/", "https://c.test/", "https://d.test/"])"},
        {"no host", R"(["https:///", "https://b.test/", "https://c.test/", "https://d.test/"])"},
        {"a space", R"(["https://a .test/", "https://b.test/", "https://c.test/", "https://d.test/"])"},
        {"not a text", R"(["https://a.test/", 2, "https://c.test/", "https://d.test/"])"},
        {"an object", R"({"local": "http://127.0.0.1:9/"})"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.label);
        testing_support::ExpectLog warning(engine::LogLevel::Warning, "field 'serverUrls'");
        // The case's text is spliced in as the value of the key, so a case may also be something
        // other than an array, as the last one is.
        EXPECT_EQ(BundleVersion::FromJson(Parse(std::string(R"({"serverUrls": )") + c.json + "}"), "test").serverUrls,
                  defaults.serverUrls)
            << "all four or none";
    }
}

class BundleVersionFileTest : public ManagerFixture {
protected:
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the path is returned. Each call overwrites the same build.json, which means one test
    // has one build file at a time.
    std::string WriteBuildFile(const std::string& text) {
        std::string path = (configDir / "build.json").string();
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(BundleVersionFileTest, LoadsTheBuildFileThenTheEnvironmentsKey) {
    // The file's variable stays set for the whole test while the key's variable changes per block,
    // so the same file is read under three environments.
    ScopedEnv file(BundleVersion::kConfigFileEnv,
                   WriteBuildFile(R"({"version": 9, "requestKey": "fedcba9876543210"})"));
    {
        ScopedEnv key(BundleVersion::kRequestKeyEnv, std::nullopt);
        BundleVersion r = BundleVersion::Load();
        EXPECT_EQ(r.version, 9);
        EXPECT_EQ(r.requestKey, "fedcba9876543210");
    }
    {
        ScopedEnv key(BundleVersion::kRequestKeyEnv, "ABCDEFGHIJKLMNOP");
        EXPECT_EQ(BundleVersion::Load().requestKey, "ABCDEFGHIJKLMNOP");
    }
    {
        // "too short" is 9 bytes, not 16. The refused variable falls back to the file's key, the
        // layer below it, and not to the built-in default.
        ScopedEnv key(BundleVersion::kRequestKeyEnv, "too short");
        testing_support::ExpectLog warning(engine::LogLevel::Warning, "JOINERY_REQUEST_KEY has 9 bytes");
        EXPECT_EQ(BundleVersion::Load().requestKey, "fedcba9876543210");
    }
}

// The publisher's sign constant follows the request key's rules: build file, then environment,
// a wrong length refused without showing the value, never in the record's JSON.
TEST_F(BundleVersionFileTest, TheSdkSignKeyIsASettingThatStaysOutOfLogAndJson) {
    // Removed because a request key of the wrong length in the shell would log a line of its own
    // and upset the count of one below.
    ScopedEnv requestKey(BundleVersion::kRequestKeyEnv, std::nullopt);
    ScopedEnv file(BundleVersion::kConfigFileEnv, WriteBuildFile(R"({"sdkSignKey": "k9file123"})"));
    {
        ScopedEnv key(BundleVersion::kSdkSignKeyEnv, std::nullopt);
        EXPECT_EQ(BundleVersion::Load().sdkSignKey, "k9file123");
    }
    {
        ScopedEnv key(BundleVersion::kSdkSignKeyEnv, "k9envir45");
        EXPECT_EQ(BundleVersion::Load().sdkSignKey, "k9envir45");
    }
    {
        ScopedEnv key(BundleVersion::kSdkSignKeyEnv, "secret-too-long");
        // The two loads above may have logged, so the capture is emptied before the load under
        // test.
        testing_support::TakeLines();
        EXPECT_EQ(BundleVersion::Load().sdkSignKey, "k9file123");
        std::vector<std::string> lines = testing_support::TakeLines();
        ASSERT_EQ(lines.size(), 1u);
        // The message gives the variable's name and the length, 15 bytes, which is enough to find
        // the mistake without printing the value.
        EXPECT_NE(lines[0].find("SDK sign key from JOINERY_SDK_SIGN_KEY has 15 bytes"), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find("secret-too-long"), std::string::npos);
    }
    EXPECT_EQ(BundleVersion().sdkSignKey, BundleVersion::kDefaultSdkSignKey);
    BundleVersion keyed;
    keyed.sdkSignKey = "k9json678";
    EXPECT_EQ(engine::ToJsonText(keyed).find("k9json678"), std::string::npos);
}

// The publisher services' two constants: defaults the local server shares, the build file, then
// the environment; a wrong length is refused without showing the value; never in the JSON.
TEST_F(BundleVersionFileTest, ThePublisherConstantsAreSettingsThatStayOutOfLogAndJson) {
    ScopedEnv requestKey(BundleVersion::kRequestKeyEnv, std::nullopt);
    EXPECT_EQ(BundleVersion().publisher.reportKey, protocol::PublisherServiceSettings::kDefaultReportKey);
    EXPECT_EQ(BundleVersion().publisher.safetySuffix, protocol::PublisherServiceSettings::kDefaultSafetySuffix);
    // The report key has the right length of 32 and the suffix has 5 bytes instead of 9. One load
    // therefore shows that a refused constant does not take its neighbour with it, unlike the
    // server addresses, which stand or fall together.
    ScopedEnv file(BundleVersion::kConfigFileEnv,
                   WriteBuildFile(R"({"reportKey": "0123456789abcdef0123456789abcdef", "safetySuffix": "short"})"));
    {
        ScopedEnv report(BundleVersion::kReportKeyEnv, std::nullopt);
        ScopedEnv suffix(BundleVersion::kSafetySuffixEnv, std::nullopt);
        testing_support::TakeLines();
        const BundleVersion r = BundleVersion::Load();
        EXPECT_EQ(r.publisher.reportKey, "0123456789abcdef0123456789abcdef");
        EXPECT_EQ(r.publisher.safetySuffix, protocol::PublisherServiceSettings::kDefaultSafetySuffix);
        std::vector<std::string> lines = testing_support::TakeLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("content-safety suffix from BundleVersion has 5 bytes, not 9"), std::string::npos)
            << lines[0];
        EXPECT_EQ(lines[0].find("short"), std::string::npos);
    }
    {
        ScopedEnv report(BundleVersion::kReportKeyEnv, "fedcba9876543210fedcba9876543210");
        // Nine bytes, the length the suffix must have, so this value is taken over the file's
        // refused one.
        ScopedEnv suffix(BundleVersion::kSafetySuffixEnv, "envsuffix");
        const BundleVersion r = BundleVersion::Load();
        EXPECT_EQ(r.publisher.reportKey, "fedcba9876543210fedcba9876543210");
        EXPECT_EQ(r.publisher.safetySuffix, "envsuffix");
        const std::string json = engine::ToJsonText(r);
        // The search text is half of the 32-byte report key, so even a shortened copy in the JSON
        // would be found.
        EXPECT_EQ(json.find("fedcba9876543210"), std::string::npos);
        EXPECT_EQ(json.find("envsuffix"), std::string::npos);
    }
}

// The publisher's services are reached at their configured hosts, except on the local slot,
// where the local game server stands in for them.
TEST_F(BundleVersionFileTest, PublisherHostsAreSettingsAndTheLocalServerOnTheLocalSlot) {
    ScopedEnv requestKey(BundleVersion::kRequestKeyEnv, std::nullopt);
    // Set from the start, yet it has no effect on the first three expectations, because the
    // record's slot is still the default one.
    ScopedEnv local(BundleVersion::kLocalServerEnv, "http://127.0.0.1:4567");
    // One usable host with a port, one with a path and one that is not a text; the last two leave
    // the default host of their service.
    ScopedEnv file(BundleVersion::kConfigFileEnv,
                   WriteBuildFile(R"({"updateHost": "https://update.example.com:8443", "wallowHost": "https://w.example.com/path",
                                      "safetyHost": 7})"));
    BundleVersion r = BundleVersion::Load();
    EXPECT_EQ(r.PublisherHost(game::PublisherService::update), "https://update.example.com:8443");
    EXPECT_EQ(r.PublisherHost(game::PublisherService::wallow), BundleVersion::kDefaultWallowHost) << "a path is refused";
    EXPECT_EQ(r.PublisherHost(game::PublisherService::safety), BundleVersion::kDefaultSafetyHost);
    // Changing the slot on a loaded record is enough, because PublisherHost looks at the slot when
    // it is called. The address comes back without a final slash, ready for a path to be appended.
    r.curServerUrl = ServerType::local;
    for (auto service : {game::PublisherService::update, game::PublisherService::wallow, game::PublisherService::safety})
        EXPECT_EQ(r.PublisherHost(service), "http://127.0.0.1:4567");
}

// Every key of the build file is optional: a file that names none gives a build with every
// screen and language switched on, the fixed request key and the publisher's server.
TEST_F(BundleVersionFileTest, ABuildFileNamingNoKeyGivesTheDefaults) {
    ScopedEnv key(BundleVersion::kRequestKeyEnv, std::nullopt);
    ScopedEnv file(BundleVersion::kConfigFileEnv, WriteBuildFile("{}"));
    const BundleVersion r = BundleVersion::Load();
    EXPECT_EQ(r.bundleVersion, "");
    EXPECT_EQ(r.buildNumber, 0);
    EXPECT_EQ(r.version, 0);
    EXPECT_EQ(r.tcode, "");
    EXPECT_FALSE(r.official);
    EXPECT_FALSE(r.useDynamicUrl);
    EXPECT_EQ(r.curServerUrl, ServerType::corvane);
    EXPECT_FALSE(r.isDebug);
    // Each switch is paired with its name so that a failure says which one is off. A new switch
    // that defaults to on needs a row here to be covered.
    const std::pair<const char*, bool> switches[] = {
        {"showAbout", r.showAbout},
        {"showPrivacy", r.showPrivacy},
        {"showLicense", r.showLicense},
        {"showPlayerInfo", r.showPlayerInfo},
        {"showShareInfo", r.showShareInfo},
        {"englishEnabled", r.englishEnabled},
        {"japaneseEnabled", r.japaneseEnabled},
        {"koreanEnabled", r.koreanEnabled},
        {"usePopup", r.usePopup},
        {"showUser", r.showUser},
        {"showMail", r.showMail},
        {"showQuest", r.showQuest},
        {"showNotice", r.showNotice},
        {"showShop", r.showShop},
        {"showHome", r.showHome},
    };
    for (const auto& [name, on] : switches) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(on);
    }
    EXPECT_EQ(r.requestKey, protocol::ProtocolSettings::kDefaultRequestKey);
    EXPECT_EQ(r.requestKey.size(), 16u);
    // The packaged record names its server slot by number.
    EXPECT_EQ(BundleVersion::FromJson(Parse(R"({"curServerUrl": 3})"), "test").curServerUrl, ServerType::quillmarCorvane);
}

TEST_F(BundleVersionFileTest, AMissingOrDamagedFileGivesTheDefaults) {
    ScopedEnv key(BundleVersion::kRequestKeyEnv, std::nullopt);
    {
        // The folder exists but nothing writes absent.json, so the variable names a file that
        // cannot be opened.
        ScopedEnv file(BundleVersion::kConfigFileEnv, (configDir / "absent.json").string());
        EXPECT_EQ(BundleVersion::Load().requestKey, protocol::ProtocolSettings::kDefaultRequestKey);
    }
    {
        // Text that does not parse costs a warning, and the record is then the same as with no
        // file: version 0 and the screens switched on.
        ScopedEnv file(BundleVersion::kConfigFileEnv, WriteBuildFile("{not json"));
        testing_support::ExpectLog warning(engine::LogLevel::Warning, "[BundleVersion] invalid JSON");
        BundleVersion r = BundleVersion::Load();
        EXPECT_EQ(r.version, 0);
        EXPECT_TRUE(r.showHome);
    }
}

TEST_F(BundleVersionFileTest, TheRecordIsReadOncePerContext) {
    ScopedEnv key(BundleVersion::kRequestKeyEnv, std::nullopt);
    ScopedEnv file(BundleVersion::kConfigFileEnv, WriteBuildFile(R"({"buildNumber": 3})"));
    const BundleVersion& first = BundleVersion::Instance();
    EXPECT_EQ(first.buildNumber, 3);
    // Rewrites the file that the variable already names. A second read would give 4, so 3 together
    // with the same address shows that the record was kept.
    WriteBuildFile(R"({"buildNumber": 4})");
    EXPECT_EQ(&BundleVersion::Instance(), &first);
    EXPECT_EQ(BundleVersion::Instance().buildNumber, 3);
    // A test (or a flow) may hand the context a record of its own.
    BundleVersion debug;
    debug.isDebug = true;
    // This replaces the context's record, so the reference taken above is not used again; Instance
    // has to be asked anew.
    context->EmplaceService<BundleVersion>(debug);
    EXPECT_TRUE(BundleVersion::Instance().isDebug);
}

// A script that starts a server on a free port names it in the environment; it replaces the
// local slot's address only, and only when it is an address.
TEST_F(BundleVersionFileTest, TheEnvironmentsLocalServerReplacesTheLocalSlot) {
    // The build file selects the local slot by name, and the environment is to change only that
    // slot's address, not the choice of slot.
    ScopedEnv file(BundleVersion::kConfigFileEnv, WriteBuildFile(R"({"curServerUrl": "local"})"));
    const auto local = static_cast<std::size_t>(ServerType::local);
    struct Case {
        const char* value;
        std::string expected;
    };
    // An address without a final slash gets one, which keeps the rule that the build file's
    // addresses must meet. A path that already ends in a slash is left as it is.
    const Case cases[] = {
        {"http://127.0.0.1:41234/", "http://127.0.0.1:41234/"},
        {"http://127.0.0.1:41234", "http://127.0.0.1:41234/"},
        {"https://dev.joinery.test/game/", "https://dev.joinery.test/game/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ScopedEnv server(BundleVersion::kLocalServerEnv, c.value);
        const BundleVersion r = BundleVersion::Load();
        EXPECT_EQ(r.serverUrls[local], c.expected);
        EXPECT_EQ(r.serverUrls[0], BundleVersion().serverUrls[0]) << "the other slots stay";
        EXPECT_EQ(r.curServerUrl, ServerType::local);
    }
    {
        // Host and port without a scheme are refused with a warning, and the slot keeps its
        // default address.
        ScopedEnv server(BundleVersion::kLocalServerEnv, "127.0.0.1:41234");
        testing_support::ExpectLog warning(engine::LogLevel::Warning, "JOINERY_LOCAL_SERVER is not an http(s) address");
        EXPECT_EQ(BundleVersion::Load().serverUrls[local], "http://127.0.0.1:8080/");
    }
    {
        ScopedEnv server(BundleVersion::kLocalServerEnv, std::nullopt);
        EXPECT_EQ(BundleVersion::Load().serverUrls[local], "http://127.0.0.1:8080/");
    }
}

}  // namespace
}  // namespace manager_test
