// Whatever a client sends gets an answer with a code of the table, changes nothing, and leaves
// the server serving.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/time.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>

#include "ServerFixture.h"
#include "engine/crypto/Base64.h"
#include "server/Endpoints.h"

namespace server_test {
namespace {

namespace codes = protocol::codes;
namespace paths = protocol::paths;
using engine::Json;

// One exchange on a plain socket, for what no HTTP client would send: the answer's head, read
// until its blank line (the answers here have no body).
std::string RawExchange(int port, const std::string& request) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Ten seconds without data end a receive, so a server that holds the connection open and says
    // nothing fails the test instead of hanging it.
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    // A failed connection or a short send leaves the answer empty, and the caller's search for a
    // code then fails. MSG_NOSIGNAL turns a write to a closed connection into an error, where the
    // signal would end the whole test program.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        // The blank line can arrive split over two reads, so the search runs over all that has
        // been gathered, not over the last piece. A closed connection gives 0 and a timeout -1,
        // and both end the loop.
        char buffer[4096];
        ssize_t n;
        while (answer.find("\r\n\r\n") == std::string::npos && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

class BadInputTest : public ServerFixture {
protected:
    void SetUp() override {
        Start();
        session = Login("seed-adult");
        // The bodies below write uid 2 outright. With another number they would be refused as
        // another player's, and the codes expected here would be wrong.
        ASSERT_EQ(session.player, 2);
    }

    // The server still answers as before: the session works, logins work.
    void ExpectStillServing() {
        EXPECT_EQ(Init(session).errcode, codes::kSuccess);
        EXPECT_EQ(LoginAnswer(LoginBody(SignIn("seed-minor"))).errcode, codes::kSuccess);
    }

    Session session;
};

TEST_F(BadInputTest, EveryMalformedRequestGetsItsCodeAndChangesNothing) {
    // The key is an argument so that a case can seal a sound text with the wrong key. The result
    // is dereferenced unchecked, so enciphering must succeed.
    auto sealed = [&](std::string_view text, const std::string& key) { return *protocol::Encipher(text, key); };
    std::string damaged = sealed(R"({"uid":2})", session.key);
    {
        // Changing the last byte keeps the length and gives valid Base64 again, so the damage can
        // show only when the text is deciphered. XOR with a value other than zero never leaves the
        // byte as it was.
        auto bytes = *engine::Base64Decode(damaged);
        bytes.back() ^= 0x33;
        damaged = engine::Base64Encode(bytes);
    }
    const std::string okInit = sealed(R"({"uid":2})", session.key);
    // This is 1,048,576 letters, and the multipart framing comes on top, so the body sent is
    // longer than 1 MiB.
    const std::string tooLarge(1 << 20, 'A');

    // With form and multipart the payload becomes the value of the json field; with raw it is the
    // entire body and goes out under the case's own content type.
    enum class Send { form, multipart, raw };
    struct Case {
        const char* name;
        std::string_view path;
        bool withSession;
        Send send;
        std::string payload;  // the field's value, or the raw body
        // Cases are filled in by position, so one that expects another code must also give a
        // content type, left empty where the payload is sent as a field.
        std::string contentType = "";
        std::string_view code = codes::kBadRequest;
    };
    const std::string initText = R"({"uid":2})";
    // The cases aim at successive steps of reading a request. "0123456789" is valid Base64, but
    // ten bytes fill no whole number of blocks; "[2]" deciphers and parses, but is an array; c3 28
    // is a UTF-8 lead byte without its continuation. The 9000 letters are far fewer than those of
    // tooLarge, yet get the same code through the library's separate limit on forms.
    const Case cases[] = {
        {"not Base64", paths::kPlayerInit, true, Send::form, "%%%not base64%%%"},
        {"Base64 with a space", paths::kPlayerInit, true, Send::form, okInit.substr(0, 4) + " " + okInit.substr(5)},
        {"not whole blocks", paths::kPlayerInit, true, Send::form, engine::Base64Encode(std::string_view("0123456789"))},
        {"the fixed key after login", paths::kPlayerInit, true, Send::form, sealed(initText, kFixedKey)},
        {"a session key at login", paths::kLogin, false, Send::form, sealed("{}", session.key)},
        {"damaged padding", paths::kPlayerInit, true, Send::form, damaged},
        {"not JSON", paths::kPlayerInit, true, Send::form, sealed("uid=2", session.key)},
        {"JSON but no object", paths::kPlayerInit, true, Send::form, sealed("[2]", session.key)},
        {"invalid UTF-8", paths::kPlayerInit, true, Send::form, sealed("{\"uid\":2,\"x\":\"\xc3\x28\"}", session.key)},
        {"nested too deep", paths::kLogin, false, Send::form,
         sealed("{\"a\":" + std::string(400, '[') + std::string(400, ']') + "}", kFixedKey)},
        {"a uid of the wrong kind", paths::kPlayerInit, true, Send::form, sealed(R"({"uid":[2]})", session.key)},
        {"a fractional uid", paths::kPlayerInit, true, Send::form, sealed(R"({"uid":2.5})", session.key)},
        {"a login token of the wrong kind", paths::kLogin, false, Send::form,
         sealed(R"({"userId":"seed-adult","token":42})", kFixedKey)},
        {"a login uid as a number", paths::kLogin, false, Send::form,
         sealed(R"({"uid":2,"userId":"seed-adult","token":"t"})", kFixedKey)},
        {"a logout code of the wrong kind", paths::kLogout, true, Send::form, sealed(R"({"uid":2,"code":{}})", session.key)},
        {"no json field", paths::kPlayerInit, true, Send::raw, "other=1", "application/x-www-form-urlencoded"},
        {"the json field twice", paths::kPlayerInit, true, Send::raw, "json=" + okInit + "&json=" + okInit,
         "application/x-www-form-urlencoded"},
        {"a broken escape", paths::kPlayerInit, true, Send::raw, "json=%4", "application/x-www-form-urlencoded"},
        {"a body of no form", paths::kPlayerInit, true, Send::raw, okInit, "text/plain"},
        {"an empty body", paths::kLogin, false, Send::raw, "", "application/x-www-form-urlencoded"},
        {"a multipart body without the field", paths::kPlayerInit, true, Send::raw,
         "--b\r\nContent-Disposition: form-data; name=\"other\"\r\n\r\nx\r\n--b--\r\n", "multipart/form-data; boundary=b"},
        {"a multipart body over the limit", paths::kPlayerInit, true, Send::multipart, tooLarge, "",
         codes::kBodyTooLarge},
        {"a form over the library's form limit", paths::kLogin, false, Send::form, std::string(9000, 'A'), "",
         codes::kBodyTooLarge},
        {"an unknown endpoint", "player/nothing", true, Send::form, okInit, "", codes::kUnknownEndpoint},
        {"an endpoint with a trailing slash", "player/init/", true, Send::form, okInit, "", codes::kUnknownEndpoint},
    };
    const auto before = TotalChanges();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string_view token = c.withSession ? std::string_view(session.token) : kPlaceholderToken;
        Answer answer = c.send == Send::raw ? PostRaw(c.path, c.payload, c.contentType, token)
                                            : PostField(c.path, c.payload, token, c.send == Send::multipart);
        // The HTTP status stays 200 even for a refusal. The outcome is in the errcode, and a
        // refused request gets no body.
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.errcode, c.code);
        EXPECT_TRUE(answer.body.empty());
    }
    // Compared once after the loop, so a case that did write something fails here without its name
    // in the message.
    EXPECT_EQ(TotalChanges(), before);
    ExpectStillServing();
}

// What the HTTP library refuses before any route runs gets a code of the table as well.
TEST_F(BadInputTest, TheLibrarysOwnRefusalsCarryACode) {
    const auto before = TotalChanges();
    // A body sent in chunks is not held to the length limit by the library; it is held here.
    std::size_t sent = 0;
    // Sixteen chunks of 64 KiB make exactly 1 MiB, which is not yet over the bound below, so a
    // seventeenth goes out and the body ends at 1,114,112 bytes.
    const std::string chunk(64 * 1024, 'A');
    // The provider is given no length, which is what makes the client send the body in chunks
    // without a Content-Length.
    auto chunked = Client().Post(
        "/player/init", {{"token", session.token}},
        [&](std::size_t, httplib::DataSink& sink) {
            if (sent > (1u << 20)) {
                // done() ends the body. The callback still returns true, because false would
                // cancel the request and leave no answer to look at.
                sink.done();
                return true;
            }
            sink.write(chunk.data(), chunk.size());
            sent += chunk.size();
            return true;
        },
        "text/plain");
    ASSERT_TRUE(chunked);
    EXPECT_EQ(chunked->status, 200);
    EXPECT_EQ(chunked->get_header_value("errcode"), codes::kBodyTooLarge);

    // The first text cannot be parsed as a request at all, while the GET further down is well
    // formed but gets the code of an unknown endpoint. Both go over a plain socket.
    std::string garbage = RawExchange(Server().port(), "NOT A REQUEST\r\n\r\n");
    EXPECT_NE(garbage.find("HTTP/1.1 200"), std::string::npos) << garbage;
    EXPECT_NE(garbage.find("errcode: " + std::string(codes::kBadRequest)), std::string::npos) << garbage;
    std::string get = RawExchange(Server().port(), "GET /user/login HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_NE(get.find("errcode: " + std::string(codes::kUnknownEndpoint)), std::string::npos) << get;
    EXPECT_EQ(TotalChanges(), before);
    ExpectStillServing();
}

// Random bytes of every kind to every endpoint: each gets a code of the table and the server
// goes on serving.
TEST_F(BadInputTest, RandomBodiesNeverBreakTheServer) {
    // The fixed seed gives the same requests on every run, so the index printed with a failure is
    // enough to find it again. An added or removed draw changes all the requests after it.
    std::mt19937 random(20240101);
    std::vector<std::string_view> endpointPaths = {"x"};
    for (const server::Endpoint& e : server::GameEndpoints()) endpointPaths.push_back(e.path);
    const char* types[] = {"application/x-www-form-urlencoded", "multipart/form-data; boundary=zz", "text/plain", ""};
    const auto before = TotalChanges();
    for (int i = 0; i < 300; ++i) {
        // Lengths run from 0 to 599, so an empty body can occur. Every third body gets the field's
        // name in front, to reach the code behind the form parsing.
        std::string body(random() % 600, '\0');
        for (char& c : body) c = static_cast<char>(random() % 256);
        if (i % 3 == 0) body = "json=" + body;
        const auto path = endpointPaths[random() % std::size(endpointPaths)];
        const char* type = types[random() % std::size(types)];
        // Odd rounds carry the live session's token and even ones the placeholder. With the prefix
        // on every third round, all combinations of the two come up within six rounds.
        Answer answer = PostRaw(path, body, type, i % 2 ? std::string_view(session.token) : kPlaceholderToken);
        ASSERT_EQ(answer.status, 200) << i;
        ASSERT_FALSE(answer.errcode.empty()) << i;
        if (path == paths::kVersion) continue;  // answers whatever it is sent
        EXPECT_NE(answer.errcode, codes::kSuccess) << i;
    }
    EXPECT_EQ(TotalChanges(), before);
    ExpectStillServing();
}

// Every endpoint of a session: without one the client is told to sign in again, and a body that
// names another player is refused; neither changes anything.
TEST_F(BadInputTest, EveryEndpointKeepsToTheSessionsPlayer) {
    // The other player is real and signed in, so the refusals below cannot come from an unknown
    // uid.
    Session other = Login("seed-minor");
    const auto before = TotalChanges();
    int checked = 0;
    for (const server::Endpoint& e : server::GameEndpoints()) {
        if (e.access != server::Access::session) continue;
        SCOPED_TRACE(e.path);
        // One body serves all the endpoints: it carries both id and lid beside the uid.
        const Json body = {{"uid", other.player}, {"id", 1}, {"lid", 1}};
        EXPECT_EQ(Post(e.path, body, kFixedKey, kPlaceholderToken).errcode, codes::kSessionExpired);
        // These endpoints get only the check without a session, and are not counted below.
        if (e.uid == server::Uid::subject) continue;
        Answer answer;
        // The body must have the shape the endpoint takes, or it could be refused for its form
        // before its uid is looked at. An upload therefore carries its two files too, each with a
        // single letter as content.
        if (e.body == server::Body::array) {
            answer = Post(e.path, Json::array({body}), session.key, session.token);
        } else if (e.body == server::Body::upload) {
            auto field = protocol::EncipherJson(body, session.key);
            httplib::MultipartFormDataItems items = {{"json", *field, "", ""}, {"config", "c", "config.txt", "text/xml"},
                                                     {"big", "b", "big.png", "image/png"}};
            answer = From(Client().Post("/" + std::string(e.path), {{"token", session.token}}, items));
        } else {
            answer = Post(e.path, body, session.key, session.token);
        }
        EXPECT_EQ(answer.errcode, codes::kOtherPlayer);
        EXPECT_TRUE(answer.body.empty());
        ++checked;
    }
    // Without this the test would also pass if the loop skipped every endpoint.
    EXPECT_GT(checked, 30);
    EXPECT_EQ(TotalChanges(), before);
    ExpectStillServing();
}

// A bad logout leaves the session as it was; the same logout made right then ends it.
TEST_F(BadInputTest, ABadLogoutEndsNoSession) {
    // This differs from the accepted logout below only in osVer, sent here as a number, so that
    // field alone causes the refusal. The init between them must come before the good logout,
    // after which the same token counts as expired.
    EXPECT_EQ(Post(paths::kLogout, {{"uid", 2}, {"osVer", 10}}, session.key, session.token).errcode, codes::kBadRequest);
    EXPECT_EQ(Post(paths::kLogout, {{"uid", 3}}, session.key, session.token).errcode, codes::kOtherPlayer);
    EXPECT_EQ(Init(session).errcode, codes::kSuccess);
    EXPECT_EQ(Post(paths::kLogout, {{"uid", 2}}, session.key, session.token).errcode, codes::kSuccess);
    EXPECT_EQ(Init(session).errcode, codes::kSessionExpired);
}

}  // namespace
}  // namespace server_test
