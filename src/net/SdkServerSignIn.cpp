/*
 * Builds the function through which the desktop SDK signs in over HTTP. It takes both the server
 * address and the body from one request object, checks them, posts the body and passes the reply's
 * text on. An empty answer stands for each kind of failure; the reason goes to the log only.
 */
#include "net/SdkServerSignIn.h"

#include <fmt/format.h>

#include "engine/json/JsonText.h"
#include "engine/json/Redactor.h"
#include "engine/log/Log.h"
#include "engine/net/HttpClient.h"
#include "protocol/Endpoints.h"
#include "protocol/Messages.h"

namespace game {

CorvaneSdkDesktop::ServerSignIn MakeSdkServerSignIn(engine::OwnerToken owner) {
    return [owner](const engine::Json& request, std::function<void(std::optional<std::string>)> answer) {
        std::string base;
        // A missing or non-text "server" leaves `base` empty, which the check below reports as "no
        // server".
        if (auto server = request.find("server"); server != request.end() && server->is_string())
            base = server->get<std::string>();
        // An address ending in "/api" becomes "/api/", so that the join below gives
        // "/api/publisher/signin".
        if (!base.empty() && base.back() != '/') base += '/';
        std::string why;
        auto body = protocol::ReadStrict<protocol::PublisherSignInRequest>(request, why);
        engine::HttpClient* http = engine::HttpClient::Current();
        // This check must stay ahead of the uses of `*body` and `http` below. On failure the
        // answer is given before this function returns, so the caller must be ready for it during
        // the call.
        if (base.empty() || !body || !http) {
            engine::LogError("[SdkServerSignIn] the sign-in cannot be sent: " +
                             (base.empty() ? std::string("no server") : !body ? why : std::string("no HTTP client")));
            answer(std::nullopt);
            return;
        }
        const std::string url = base + std::string(protocol::paths::kPublisherSignIn);
        const engine::Json json = engine::ToJson(*body);
        // Only the logged copy is redacted; the request sends `json` unchanged.
        engine::Log(fmt::format("[SdkServerSignIn] Request to {}: {}", url,
                                engine::WriteJson(engine::Redactor().Redact(json))));
        auto post = engine::HttpRequest::PostRaw(url, engine::WriteJson(json), "application/json");
        post->OnDone(owner, [answer, url](engine::HttpRequest& r) {
            // Both tests are needed, because a finished exchange can still carry an error status
            // such as 500.
            if (r.state() == engine::HttpRequestState::Finished && engine::IsSuccessStatus(r.status())) {
                engine::Log(fmt::format("[SdkServerSignIn] Answer from {}: {}", url, engine::Redactor().RedactText(r.text())));
                answer(std::string(r.text()));
                return;
            }
            engine::LogWarning(fmt::format("[SdkServerSignIn] no answer from {}: {} {}{}", url,
                                           engine::HttpRequestStateName(r.state()), r.status(),
                                           r.error() ? " " + *r.error() : std::string()));
            answer(std::nullopt);
        });
        http->Send(post);
    };
}

}  // namespace game
