#pragma once
// Web requests of the engine: GETs of content bytes (asset packages, pictures, sounds) and the
// gateway's JSON POSTs, driven without threads of their own by `WebClient::Poll()`, which the
// frame loop calls once per frame on the main thread.
//
//     engine::net::WebClient client({.caFile = settings.caFile});
//     engine::net::WebRequest request = client.Get(url);
//     ...                              // every frame:
//     client.Poll();                   // advances transfers, runs completion callbacks
//     if (request.IsDone() && request.Succeeded()) Use(request.Body());
//
// A routine can `co_await request`: a request has `IsDone()`.
//
// Threading: a client and its requests belong to the thread that created the client. All
// completion callbacks run inside `Poll()` on that thread, never from anywhere else.
//
// TLS: peers are always verified (certificate chain and host name), against the system's CA
// store, or against `WebClientSettings::caFile` when one is given.
//
// Time-outs. Every request has the connect time-out. Beyond that a request follows one of two
// policies (`TransferPolicy`):
//   - `Api` (the default for `PostJson`): a total time-out for the whole exchange. Gateway
//     answers are small, so a request that is not answered in `apiTotalTimeoutMs` has failed.
//   - `Download` (the default for `Get`): no total time-out, because an asset package over a
//     slow network may legitimately take minutes; instead a transfer that stays below
//     `downloadLowSpeedBytesPerSecond` for `downloadLowSpeedSeconds` in a row is abandoned as
//     stalled.
//
// Only http:// and https:// URLs are fetched (a URL from a content record cannot make the client
// read local files or talk other protocols).
//
// Redirects (`RedirectPolicy`): gateway requests (`PostJson`) follow none; a redirect answer is
// a failure like any status that is not 2xx, so headers and body go only where they were sent.
// Content downloads (`Get`) follow redirects from an https:// URL to https:// URLs only, at most
// `maxRedirects` hops; a redirect to plain HTTP, or any redirect of a plain-HTTP URL, ends the
// request as failed. Downloads carry no headers of the caller.
//
// Size (`WebRequestDesc::maxBodyBytes`): a body longer than the limit ends the request as failed
// once the limit is passed (or at once when the announced length is over it).
//
// Where the body goes: in memory (`Body()`), or, with `WebRequestDesc::bodyFile`, streamed to that
// file as it arrives, so that a large download never sits in memory.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::net {

enum class Method { Get, Post };

enum class TransferPolicy {
    Api,       // connect time-out + total time-out
    Download,  // connect time-out + stall (low-speed) limit, no total time-out
};

enum class RedirectPolicy {
    None,          // a redirect answer ends the request as failed (the default for PostJson)
    HttpsToHttps,  // https:// to https:// only, up to maxRedirects hops (the default for Get)
};

struct Header {
    std::string name;
    std::string value;
};

struct WebClientSettings {
    // PEM file of the certificate authorities to trust instead of the system store; empty means
    // the system store.
    std::string caFile{};
    long connectTimeoutMs = 10'000;
    long apiTotalTimeoutMs = 30'000;
    long downloadLowSpeedBytesPerSecond = 100;
    long downloadLowSpeedSeconds = 30;
    long maxRedirects = 5;
    // Receives the message of an exception thrown by a completion callback. Callbacks should
    // not throw; if one does, the exception stops there so that the other completions of the
    // same `Poll()` still run. Unset: the message is dropped.
    std::function<void(std::string_view message)> onCallbackError{};
};

class WebRequest;
using CompletionCallback = std::function<void(const WebRequest& request)>;

// Everything that describes one request to send.
struct WebRequestDesc {
    Method method = Method::Get;
    std::string url{};
    // Sent in this order, after the few headers the client adds itself (Host, Accept,
    // Content-Length). A header named like one of those replaces it. Names and values must not
    // contain CR or LF, names not ':'; a request that breaks this fails without being sent.
    std::vector<Header> headers{};
    std::string body{};  // sent for Post (may be empty), ignored for Get
    TransferPolicy policy = TransferPolicy::Api;
    RedirectPolicy redirects = RedirectPolicy::None;
    // Longest body accepted, in bytes; 0: no limit.
    std::int64_t maxBodyBytes = 0;
    // When set, the body is written to this file (created or truncated when the request is sent,
    // closed before its completion runs) instead of being kept in memory; `Body()` then stays
    // empty. The file is left as it is whatever the outcome: the caller owns it. A file that
    // cannot be written fails the request.
    std::string bodyFile{};
    // Called once, inside a later `WebClient::Poll()`, when the request has ended (success or
    // failure). It is never called before `Send` returns.
    CompletionCallback onComplete{};
};

struct WebRequestState;

// A handle on one request. Copies share the same request. A default-constructed handle refers
// to no request: it reads as done and not succeeded, with the error "no request".
//
// Lifetime: the client keeps every in-flight request alive until it has ended and its callback
// has run, so dropping all handles of a request in flight is safe — it completes as usual and
// its callback still runs. Destroying the client ends the requests still in flight: they read
// as done and failed ("request cancelled"), and their callbacks are not called.
class WebRequest {
public:
    WebRequest() = default;

    bool IsValid() const { return state != nullptr; }

    // True once the request has ended, successfully or not. Everything below is final then.
    bool IsDone() const;
    // Ended with a complete response whose HTTP status is 2xx.
    bool Succeeded() const;
    // HTTP status of the last response, 0 when none was received.
    int Status() const;
    // Why the request failed, naming the cause: the network ("network: Couldn't connect to
    // server: ..."), the status ("HTTP 404"), the size limit ("body longer than the limit of N
    // bytes"), or the disk for a body sent to a file ("body not written to PATH: no space left on
    // the device" / "the file system is read-only" / "the file size limit was reached" /
    // "permission denied"; "cannot write PATH: ..." when the file cannot be made). Empty while in
    // flight and after success.
    const std::string& ErrorText() const;

    // Response body received so far (the whole body once done). Kept for error statuses too.
    // Empty for a request whose body goes to a file.
    const std::vector<std::uint8_t>& Body() const;
    std::string_view BodyText() const;
    // Headers of the last response (after redirects), in the order received.
    const std::vector<Header>& ResponseHeaders() const;
    // First response header with this name (case-insensitive), or empty.
    std::string_view ResponseHeader(std::string_view name) const;

    // Bytes received / content length, 0..1. When the length is not known it stays 0 until the
    // request is done. Once done it is 1, whatever the outcome.
    float Progress() const;

    Method GetMethod() const;
    const std::string& Url() const;

    bool operator==(const WebRequest& other) const { return state == other.state; }

private:
    friend class WebClient;
    explicit WebRequest(std::shared_ptr<WebRequestState> s) : state(std::move(s)) {}
    std::shared_ptr<WebRequestState> state;
};

class WebClient {
public:
    explicit WebClient(WebClientSettings settings = {});
    ~WebClient();
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;

    // Starts a request and returns at once. The transfer advances only inside `Poll()`.
    WebRequest Send(WebRequestDesc desc);

    // GET of a body in memory, with the `Download` policy and HTTPS-to-HTTPS redirects.
    WebRequest Get(std::string url, CompletionCallback onComplete = {});
    // POST of JSON text with the `Api` policy. The caller's headers are sent as given, in order;
    // when they have no Content-Type, "Content-Type: application/json" is added last.
    WebRequest PostJson(std::string url, std::vector<Header> headers, std::string body, CompletionCallback onComplete = {});

    // Advances every transfer without blocking, then runs the callbacks of the requests that
    // ended, in the order they ended. Call once per frame. `waitMs` > 0 first waits up to that
    // long for network activity (headless runs and tests that wait for the network; the frame
    // loop passes 0). A request that ends in the Poll that first puts it on the network (sent
    // since the last Poll or `Advance`) is held, not yet done, for the next Poll: an answer never
    // reaches the game in the frame its request was sent in, however fast the server.
    void Poll(int waitMs = 0);

    // Advances every transfer like `Poll`, waiting up to `waitMs` for network activity, but runs
    // no callback: the requests that end are held for the next `Poll`, which runs their
    // callbacks first. A headless run waits for the network this way between frames, so that an
    // answer reaches the game at the same frame however long the network takes. Returns the
    // requests still on the network.
    std::size_t Advance(int waitMs);

    // Requests sent and not yet ended (their callbacks not yet run), held ones included.
    std::size_t InFlight() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace engine::net
