/*
 * Runs HTTP transfers on one curl multi handle and turns curl's callbacks into calls on the
 * caller's sink. Start builds a Transfer, sets its curl options and adds it to the multi handle,
 * but nothing is sent until Pump. Pump sets the sink and steps curl, which calls OnConnected,
 * OnHeader and OnBody with the Transfer as user pointer. Headers are gathered until the first body
 * bytes or the end of the reply, when ReportResponse hands them over once. Pump then reads curl's
 * end messages, reports the ends the sink still wants and destroys the ended transfers; Cancel
 * destroys one without any report.
 */
#include "engine/net/CurlHttpTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/net/HttpUrl.h"

namespace engine {
namespace {

bool CurlReady() {
    // Once for the process, on the main thread, before the first handle; never undone, since
    // other contexts of the same process may start transfers later.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    // The result of the first call is kept, so a failed global set-up stays failed for the whole
    // process and each later Start without a multi handle ends in a failure report.
    return ready;
}

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Returns a view into the same characters, so it lives only as long as the text passed in. CR and
// LF are cut at the end only; " a b\r\n" gives "a b".
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// `location` as curl would follow it from `base` (relative references resolved).
std::optional<std::string> Resolve(const char* base, const std::string& location) {
    CURLU* url = curl_url();
    if (!url) return std::nullopt;
    std::optional<std::string> out;
    // Setting a second URL on a handle that already holds one resolves it against the first: base
    // path /a/b with location "c" gives /a/c, while a full URL replaces the base. The base must
    // therefore be set first.
    if (curl_url_set(url, CURLUPART_URL, base, 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK) {
        char* text = nullptr;
        if (curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK && text) {
            // The text belongs to curl, so it is copied before curl_free.
            out = text;
            curl_free(text);
        }
    }
    curl_url_cleanup(url);
    return out;
}

}  // namespace

// The curl side of the transport. Each Transfer sits behind a unique_ptr because curl keeps raw
// pointers to it and to its members, which must not move when the vector grows.
struct CurlHttpTransport::Impl {
    // One request and everything curl borrows for it: the body in spec, the header list, the form
    // and the error buffer all have to outlive the easy handle.
    struct Transfer {
        Impl* impl = nullptr;
        HttpTransfer spec;
        CURL* easy = nullptr;
        // True once the multi handle has accepted the easy handle; Pump reports a transfer without
        // it as failed.
        bool added = false;
        curl_slist* headers = nullptr;
        curl_mime* mime = nullptr;
        char errorBuffer[CURL_ERROR_SIZE] = {};
        bool connected = false;
        // The header block being read: every response's replaces the one before (redirects,
        // "100 Continue"); the last is the one reported.
        int status = 0;
        std::string reason;
        std::vector<HttpHeader> block;
        bool responseReported = false;
        bool dropped = false;   // the sink said stop
        bool finished = false;  // its end was reported
        std::optional<std::string> failure;  // a refused redirect, a failed set-up

        ~Transfer() {
            if (easy) {
                // The order matters: curl wants the easy handle taken out of the multi handle
                // before it is cleaned up, and the form and header list freed only after the
                // handle that uses them is gone.
                if (added) curl_multi_remove_handle(impl->multi, easy);
                curl_easy_cleanup(easy);
            }
            curl_mime_free(mime);
            curl_slist_free_all(headers);
        }

        HttpTransportSink& sink() const { return *impl->sink; }

        // Before the first body bytes, or at the end of a reply without any.
        bool ReportResponse() {
            // The sink hears of the response once. A later call just repeats its answer, so OnBody
            // and the end of the transfer can both call this without knowing which came first.
            if (responseReported) return !dropped;
            responseReported = true;
            if (!sink().Response(spec.id, status, reason, block)) dropped = true;
            return !dropped;
        }
    };

    // Called by curl once per header line, with the line ending included and no NUL at the end.
    // Returning n accepts the line; returning another number makes curl abort the transfer.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        if (t->responseReported) return n;  // trailers of a chunked reply
        std::string_view line(data, n);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        // A status line opens a new block, so what an earlier response left is cleared first. For
        // "HTTP/1.1 404 Not Found" the text after the first space is "404 Not Found": from_chars
        // stops at the space with 404, and the rest becomes the reason. "HTTP/2 200" leaves the
        // reason empty.
        if (line.starts_with("HTTP/")) {
            // "HTTP/1.1 404 Not Found", "HTTP/2 200"
            t->block.clear();
            t->reason.clear();
            t->status = 0;
            const auto codeAt = line.find(' ');
            if (codeAt != std::string_view::npos) {
                auto rest = line.substr(codeAt + 1);
                std::from_chars(rest.data(), rest.data() + rest.size(), t->status);
                const auto reasonAt = rest.find(' ');
                if (reasonAt != std::string_view::npos) t->reason = std::string(Trim(rest.substr(reasonAt + 1)));
            }
            return n;
        }
        // The blank line ends the block. All its headers are known now, so this is the point to
        // judge a redirect, before curl requests the next address. Returning 0 stops curl there.
        if (line.empty()) return CheckRedirect(*t) ? n : 0;
        // A line that starts with a blank continues the value before it: "a" followed by "  b"
        // becomes "a b". With no header before it, it is skipped.
        if (line.front() == ' ' || line.front() == '\t') {
            if (!t->block.empty()) {
                t->block.back().value += ' ';
                t->block.back().value += Trim(line);
            }
            return n;
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) return n;
        // The split is at the first colon, so later colons stay in the value.
        t->block.push_back({std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1)))});
        return n;
    }

    // At the end of a header block: a redirect curl is about to follow must satisfy the same rules
    // as the request did.
    static bool CheckRedirect(Transfer& t) {
        // Only statuses with which curl follows a Location are judged; a 201 that carries one
        // passes untouched.
        if (!IsRedirect(t.status)) return true;
        const HttpHeader* location = nullptr;
        // Header names have no fixed case, and HTTP/2 sends them in lower case, so the received
        // name is lowered before the comparison. The first match is used.
        for (const auto& h : t.block) {
            if (h.name.size() == 8 && std::equal(h.name.begin(), h.name.end(), "location", [](char a, char b) {
                    return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
                })) {
                location = &h;
                break;
            }
        }
        if (!location) return true;
        const char* current = nullptr;
        // After an earlier hop the effective URL differs from the one requested, and a relative
        // location must be resolved against the current hop.
        curl_easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &current);
        auto target = Resolve(current ? current : t.spec.url.c_str(), location->value);
        std::optional<std::string> refused =
            target ? RefuseRemoteUrl(*target, t.spec.allowPlainHttp) : std::optional<std::string>("not a valid URL");
        if (!refused) return true;
        // Kept on the transfer because curl will only report a generic write error for the abort;
        // Pump prefers this text. The URL goes through UrlForLog before it enters the message.
        t.failure = fmt::format("redirect to {} refused: {}", target ? UrlForLog(*target) : "?", *refused);
        return false;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        // The response has to reach the sink before its first bytes. Returning 0 for a non-empty
        // chunk makes curl end the transfer, and dropped keeps that end from being reported to a
        // sink that asked for it.
        if (!t->ReportResponse()) return 0;
        if (!t->sink().Data(t->spec.id, std::span(reinterpret_cast<const std::uint8_t*>(data), n))) {
            t->dropped = true;
            return 0;
        }
        return n;
    }

    // curl calls this when the connection is ready and before the request goes out, again for
    // later requests such as redirects. The flag decides in Pump which kind of time-out is
    // reported.
    static int OnConnected(void* user, char*, char*, int, int) {
        auto* t = static_cast<Transfer*>(user);
        t->connected = true;
        t->sink().Connected(t->spec.id);
        return CURL_PREREQFUNC_OK;
    }

    // Sets all options and returns false if one is refused. Once ok is false the remaining calls
    // are skipped, so a transfer never starts with part of its rules missing.
    bool Setup(Transfer& t) {
        CURL* e = t.easy;
        const HttpTransfer& s = t.spec;
        bool ok = curl_easy_setopt(e, CURLOPT_URL, s.url.c_str()) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
        // Keeps curl from using signals for its time-outs, which would affect the whole process.
        ok = ok && curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
        // 2.5 s becomes 2500 ms. The floor of 1 matters because curl reads 0 as its own long
        // default: 0.0004 s would otherwise be cut to 0.
        const long connectMs = std::max(1L, static_cast<long>(s.connectTimeout * 1000));
        ok = ok && curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, connectMs) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer) == CURLE_OK;
        // Lets Pump get from the easy handle in an end message back to its Transfer.
        ok = ok && curl_easy_setopt(e, CURLOPT_PRIVATE, static_cast<void*>(&t)) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_HEADERDATA, static_cast<void*>(&t)) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_WRITEDATA, static_cast<void*>(&t)) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &OnConnected) == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_PREREQDATA, static_cast<void*>(&t)) == CURLE_OK;
        // A proxy from the environment cannot reach this machine's own server.
        if (IsLoopbackUrl(s.url)) ok = ok && curl_easy_setopt(e, CURLOPT_NOPROXY, "*") == CURLE_OK;

        for (const auto& h : s.headers) {
            // "Name;" is how curl is told to send a header with an empty value.
            const std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
            t.headers = curl_slist_append(t.headers, line.c_str());
        }
        // A header name with nothing after the colon tells curl to leave out the header it would
        // add by itself.
        if (s.method == HttpMethod::Post) t.headers = curl_slist_append(t.headers, "Expect:");
        if (t.headers) ok = ok && curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers) == CURLE_OK;

        switch (s.bodyKind) {
            case HttpBodyKind::None: ok = ok && curl_easy_setopt(e, CURLOPT_HTTPGET, 1L) == CURLE_OK; break;
            case HttpBodyKind::Raw:
            case HttpBodyKind::UrlEncoded:
                ok = ok && curl_easy_setopt(e, CURLOPT_POST, 1L) == CURLE_OK;
                // The size is given explicitly so that a body holding NUL bytes is sent whole;
                // without it curl would measure the data as a C string.
                ok = ok && curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(s.body.size())) ==
                               CURLE_OK;
                // curl does not copy these bytes. They stay valid because s is the transfer's own
                // copy of the request, not the caller's.
                ok = ok && curl_easy_setopt(e, CURLOPT_POSTFIELDS, s.body.data()) == CURLE_OK;
                break;
            case HttpBodyKind::Multipart: {
                t.mime = curl_mime_init(e);
                if (!t.mime) return false;
                for (const auto& f : s.fields) {
                    curl_mimepart* part = curl_mime_addpart(t.mime);
                    ok = ok && part && curl_mime_name(part, f.name.c_str()) == CURLE_OK &&
                         curl_mime_data(part, f.value.data(), f.value.size()) == CURLE_OK;
                }
                for (const auto& p : s.parts) {
                    curl_mimepart* part = curl_mime_addpart(t.mime);
                    ok = ok && part && curl_mime_name(part, p.field.c_str()) == CURLE_OK &&
                         curl_mime_filename(part, p.fileName.c_str()) == CURLE_OK &&
                         curl_mime_data(part, reinterpret_cast<const char*>(p.data.data()), p.data.size()) == CURLE_OK;
                    if (ok && !p.contentType.empty()) ok = curl_mime_type(part, p.contentType.c_str()) == CURLE_OK;
                }
                // curl writes the multipart Content-Type with its boundary itself.
                ok = ok && curl_easy_setopt(e, CURLOPT_MIMEPOST, t.mime) == CURLE_OK;
                break;
            }
        }
        return ok;
    }

    std::vector<std::unique_ptr<Transfer>>::iterator Find(HttpTransferId id) {
        return std::find_if(transfers.begin(), transfers.end(),
                            [id](const std::unique_ptr<Transfer>& t) { return t->spec.id == id; });
    }

    ~Impl() {
        // Before the multi handle is cleaned up, because each Transfer's destructor still removes
        // its easy handle from it.
        transfers.clear();
        if (multi) curl_multi_cleanup(multi);
    }

    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;
    HttpTransportSink* sink = nullptr;  // while Pump runs, which is the only time curl calls back
};

CurlHttpTransport::CurlHttpTransport() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, since unique_ptr needs that to delete it.
CurlHttpTransport::~CurlHttpTransport() = default;

// The starting point is arbitrary, so only differences between two readings mean anything.
double CurlHttpTransport::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Reports no failure itself, having no sink: the reason is stored, the transfer is listed all the
// same, and the next Pump reports it. The spec is copied before Setup because curl will point into
// the copy.
void CurlHttpTransport::Start(const HttpTransfer& spec) {
    auto t = std::make_unique<Impl::Transfer>();
    t->impl = impl_.get();
    t->spec = spec;
    if (!impl_->multi && CurlReady()) impl_->multi = curl_multi_init();
    if (impl_->multi) t->easy = curl_easy_init();
    if (!t->easy) {
        t->failure = "curl could not be set up";
    } else if (!impl_->Setup(*t)) {
        t->failure = "curl refused the transfer's options";
    } else if (curl_multi_add_handle(impl_->multi, t->easy) != CURLM_OK) {
        t->failure = "curl could not start the transfer";
    } else {
        t->added = true;
    }
    impl_->transfers.push_back(std::move(t));
}

// An unknown or already ended id is ignored. Do not call this from a sink callback: it destroys
// the easy handle and changes the vector while Pump and curl are using them.
void CurlHttpTransport::Cancel(HttpTransferId id) {
    auto it = impl_->Find(id);
    if (it != impl_->transfers.end()) impl_->transfers.erase(it);
}

void CurlHttpTransport::Pump(HttpTransportSink& sink) {
    if (impl_->transfers.empty()) return;
    impl_->sink = &sink;
    for (auto& t : impl_->transfers) {
        // Set-ups that failed in Start never entered the multi handle, so curl will send no
        // message for them.
        if (!t->added && !t->finished) {
            t->finished = true;
            sink.Failed(t->spec.id, HttpRequestState::Error, t->failure.value_or("curl could not start the transfer"));
        }
    }
    if (impl_->multi) {
        int running = 0;
        // Does what can be done now without waiting; the callbacks run inside this call.
        curl_multi_perform(impl_->multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            char* user = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &user);
            auto* t = reinterpret_cast<Impl::Transfer*>(user);
            if (!t || t->finished) continue;
            t->finished = true;
            if (t->dropped) continue;
            const CURLcode result = msg->data.result;
            // A stored failure comes before curl's result, which for a refused redirect names only
            // the aborted write.
            if (t->failure) {
                sink.Failed(t->spec.id, HttpRequestState::Error, *t->failure);
            } else if (result == CURLE_OK) {
                // A reply without a body has not been reported yet, so its response goes out here
                // first. If the sink refuses it, no completion follows.
                if (t->ReportResponse()) sink.Completed(t->spec.id);
            } else {
                // A time-out before OnConnected ran is ConnectionTimedOut and one after it
                // TimedOut; other curl errors become Error.
                const HttpRequestState state =
                    result != CURLE_OPERATION_TIMEDOUT ? HttpRequestState::Error
                    : t->connected                     ? HttpRequestState::TimedOut
                                                       : HttpRequestState::ConnectionTimedOut;
                sink.Failed(t->spec.id, state, t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(result));
            }
        }
    }
    impl_->sink = nullptr;
    // Erasing waits until here because destroying a Transfer removes its easy handle, which the
    // messages and loops above still refer to.
    std::erase_if(impl_->transfers, [](const std::unique_ptr<Impl::Transfer>& t) { return t->finished || t->dropped; });
}

}  // namespace engine
