#pragma once
// The URL rules of remote requests, which the client applies on Send and the curl transport to
// every redirect it would follow, and the encoding of a short form.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/HttpRequest.h"

namespace engine {

// Why a remote request to `url` may not be sent, or nothing when it may: only http:// and https://
// URLs are sent, and plain http:// only to this machine (127.0.0.1, ::1, localhost) unless
// `allowPlainHttp`. The host is the one libcurl's own parser finds, so the rule holds for the host
// the transfer connects to. HTTPS always verifies the server's certificate.
std::optional<std::string> RefuseRemoteUrl(std::string_view url, bool allowPlainHttp);
// Whether the URL's host is 127.0.0.1, ::1 or localhost.
bool IsLoopbackUrl(std::string_view url);
// The URL up to its query, for log lines (a query may carry a token).
std::string_view UrlForLog(std::string_view url);

// name=value&... with everything but letters, digits and "-._~" percent-encoded (a space too).
std::string UrlEncodeForm(const std::vector<HttpField>& fields);

}  // namespace engine
