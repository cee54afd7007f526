/*
 * Fetches files from the web or the local disk and turns downloaded bytes into textures. Fetch
 * sends a request, polls it until it is done and leaves the outcome in a shared Downloaded record,
 * which its caller reads after awaiting it. LoadPicture builds on that: it fetches, checks and
 * decodes the picture, logs the result and hands the texture or null to the callback. Size limits
 * apply twice, to the bytes received and to the picture's sides.
 */
#include "framework/util/Download.h"

#include <fmt/format.h>

#include "engine/app/Provided.h"
#include "engine/json/Redactor.h"
#include "engine/log/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpUrl.h"
#include "engine/render/Texture2D.h"
#include "engine/text/Format.h"

namespace game::Download {
namespace {

// The file's name without its folder and extension (a web address's last path segment).
std::string PictureName(std::string_view address) {
    const auto slash = address.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? address : address.substr(slash + 1);
    // Cuts only the last extension, so "a/cat.big.png" gives "cat.big". A name whose only dot
    // comes first, such as ".png", is kept whole rather than becoming empty.
    if (const auto dot = name.find_last_of('.'); dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    return std::string(name);
}

}  // namespace

std::string FailureText(const engine::HttpRequest& request) {
    switch (request.state()) {
        case engine::HttpRequestState::Finished:
            // Finished only means that an answer arrived, so a refusal by the server lands here.
            // Its body goes through the redactor because this text is passed on to reports.
            return fmt::format("Request finished Successfully, but the server sent an error. Status Code: {}-{} Message: {}",
                               request.status(), request.statusMessage(), engine::Redactor().RedactText(request.text()));
        case engine::HttpRequestState::Error:
            return "Request Finished with Error! " + request.error().value_or("No Exception");
        case engine::HttpRequestState::Aborted: return "Request Aborted!";
        case engine::HttpRequestState::ConnectionTimedOut: return "Connection Timed Out!";
        case engine::HttpRequestState::TimedOut: return "Processing the request Timed Out!";
        default: return fmt::format("Request ended in state {}", engine::HttpRequestStateName(request.state()));
    }
}

engine::HttpRequestPtr MakeRequest(DownloadSource source, std::string address, std::size_t maxBytes) {
    auto request = source == DownloadSource::LocalFile ? engine::HttpRequest::GetLocalFile(std::move(address))
                                                       : engine::HttpRequest::Get(std::move(address));
    // The limit has to be set before the request is sent, so it is part of making it.
    request->SetMaxBodySize(maxBytes);
    return request;
}

// The parameters are taken by value because the coroutine outlives the statement that starts it,
// and `into` is shared so that the result remains readable afterwards.
engine::Task Fetch(DownloadSource source, std::string address, std::size_t maxBytes, std::shared_ptr<Downloaded> into) {
    engine::HttpRequestPtr request = MakeRequest(source, std::move(address), maxBytes);
    engine::HttpClient* client = engine::HttpClient::Current();
    if (client) client->Send(request);
    // Even a request refused at once is looked at only at the first poll: the caller is never
    // answered inside its own call.
    do {
        co_await engine::WaitSeconds(kPollSeconds);
    } while (client && !request->isDone());
    // Checked after the wait, so a missing client is also reported one poll later and not inside
    // the call.
    if (!client) {
        into->state = engine::HttpRequestState::Error;
        into->failure = "Request Finished with Error! there is no HTTP client";
        co_return;
    }
    into->state = request->state();
    // Both tests are needed: a 404 ends as Finished, yet its body is not the file asked for.
    into->ok = into->state == engine::HttpRequestState::Finished && engine::IsSuccessStatus(request->status());
    if (into->ok) {
        into->body = request->body();
    } else {
        into->failure = FailureText(*request);
    }
}

// Returns null with the reason in `why`, which is left untouched on success.
std::shared_ptr<engine::Texture2D> DecodePicture(std::span<const std::uint8_t> bytes, std::string& why) {
    const auto header = engine::Texture2D::ReadImageHeader(bytes);
    if (!header) {
        why = fmt::format("{} bytes are no PNG or JPEG picture", bytes.size());
        return nullptr;
    }
    // The header's size is tested before LoadImage, so a small file that claims enormous sides is
    // turned down without being decoded. A side of exactly kMaxPictureSide still passes.
    if (header->width <= 0 || header->height <= 0 || header->width > kMaxPictureSide ||
        header->height > kMaxPictureSide) {
        why = fmt::format("the picture says it is {} x {} pixels; at most {} a side are taken", header->width,
                          header->height, kMaxPictureSide);
        return nullptr;
    }
    auto picture = std::make_shared<engine::Texture2D>();
    if (!picture->LoadImage(bytes)) {
        why = "the picture does not decode";
        return nullptr;
    }
    return picture;
}

engine::Task LoadPicture(DownloadSource source, std::string address, std::string tag, PictureCallback callback) {
    auto got = std::make_shared<Downloaded>();
    // The address is copied, not moved, since the log lines below still need it.
    co_await Fetch(source, address, kMaxPictureBytes, got);
    const std::string shown(AddressForLog(source, address));
    std::shared_ptr<engine::Texture2D> picture;
    if (got->ok) {
        std::string why;
        picture = DecodePicture(got->body, why);
        if (picture) {
            // The name comes from the loggable form of the address, not from the raw one.
            picture->SetName(PictureName(shown));
            engine::Log(engine::Format("[{0}] Download image ({1}) success. {2}kb", tag, shown, Kilobytes(got->body.size())));
        } else {
            engine::LogWarning(fmt::format("[{}] Download image ({}) failed: {}", tag, shown, why));
        }
    } else {
        // Only a failed transfer is reported here; bytes that arrive but do not decode just get
        // the warning above.
        if (auto* report = engine::Provided<PictureLoadReport>()) report->PictureNotLoaded(got->failure, got->state);
        engine::LogWarning(fmt::format("[{}] Download image ({}) failed.", tag, shown));
    }
    // Reached after success and after either kind of failure; a null picture is how the listener
    // learns of a failure.
    callback.Invoke(picture);
}

std::string_view AddressForLog(DownloadSource source, std::string_view address) {
    // A local path comes back as a view of the caller's own text, so it must not be kept longer
    // than that text; LoadPicture copies it into a string.
    return source == DownloadSource::Web ? engine::UrlForLog(address) : address;
}

// Counts 1024 bytes to the kilobyte, so 1536 bytes come to 1.5, written with two decimals.
std::string Kilobytes(std::size_t bytes) { return engine::Format("{0:N2}", static_cast<double>(bytes) / 1024.0); }

}  // namespace game::Download
