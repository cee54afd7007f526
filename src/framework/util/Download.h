#pragma once
// Whole-file downloads and the pictures among them, shared by the game-server client (level
// files, pictures, the picture queue) and the local-file manager (the pictures of the player's
// levels, the autosave, the samples and the published-level cache).
//
// A download is one request, polled every 0.1 s by a resumable task on the main thread, that ends
// no earlier than the first poll, so a caller is never called back inside its own call. Each
// carries a size limit: a longer body ends the request in Error.
//
// Web addresses and local files are two sources on purpose. An address that came from a server is
// only ever fetched as a web address, under the HTTP client's rules (https; plain http to this
// machine, or in a debug build), so it can never name a file of this machine (a path, "file:").
// A local file is read by absolute path only, and never through a URL.
//
// A picture's declared size is read from its header and checked before it is decoded, so a small
// file that claims a huge picture costs nothing; a body that is no picture of a sensible size
// gives none.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/loop/Task.h"
#include "engine/net/HttpRequest.h"
#include "framework/util/Callback.h"

namespace engine {
class Texture2D;
}

namespace game {

enum class DownloadSource { Web, LocalFile };

// How a download ended.
struct Downloaded {
    engine::HttpRequestState state = engine::HttpRequestState::Error;
    bool ok = false;  // Finished with a success status
    std::vector<std::uint8_t> body;
    std::string failure;  // why it is not ok (the transport's failure texts)
};

// Told of every picture load that failed: the failure text and how the request ended. The
// game-server client provides it (its last failure text, and the network note when the request
// did not finish); without a provider a failure is only logged.
class PictureLoadReport {
public:
    virtual ~PictureLoadReport() = default;
    virtual void PictureNotLoaded(std::string_view failure, engine::HttpRequestState state) = 0;
};

namespace Download {

inline constexpr float kPollSeconds = 0.1f;
// Far above the pictures the game shows (a level's picture is 800 pixels on its longer side).
inline constexpr std::size_t kMaxPictureBytes = std::size_t{8} << 20;
inline constexpr int kMaxPictureSide = 4096;
// The log tag of a single picture load.
inline constexpr std::string_view kPictureTag = "DownloadImage";

using PictureCallback = Callback<std::shared_ptr<engine::Texture2D>>;

// The failure text of a request that ended without a success status: the status and the body
// (with secrets masked) for a Finished one, else the text of its end state.
std::string FailureText(const engine::HttpRequest& request);

// The request for `address` from `source`, with the size limit set, not sent yet.
engine::HttpRequestPtr MakeRequest(DownloadSource source, std::string address, std::size_t maxBytes);

// Sends the request and fills `into` once it has ended. A request the client refuses (a web
// address that is not http or https, plain http to another machine, a relative local path) ends
// in Error like any other failure.
engine::Task Fetch(DownloadSource source, std::string address, std::size_t maxBytes,
                   std::shared_ptr<Downloaded> into);

// The picture in `bytes` (PNG or JPEG), or none with `why`: no such file, a declared size of
// more than kMaxPictureSide on a side, or data that does not decode.
std::shared_ptr<engine::Texture2D> DecodePicture(std::span<const std::uint8_t> bytes, std::string& why);

// One picture in one attempt: fetched, decoded and logged under `tag` ("[tag] Download image
// (address) success. N kb", or a warning that it failed), a failure reported to the provided
// PictureLoadReport, and the callback called once with the picture or none, while its owner
// lives.
engine::Task LoadPicture(DownloadSource source, std::string address, std::string tag, PictureCallback callback);

// An address as the log shows it: a web address without its query (which may carry a signature).
std::string_view AddressForLog(DownloadSource source, std::string_view address);
// Bytes as kilobytes of 1024 with two decimals and group separators ("1,234.50").
std::string Kilobytes(std::size_t bytes);

}  // namespace Download
}  // namespace game
