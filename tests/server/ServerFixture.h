#pragma once
// A local server started in-process for one test: its own temporary data folder, the packaged
// error table, a clock the test sets, port 0, and an HTTP client on a real socket. Every token,
// key and secret the test sees is remembered; when the test ends no log line may hold one.
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/crypto/Bytes.h"
#include "engine/json/JsonText.h"
#include "engine/log/Log.h"
#include "protocol/Endpoints.h"
#include "protocol/ErrorTable.h"
#include "protocol/GameRequests.h"
#include "protocol/Messages.h"
#include "protocol/ObjectStore.h"
#include "protocol/ProtocolSettings.h"
#include "protocol/Wire.h"
#include "server/Database.h"
#include "server/GameServer.h"
#include "support/TempDir.h"

namespace server_test {

inline const std::string kFixedKey(protocol::ProtocolSettings::kDefaultRequestKey);
// What the game sends in the "token" header before its first login reply.
inline constexpr std::string_view kPlaceholderToken = "93806";
inline constexpr const char* kDevice = "device-of-the-test";

// Every line of the log, information included.
class LineRecorder final : public engine::LogSink {
public:
    void Write(engine::LogLevel, std::string_view line) override {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

struct Answer {
    int status = -1;  // -1: no answer at all
    std::string errcode;
    std::string body;
};

// A session as the game holds it after a login.
struct Session {
    std::string token;
    std::string key;
    std::int64_t player = -1;
    engine::Json reply;
};

class ServerFixture : public ::testing::Test {
protected:
    ServerFixture() { logHandle_ = engine::Logger::Instance().AddSink(recorder_); }

    ~ServerFixture() override {
        client_.reset();
        server_.reset();
        engine::Logger::Instance().RemoveSink(logHandle_);
        const std::string secret = ReadSecret();
        if (!secret.empty()) Remember(secret);
        for (const std::string& line : recorder_->Lines())
            for (const std::string& s : secrets_)
                EXPECT_EQ(line.find(s), std::string::npos) << "a log line holds a secret: " << line;
    }

    // The configuration of a test server: seeded, on any free port, on the test's clock.
    server::ServerConfig Config(bool seed = true) {
        server::ServerConfig config;
        config.port = 0;
        config.dataDir = dir_ / "data";
        config.seed = seed;
        config.clock = [this] { return now_.load(); };
        return config;
    }

    void Start(server::ServerConfig config) {
        std::string why;
        server_ = server::GameServer::Open(std::move(config), why);
        ASSERT_TRUE(server_) << why;
        ASSERT_TRUE(server_->Start(why)) << why;
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
        client_->set_keep_alive(true);
        client_->set_tcp_nodelay(true);
    }
    void Start() { Start(Config()); }

    void Stop() {
        client_.reset();
        server_.reset();
    }

    void Advance(std::int64_t seconds) { now_ += seconds; }
    std::int64_t Now() const { return now_; }
    server::GameServer& Server() { return *server_; }
    httplib::Client& Client() { return *client_; }
    std::int64_t TotalChanges() { return server_->database().TotalChanges(); }

    void Remember(std::string secret) {
        if (!secret.empty()) secrets_.push_back(std::move(secret));
    }

    static Answer From(const httplib::Result& result) {
        Answer a;
        if (!result) return a;
        a.status = result->status;
        a.errcode = result->get_header_value(std::string(protocol::kErrcodeHeader));
        a.body = result->body;
        return a;
    }

    // A game request: `body` enciphered under `key` as the form field "json", URL-encoded or as
    // multipart form data, with the "token" header.
    Answer Post(std::string_view path, const engine::Json& body, const std::string& key,
                std::string_view token = kPlaceholderToken, bool multipart = false) {
        auto field = protocol::EncipherJson(body, key);
        EXPECT_TRUE(field);
        return PostField(path, field.value_or(""), token, multipart);
    }

    Answer PostField(std::string_view path, const std::string& field, std::string_view token = kPlaceholderToken,
                     bool multipart = false) {
        httplib::Headers headers = {{std::string(protocol::kTokenHeader), std::string(token)}};
        const std::string target = "/" + std::string(path);
        if (multipart)
            return From(client_->Post(target, headers,
                                      httplib::MultipartFormDataItems{{std::string(protocol::kBodyField), field, "", ""}}));
        return From(client_->Post(target, headers, httplib::Params{{std::string(protocol::kBodyField), field}}));
    }

    Answer PostRaw(std::string_view path, const std::string& body, const std::string& contentType,
                   std::string_view token = kPlaceholderToken) {
        httplib::Headers headers = {{std::string(protocol::kTokenHeader), std::string(token)}};
        return From(client_->Post("/" + std::string(path), headers, body, contentType));
    }

    // The reply of a success, deciphered; a failed expectation otherwise.
    engine::Json Open(const Answer& answer, const std::string& key) {
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.errcode, protocol::codes::kSuccess);
        auto read = protocol::DecipherJson(answer.body, key);
        EXPECT_TRUE(read.ok()) << protocol::WireFaultText(read.fault);
        return read.json;
    }

    protocol::PublisherSignInAnswer SignIn(std::string account, std::string ageGroup = "adult",
                                           std::string device = kDevice, std::string game = "joinery") {
        protocol::PublisherSignInRequest request{std::move(account), std::move(ageGroup), "desktop", std::move(game),
                                                 std::move(device)};
        auto result = client_->Post("/" + std::string(protocol::paths::kPublisherSignIn),
                                    engine::WriteJson(engine::ToJson(request)), "application/json");
        protocol::PublisherSignInAnswer answer;
        EXPECT_TRUE(result);
        if (!result) return answer;
        EXPECT_EQ(result->status, 200);
        auto json = engine::ParseJson(result->body, "SignIn");
        EXPECT_TRUE(json && json->is_object());
        if (json) engine::FromJson(*json, answer, "SignIn");
        Remember(answer.token);
        return answer;
    }

    // The "user/login" body the game builds from a sign-in answer.
    static engine::Json LoginBody(const protocol::PublisherSignInAnswer& answer,
                                  std::optional<std::string> uid = std::nullopt) {
        protocol::LoginRequest login;
        login.uid = std::move(uid);
        login.userId = answer.userId;
        login.game = answer.game;
        login.channelNo = answer.channelNo;
        login.token = answer.token;
        login.osVer = "Linux";
        login.ios = "0";
        return login.ToJson();
    }

    Answer LoginAnswer(const engine::Json& body) { return Post(protocol::paths::kLogin, body, kFixedKey); }

    // Signs in and logs in; a failed expectation when either is refused.
    Session Login(const std::string& account, const std::string& ageGroup = "adult",
                  const std::string& device = kDevice) {
        auto answer = SignIn(account, ageGroup, device);
        EXPECT_TRUE(answer.signedIn()) << answer.memo;
        return LoginWith(answer);
    }

    Session LoginWith(const protocol::PublisherSignInAnswer& answer) {
        Session session;
        session.reply = Open(LoginAnswer(LoginBody(answer)), kFixedKey);
        const auto& data = session.reply["data"];
        if (data.is_object()) {
            session.token = data.value("token", "");
            session.key = data.value("key", "");
        }
        if (session.reply["user"].is_object()) session.player = session.reply["user"].value("id", -1);
        Remember(session.token);
        Remember(session.key);
        return session;
    }

    Answer Init(const Session& s) { return Post(protocol::paths::kPlayerInit, {{"uid", s.player}}, s.key, s.token); }

    // A game request of the session.
    Answer Ask(const Session& s, std::string_view path, const engine::Json& body) {
        return Post(path, body, s.key, s.token);
    }
    // Its reply, which must be a success code; "success" is the handler's to say.
    engine::Json Call(const Session& s, std::string_view path, const engine::Json& body) {
        return Open(Ask(s, path, body), s.key);
    }
    // A request whose reply must say "success" true.
    engine::Json Done(const Session& s, std::string_view path, const engine::Json& body) {
        engine::Json reply = Call(s, path, body);
        EXPECT_EQ(reply.value("success", false), true) << path << ": " << engine::WriteJson(reply);
        return reply;
    }
    // A request the game's rules refuse: "success" false with this reason.
    void ExpectNo(const Session& s, std::string_view path, const engine::Json& body, std::string_view reason) {
        engine::Json reply = Call(s, path, body);
        EXPECT_EQ(reply.value("success", true), false) << path << ": " << engine::WriteJson(reply);
        EXPECT_EQ(reply.value("reason", ""), reason) << path;
    }

    // An action on a level that is missing or removed: the level-gone code, whose reply says
    // "success" false with this reason.
    void ExpectGone(const Session& s, std::string_view path, const engine::Json& body, std::string_view reason) {
        const Answer answer = Ask(s, path, body);
        EXPECT_EQ(answer.errcode, protocol::codes::kLevelGone) << path;
        auto read = protocol::DecipherJson(answer.body, s.key);
        ASSERT_TRUE(read.ok()) << path << ": " << protocol::WireFaultText(read.fault);
        EXPECT_EQ(read.json.value("success", true), false) << path << ": " << engine::WriteJson(read.json);
        EXPECT_EQ(read.json.value("reason", ""), reason) << path;
    }

    // The coin balance the player's own data gives.
    std::int64_t Coins(const Session& s) {
        return Open(Init(s), s.key)["user"].value("coin", std::int64_t{-1});
    }

    // The three-part upload of "level/create".
    Answer Upload(const Session& s, const engine::Json& record, const std::string& config, const std::string& picture) {
        auto field = protocol::EncipherJson(record, s.key);
        EXPECT_TRUE(field);
        httplib::Headers headers = {{std::string(protocol::kTokenHeader), s.token}};
        httplib::MultipartFormDataItems items = {
            {std::string(protocol::kBodyField), field.value_or(""), "", ""},
            {std::string(protocol::upload::kConfigPart), config, std::string(protocol::upload::kConfigFile),
             std::string(protocol::upload::kConfigType)},
            {std::string(protocol::upload::kPicturePart), picture, std::string(protocol::upload::kPictureFile),
             std::string(protocol::upload::kPictureType)},
        };
        return From(client_->Post("/" + std::string(protocol::paths::kLevelCreate), headers, items));
    }

    // A GET of an object-store address as the game makes it from the login reply's "oss": plain
    // http to this server's host.
    Answer Fetch(const std::string& url) {
        const std::string host = "http://127.0.0.1:" + std::to_string(server_->port()) + "/";
        EXPECT_EQ(url.rfind(host, 0), 0u) << url << " is not on " << host;
        return From(client_->Get(url.substr(host.size() - 1)));
    }
    std::string StoreBase(const Session& s) const { return protocol::StorageBaseUrl(s.reply.value("oss", "")); }

    std::string ReadSecret() const;
    // The secret's bytes, to sign what this server's sign-in never would.
    engine::Bytes SecretBytes() const;
    std::vector<std::string> LogLines() const { return recorder_->Lines(); }
    bool Logged(std::string_view fragment) const {
        for (const std::string& line : recorder_->Lines())
            if (line.find(fragment) != std::string::npos) return true;
        return false;
    }

    testing_support::TempDir dir_{"joinery-server"};

private:
    std::atomic<std::int64_t> now_{1'750'000'000};
    std::shared_ptr<LineRecorder> recorder_ = std::make_shared<LineRecorder>();
    int logHandle_ = 0;
    std::vector<std::string> secrets_{kFixedKey};
    std::unique_ptr<server::GameServer> server_;
    std::unique_ptr<httplib::Client> client_;
};

inline std::string ServerFixture::ReadSecret() const {
    std::FILE* file = std::fopen((dir_ / "data/secret").c_str(), "r");
    if (!file) return {};
    char buffer[80] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    std::string text(buffer, n);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

inline engine::Bytes ServerFixture::SecretBytes() const {
    const std::string hex = ReadSecret();
    auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    engine::Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    return out;
}

}  // namespace server_test
