/*
 * Decides which remote URLs may be sent, and encodes form fields for a request body. URLs are
 * split by libcurl's parser, then scheme and host are lowercased so that plain string comparison
 * is enough for the rules. The parsing helpers report failure as nullopt, which the refusal check
 * turns into a reason and the loopback check into false.
 */
#include "engine/net/HttpUrl.h"

#include <curl/curl.h>

#include <memory>

namespace engine {
namespace {

struct UrlParts {
    std::string scheme;
    std::string host;
};

struct CurlUrlDelete {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::optional<std::string> Part(CURLU* url, CURLUPart which) {
    char* text = nullptr;
    // An absent part is reported as an error code and becomes nullopt. On success libcurl has
    // allocated the text, so it is copied and then released with curl_free.
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK || !text) return std::nullopt;
    std::string out(text);
    curl_free(text);
    return out;
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::optional<UrlParts> Parse(std::string_view url) {
    std::unique_ptr<CURLU, CurlUrlDelete> handle(curl_url());
    if (!handle) return std::nullopt;
    // libcurl needs a terminated string, which a string_view does not promise.
    const std::string text(url);
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
    UrlParts parts;
    parts.scheme = Lower(Part(handle.get(), CURLUPART_SCHEME).value_or(""));
    parts.host = Lower(Part(handle.get(), CURLUPART_HOST).value_or(""));
    return parts;
}

bool IsLoopbackHost(std::string_view host) { return host == "127.0.0.1" || host == "[::1]" || host == "localhost"; }

}  // namespace

std::optional<std::string> RefuseRemoteUrl(std::string_view url, bool allowPlainHttp) {
    // curl would take a URL without a scheme as http://, and a path for a host name.
    if (url.find("://") == std::string_view::npos) return std::string("not a URL with a scheme (http:// or https://)");
    auto parts = Parse(url);
    if (!parts) return std::string("not a valid URL");
    if (parts->scheme != "http" && parts->scheme != "https")
        return "the " + parts->scheme + ":// scheme is not sent; only http:// and https://";
    if (parts->host.empty()) return std::string("the URL names no host");
    if (parts->scheme == "http" && !allowPlainHttp && !IsLoopbackHost(parts->host))
        return "plain http:// goes only to this machine (127.0.0.1, ::1, localhost), not to " + parts->host;
    return std::nullopt;
}

bool IsLoopbackUrl(std::string_view url) {
    auto parts = Parse(url);
    return parts && IsLoopbackHost(parts->host);
}

std::string_view UrlForLog(std::string_view url) { return url.substr(0, url.find_first_of("?#")); }

std::string UrlEncodeForm(const std::vector<HttpField>& fields) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    auto encode = [&out](std::string_view text) {
        // The unsigned type keeps c >> 4 within 0 to 15 for bytes above 127, so UTF-8 "é" becomes
        // %C3%A9.
        for (unsigned char c : text) {
            const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                               c == '.' || c == '_' || c == '~';
            if (plain) {
                out += static_cast<char>(c);
            } else {
                out += '%';
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
        }
    };
    for (const auto& field : fields) {
        // Each field adds at least '=', so out is empty only before the first one. Fields ("a b",
        // "1&2") and ("c", "") give a%20b=1%262&c=.
        if (!out.empty()) out += '&';
        encode(field.name);
        out += '=';
        encode(field.value);
    }
    return out;
}

}  // namespace engine
