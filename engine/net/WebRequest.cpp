#include "engine/net/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace engine::net {

struct WebRequestState {
    Method method = Method::Get;
    std::string url;
    std::string requestBody;

    bool done = false;
    bool transferOk = false;
    int status = 0;
    std::string errorText;
    std::vector<std::uint8_t> body;
    std::vector<Header> responseHeaders;
    std::int64_t bytesExpected = 0;  // 0: not known
    std::int64_t bytesReceived = 0;

    std::int64_t maxBodyBytes = 0;  // 0: no limit
    long maxRedirects = 0;
    bool bodyTooLarge = false;
    std::string bodyFilePath;
    std::FILE* bodyFile = nullptr;  // open while the request is in flight, for bodies sent to a file
    bool bodyFileFailed = false;
    int bodyFileError = 0;  // errno of the failed open, write or close of the body file
    bool outOfMemory = false;

    CompletionCallback onComplete;
};

namespace {

// The accessors return references, so a handle without a request needs objects that outlive the
// call.
const std::string EMPTY_STRING;
const std::string NO_REQUEST = "no request";
const std::vector<std::uint8_t> EMPTY_BODY;
const std::vector<Header> EMPTY_HEADERS;

// Folds ASCII letters only, whatever the locale. The sizes are compared first, which keeps
// std::equal from reading past the end of b.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// A header that could end its line early would let a value smuggle extra headers or a second
// request onto the connection.
bool IsSendableHeader(const Header& header) {
    if (header.name.empty()) return false;
    for (char c : header.name)
        if (c == '\r' || c == '\n' || c == ':' || c == ' ' || c == '\t' || c == '\0') return false;
    // Colons, spaces and tabs are fine in a value. A NUL is not, because curl receives the line as
    // a C string and would cut it there.
    for (char c : header.value)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

// curl_global_init is meant to run once per process, before other curl calls, however many clients
// are created.
void EnsureCurlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Why a body could not be written, in the words a log reader looks for.
std::string DiskCause(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT: return "no space left on the device";
        case EROFS: return "the file system is read-only";
        case EFBIG: return "the file size limit was reached";
        case EACCES:
        case EPERM: return "permission denied";
        case 0: return "unknown cause";
        default: return std::strerror(error);
    }
}

// Returning less than `n` makes curl end the transfer with a write error.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* state = static_cast<WebRequestState*>(user);
    const std::size_t n = size * count;
    // Counted here, not from the progress callback: the limit must hold whatever the server
    // announced (a chunked body announces nothing).
    const std::int64_t received = state->bytesReceived + static_cast<std::int64_t>(n);
    if (state->maxBodyBytes > 0 && received > state->maxBodyBytes) {
        state->bodyTooLarge = true;
        return 0;
    }
    if (state->bodyFile) {
        if (std::fwrite(data, 1, n, state->bodyFile) != n) {
            state->bodyFileFailed = true;
            state->bodyFileError = errno;
            return 0;
        }
    } else {
        try {
            state->body.insert(state->body.end(), reinterpret_cast<std::uint8_t*>(data), reinterpret_cast<std::uint8_t*>(data) + n);
        } catch (const std::exception&) {
            state->outOfMemory = true;
            return 0;
        }
    }
    state->bytesReceived = received;
    return n;
}

// Flushes and closes the body file; a failed flush fails the request.
void CloseBodyFile(WebRequestState& state) {
    if (!state.bodyFile) return;
    if (std::fclose(state.bodyFile) != 0 && !state.bodyFileFailed) {
        state.bodyFileFailed = true;
        state.bodyFileError = errno;
    }
    state.bodyFile = nullptr;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

std::size_t OnHeaderLine(char* data, std::size_t size, std::size_t count, void* user) {
    auto* state = static_cast<WebRequestState*>(user);
    const std::size_t n = size * count;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    try {
        if (line.starts_with("HTTP/")) {
            // A new response begins (after a redirect or an interim 100): only the last
            // response's headers are kept.
            state->responseHeaders.clear();
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            std::string_view name = line.substr(0, colon);
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
            state->responseHeaders.push_back({std::string(name), std::string(value)});
        }
    } catch (const std::exception&) {
        return 0;
    }
    return n;
}

int OnTransferInfo(void* user, curl_off_t dlTotal, curl_off_t, curl_off_t, curl_off_t) {
    auto* state = static_cast<WebRequestState*>(user);
    // Curl reports 0 while the length is unknown, and Progress then stays at 0. The return value 0
    // tells curl to carry on.
    state->bytesExpected = dlTotal > 0 ? static_cast<std::int64_t>(dlTotal) : 0;
    return 0;
}

}  // namespace

// ---- WebRequest ------------------------------------------------------------------------------

bool WebRequest::IsDone() const { return !state || state->done; }

bool WebRequest::Succeeded() const { return state && state->done && state->transferOk && state->status >= 200 && state->status < 300; }

int WebRequest::Status() const { return state ? state->status : 0; }

const std::string& WebRequest::ErrorText() const { return state ? state->errorText : NO_REQUEST; }

// OnBody appends to this vector while the request is in flight, so pointers into it may go stale
// at the next Poll or Advance.
const std::vector<std::uint8_t>& WebRequest::Body() const { return state ? state->body : EMPTY_BODY; }

std::string_view WebRequest::BodyText() const {
    const auto& bytes = Body();
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

const std::vector<Header>& WebRequest::ResponseHeaders() const { return state ? state->responseHeaders : EMPTY_HEADERS; }

// The view points into the stored header. Take it once the request is done, because a new response
// clears the list.
std::string_view WebRequest::ResponseHeader(std::string_view name) const {
    for (const Header& header : ResponseHeaders())
        if (EqualsIgnoreCase(header.name, name)) return header.value;
    return {};
}

// 300 bytes of an expected 1200 give 0.25. The clamp holds the result in range if more arrives
// than was announced.
float WebRequest::Progress() const {
    if (!state || state->done) return 1.0f;
    if (state->bytesExpected <= 0) return 0.0f;
    const double fraction = double(state->bytesReceived) / double(state->bytesExpected);
    return static_cast<float>(std::clamp(fraction, 0.0, 1.0));
}

Method WebRequest::GetMethod() const { return state ? state->method : Method::Get; }

const std::string& WebRequest::Url() const { return state ? state->url : EMPTY_STRING; }

// ---- WebClient -------------------------------------------------------------------------------

namespace {

struct Transfer {
    std::shared_ptr<WebRequestState> state;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::uint64_t passesBeforeSend = 0;  // the client's advance passes run before this one began
};

}  // namespace

struct WebClient::Impl {
    WebClientSettings settings;
    CURLM* multi = nullptr;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers;
    // Requests that failed before reaching the network; they end at the next Poll so that a
    // callback never runs inside Send.
    std::vector<std::shared_ptr<WebRequestState>> failedEarly;
    // Requests that ended inside `Advance`, or in the Poll that first put them on the network,
    // in the order they ended; their callbacks run at the next Poll.
    std::vector<std::shared_ptr<WebRequestState>> held;
    // Advance passes run so far (by Poll and Advance alike).
    std::uint64_t passes = 0;

    // Advances the transfers and moves the ones that ended to `ended`, marked done. With
    // `holdFirstPass` (a Poll), those that ended in their very first pass go to `held` instead,
    // not yet done, for the next Poll: a request sent earlier in the same frame (by a host
    // message, or a tap handled before the web client's turn) would otherwise be answered in
    // that frame when the server happens to answer within the pass that sends it, and in the
    // next frame when it does not, so the frame an answer reaches the game would hang on the
    // speed of the machine.
    void AdvanceTransfers(int waitMs, std::vector<std::shared_ptr<WebRequestState>>& ended, bool holdFirstPass) {
        if (transfers.empty()) return;
        ++passes;
        if (waitMs > 0) curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
        int running = 0;
        curl_multi_perform(multi, &running);

        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            auto found = transfers.find(message->easy_handle);
            if (found == transfers.end()) continue;
            Transfer& transfer = *found->second;
            Finish(*transfer.state, transfer.easy, message->data.result, transfer.errorBuffer);
            if (holdFirstPass && transfer.passesBeforeSend + 1 == passes) {
                held.push_back(transfer.state);
            } else {
                transfer.state->done = true;
                ended.push_back(transfer.state);
            }
            FreeTransfer(transfer);
            transfers.erase(found);
        }
    }

    // The handle leaves the multi handle before it is destroyed, and the header list goes last
    // because curl uses it without copying it.
    void FreeTransfer(Transfer& transfer) {
        curl_multi_remove_handle(multi, transfer.easy);
        curl_easy_cleanup(transfer.easy);
        curl_slist_free_all(transfer.headers);
        transfer.easy = nullptr;
        transfer.headers = nullptr;
    }

    // Leaves done false: the handle already shows the error text, but the request ends only in
    // Poll.
    void FailEarly(const std::shared_ptr<WebRequestState>& state, std::string why) {
        state->errorText = std::move(why);
        failedEarly.push_back(state);
    }

    bool Configure(Transfer& t, const WebRequestDesc& desc) {
        WebRequestState* state = t.state.get();
        CURL* e = t.easy;
        bool ok = true;
        auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };

        set(curl_easy_setopt(e, CURLOPT_URL, state->url.c_str()));
        set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));
        // A redirect may only keep a request on HTTPS; the gateway's requests follow none, so
        // their headers and body never go anywhere but the endpoint they were signed for.
        const bool follow = desc.redirects == RedirectPolicy::HttpsToHttps && StartsWithIgnoreCase(state->url, "https://");
        set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L));
        if (follow) {
            set(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https"));
            set(curl_easy_setopt(e, CURLOPT_MAXREDIRS, settings.maxRedirects));
        }
        if (state->maxBodyBytes > 0)  // refuses at once a body announced longer than that
            set(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(state->maxBodyBytes)));
        set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
        set(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer));
        set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
        set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
        if (!settings.caFile.empty()) set(curl_easy_setopt(e, CURLOPT_CAINFO, settings.caFile.c_str()));

        set(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, settings.connectTimeoutMs));
        if (desc.policy == TransferPolicy::Api) {
            set(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, settings.apiTotalTimeoutMs));
        } else {
            set(curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, settings.downloadLowSpeedBytesPerSecond));
            set(curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, settings.downloadLowSpeedSeconds));
        }

        set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody));
        set(curl_easy_setopt(e, CURLOPT_WRITEDATA, state));
        set(curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeaderLine));
        set(curl_easy_setopt(e, CURLOPT_HEADERDATA, state));
        set(curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnTransferInfo));
        set(curl_easy_setopt(e, CURLOPT_XFERINFODATA, state));
        set(curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L));

        if (desc.method == Method::Post) {
            set(curl_easy_setopt(e, CURLOPT_POST, 1L));
            set(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(state->requestBody.size())));
            set(curl_easy_setopt(e, CURLOPT_POSTFIELDS, state->requestBody.c_str()));
        } else {
            set(curl_easy_setopt(e, CURLOPT_HTTPGET, 1L));
        }

        for (const Header& header : desc.headers) {
            // "Name;" is curl's form for a header sent with an empty value.
            std::string line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
            curl_slist* grown = curl_slist_append(t.headers, line.c_str());
            if (!grown) return false;
            t.headers = grown;
        }
        if (desc.method == Method::Post) {
            // No "Expect: 100-continue" round trip for bodies over 1 KiB.
            curl_slist* grown = curl_slist_append(t.headers, "Expect:");
            if (!grown) return false;
            t.headers = grown;
        }
        if (t.headers) set(curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers));
        return ok;
    }

    // Reads the headers of the last response, which for a refused or unfollowed redirect is the
    // redirect itself.
    static std::string LocationOf(const WebRequestState& state) {
        for (const Header& header : state.responseHeaders)
            if (EqualsIgnoreCase(header.name, "Location")) return header.value;
        return "an unnamed place";
    }

    static void Finish(WebRequestState& state, CURL* easy, CURLcode code, const char* errorBuffer) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        state.status = static_cast<int>(status);
        CloseBodyFile(state);
        state.transferOk = code == CURLE_OK && !state.bodyFileFailed;
        const std::string limit = std::to_string(state.maxBodyBytes);
        if (state.bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            state.errorText = "body longer than the limit of " + limit + " bytes";
        } else if (state.bodyFileFailed) {
            state.errorText = "body not written to " + state.bodyFilePath + ": " + DiskCause(state.bodyFileError);
        } else if (state.outOfMemory) {
            state.errorText = "body not kept: out of memory";
        } else if (code == CURLE_UNSUPPORTED_PROTOCOL && status >= 300 && status < 400) {
            // The last answer was a redirect that curl would not take (to anything but HTTPS).
            state.errorText =
                "HTTP " + std::to_string(status) + " (redirect to " + LocationOf(state) + " refused: only HTTPS to HTTPS is followed)";
        } else if (code == CURLE_TOO_MANY_REDIRECTS) {
            state.errorText = "more than " + std::to_string(state.maxRedirects) + " redirects";
        } else if (code != CURLE_OK) {
            state.errorText = std::string("network: ") + curl_easy_strerror(code);
            if (errorBuffer[0] != '\0') state.errorText += std::string(": ") + errorBuffer;
        } else if (status >= 300 && status < 400) {
            state.errorText = "HTTP " + std::to_string(status) + " (redirect to " + LocationOf(state) + " not followed)";
        } else if (status < 200 || status >= 300) {
            state.errorText = "HTTP " + std::to_string(status);
        }
    }
};

// The global set-up has to come before the first multi handle.
WebClient::WebClient(WebClientSettings settings) : impl(std::make_unique<Impl>()) {
    EnsureCurlInitialised();
    impl->settings = std::move(settings);
    impl->multi = curl_multi_init();
    assert(impl->multi && "curl_multi_init failed: out of memory");
}

WebClient::~WebClient() {
    for (auto& [easy, transfer] : impl->transfers) {
        impl->FreeTransfer(*transfer);
        WebRequestState& state = *transfer->state;
        CloseBodyFile(state);
        state.done = true;
        state.transferOk = false;
        state.errorText = "request cancelled";
        state.onComplete = nullptr;
    }
    for (auto& state : impl->failedEarly) {
        state->done = true;
        state->onComplete = nullptr;
    }
    for (auto& state : impl->held) {  // ended, their callbacks not run: the answer stays
        state->done = true;
        state->onComplete = nullptr;
    }
    curl_multi_cleanup(impl->multi);
}

WebRequest WebClient::Send(WebRequestDesc desc) {
    auto state = std::make_shared<WebRequestState>();
    state->method = desc.method;
    state->url = std::move(desc.url);
    if (desc.method == Method::Post) state->requestBody = std::move(desc.body);
    state->onComplete = std::move(desc.onComplete);
    state->maxBodyBytes = std::max<std::int64_t>(desc.maxBodyBytes, 0);
    state->bodyFilePath = std::move(desc.bodyFile);
    state->maxRedirects = impl->settings.maxRedirects;
    WebRequest handle(state);

    for (const Header& header : desc.headers) {
        if (!IsSendableHeader(header)) {
            impl->FailEarly(state, "invalid request header \"" + header.name + "\"");
            return handle;
        }
    }

    if (!state->bodyFilePath.empty()) {
        state->bodyFile = std::fopen(state->bodyFilePath.c_str(), "wb");
        if (!state->bodyFile) {
            impl->FailEarly(state, "cannot write " + state->bodyFilePath + ": " + DiskCause(errno));
            return handle;
        }
        // curl hands over pieces of up to 16 KiB: each goes to the file as it comes.
        std::setvbuf(state->bodyFile, nullptr, _IONBF, 0);
    }
    auto fail = [&](Transfer& t, std::string why) {
        CloseBodyFile(*state);
        curl_easy_cleanup(t.easy);
        curl_slist_free_all(t.headers);
        impl->FailEarly(state, std::move(why));
    };
    auto transfer = std::make_unique<Transfer>();
    transfer->state = state;
    transfer->easy = curl_easy_init();
    if (!transfer->easy) {
        fail(*transfer, "could not create a transfer");
        return handle;
    }
    if (!impl->Configure(*transfer, desc)) {
        fail(*transfer, "could not set up the transfer");
        return handle;
    }
    if (curl_multi_add_handle(impl->multi, transfer->easy) != CURLM_OK) {
        fail(*transfer, "could not start the transfer");
        return handle;
    }
    transfer->passesBeforeSend = impl->passes;
    CURL* key = transfer->easy;
    impl->transfers.emplace(key, std::move(transfer));
    return handle;
}

// The policies are spelled out because the defaults of WebRequestDesc are Api and None. No size
// limit is set.
WebRequest WebClient::Get(std::string url, CompletionCallback onComplete) {
    return Send({.method = Method::Get,
                 .url = std::move(url),
                 .policy = TransferPolicy::Download,
                 .redirects = RedirectPolicy::HttpsToHttps,
                 .onComplete = std::move(onComplete)});
}

WebRequest WebClient::PostJson(std::string url, std::vector<Header> headers, std::string body, CompletionCallback onComplete) {
    const bool hasContentType =
        std::any_of(headers.begin(), headers.end(), [](const Header& h) { return EqualsIgnoreCase(h.name, "Content-Type"); });
    if (!hasContentType) headers.push_back({"Content-Type", "application/json"});
    return Send({.method = Method::Post,
                 .url = std::move(url),
                 .headers = std::move(headers),
                 .body = std::move(body),
                 .policy = TransferPolicy::Api,
                 .onComplete = std::move(onComplete)});
}

void WebClient::Poll(int waitMs) {
    std::vector<std::shared_ptr<WebRequestState>> ended = std::move(impl->held);
    impl->held.clear();
    for (auto& state : ended) state->done = true;
    for (auto& state : impl->failedEarly) {
        state->done = true;
        ended.push_back(std::move(state));
    }
    impl->failedEarly.clear();
    impl->AdvanceTransfers(waitMs, ended, true);

    // Callbacks run last, with curl idle, so that they may send new requests (or even poll).
    for (auto& state : ended) {
        CompletionCallback callback = std::move(state->onComplete);
        state->onComplete = nullptr;  // breaks a cycle if the callback holds its own request
        if (!callback) continue;
        try {
            callback(WebRequest(state));
        } catch (const std::exception& error) {
            if (impl->settings.onCallbackError) impl->settings.onCallbackError(error.what());
        } catch (...) {
            if (impl->settings.onCallbackError) impl->settings.onCallbackError("unknown exception");
        }
    }
}

std::size_t WebClient::Advance(int waitMs) {
    impl->AdvanceTransfers(waitMs, impl->held, false);
    return impl->transfers.size();
}

std::size_t WebClient::InFlight() const { return impl->transfers.size() + impl->failedEarly.size() + impl->held.size(); }

}  // namespace engine::net
