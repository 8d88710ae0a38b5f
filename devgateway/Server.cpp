// The HTTPS face of the development gateway: the gateway endpoint, the content files, the
// request limits and the one log line per request.

#include <httplib.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "devgateway/Connections.h"
#include "devgateway/Content.h"
#include "devgateway/DevGateway.h"
#include "devgateway/Gateway.h"
#include "devgateway/Store.h"

namespace devgateway {

namespace fs = std::filesystem;
using engine::MakeError;
using engine::Result;

namespace {

constexpr const char* CONTENT_PREFIX = "/content/";
constexpr const char* GATEWAY_PATH = "/gateway/api";
constexpr int KEEP_ALIVE_SECONDS = 5;

// What the handler of the current request wants in its log line. The server runs each request
// on one pool thread from routing to logging, so a thread-local slot carries it.
thread_local std::string requestNote;

std::string Printable(std::string_view text, size_t limit = 160) {
    std::string out;
    for (char c : text.substr(0, limit)) out.push_back(c >= 0x20 && c < 0x7f ? c : '?');
    if (text.size() > limit) out += "...";
    return out;
}

std::string LocalTime(std::int64_t ms) {
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string HostForUrls(const std::string& listen) {
    if (listen.empty() || listen == "0.0.0.0") return "127.0.0.1";
    if (listen == "::") return "[::1]";
    if (listen.find(':') != std::string::npos) return "[" + listen + "]";
    return listen;
}

bool ReadFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream data;
    data << in.rdbuf();
    out = std::move(data).str();
    return static_cast<bool>(in) || in.eof();
}

}  // namespace

struct Server::Impl {
    Settings settings;
    ServerOptions options;
    std::unique_ptr<Store> store;
    std::unique_ptr<Gateway> gateway;
    // Declared before the server, which runs its connections on it: it goes after the server.
    std::unique_ptr<Connections> connections;
    std::unique_ptr<httplib::SSLServer> http;
    fs::path contentRoot;
    int port = 0;
    std::string origin;
    std::thread thread;
    std::atomic<bool> finished{false};

    void Log(const std::string& line) const { options.log(line); }
    void Install();
    void ServeContent(const httplib::Request& req, httplib::Response& res) const;
    bool RefuseBody(const httplib::Request& req, httplib::Response& res) const;
};

namespace {

void AnswerTooLarge(httplib::Response& res) {
    res.status = 413;
    res.set_content(EnvelopeText(codes::TOO_LARGE, "请求体过大"), "application/json; charset=utf-8");
    requestNote = "code=413001 (body over 1 MB)";
}

bool IsGatewayPost(const httplib::Request& req) { return req.method == "POST" && req.path == GATEWAY_PATH; }

}  // namespace

// Judges a request's body from its headers, before any of it is read: a claimed length over the
// limit is refused at once, and so is a chunked body anywhere but the gateway endpoint (which
// counts the chunks as they come). A refused body is never read, so the connection closes after
// the answer.
bool Server::Impl::RefuseBody(const httplib::Request& req, httplib::Response& res) const {
    const bool chunked = req.has_header("Transfer-Encoding");
    if (req.has_header("Content-Length")) {
        const std::string& text = req.get_header_value("Content-Length");
        const bool digits = !text.empty() && text.size() <= 19 && text.find_first_not_of("0123456789") == std::string::npos;
        if (!digits || chunked) {
            res.status = 400;
            res.set_content("bad Content-Length\n", "text/plain");
            requestNote = "refused: bad Content-Length";
            Connections::CloseAfterAnswer();
            return true;
        }
        if (std::stoull(text) > MAX_BODY_BYTES) {
            AnswerTooLarge(res);
            Connections::CloseAfterAnswer();
            return true;
        }
    }
    if (chunked && !IsGatewayPost(req)) {
        res.status = 411;
        res.set_content("a body needs a Content-Length here\n", "text/plain");
        requestNote = "refused: chunked body";
        Connections::CloseAfterAnswer();
        return true;
    }
    return false;
}

void Server::Impl::ServeContent(const httplib::Request& req, httplib::Response& res) const {
    // A body sent with a content request is never read.
    if (req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0") Connections::CloseAfterAnswer();
    Connections::RequestRead();
    const std::string_view relative = std::string_view(req.path).substr(std::strlen(CONTENT_PREFIX));
    ContentLookup lookup = FindContent(contentRoot, relative);
    if (lookup.status == ContentStatus::Refused) {
        res.status = 400;
        res.set_content("refused path\n", "text/plain");
        requestNote = "refused content path";
        return;
    }
    std::string data;
    if (lookup.status == ContentStatus::NotFound || !ReadFile(lookup.file, data)) {
        res.status = 404;
        res.set_content("not found\n", "text/plain");
        requestNote = "no such content file";
        return;
    }
    res.status = 200;
    res.set_content(std::move(data), lookup.contentType.c_str());
}

void Server::Impl::Install() {
    http->set_payload_max_length(MAX_BODY_BYTES);
    // Each read may wait a little longer than a request's whole deadline, so that the deadline,
    // with its clear log line, is what ends a slow request.
    http->set_read_timeout(std::chrono::duration_cast<std::chrono::seconds>(options.requestDeadline) + std::chrono::seconds(2));
    http->set_write_timeout(10);
    http->set_keep_alive_timeout(KEEP_ALIVE_SECONDS);

    http->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        requestNote.clear();
        Connections::HeadersRead();
        if (RefuseBody(req, res)) return httplib::Server::HandlerResponse::Handled;
        // Content is routed here rather than by a pattern so long paths never reach a regex.
        if ((req.method == "GET" || req.method == "HEAD") && req.path.rfind(CONTENT_PREFIX, 0) == 0) {
            ServeContent(req, res);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // The body is read here piece by piece, so a chunked body stops at the first byte over the
    // limit (a body with a length was judged before).
    http->Post(GATEWAY_PATH, [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
        std::string body;
        bool tooLarge = false;
        const bool whole = read([&](const char* data, size_t length) {
            if (body.size() + length > MAX_BODY_BYTES) {
                tooLarge = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
        Connections::RequestRead();
        if (!whole) {
            Connections::CloseAfterAnswer();
            if (tooLarge) {
                AnswerTooLarge(res);
            } else {
                res.status = 400;
                res.set_content("incomplete body\n", "text/plain");
                requestNote = "refused: incomplete body";
            }
            return;
        }
        auto headers = [&req](const std::string& name) -> std::optional<std::string> {
            if (!req.has_header(name.c_str())) return std::nullopt;
            return req.get_header_value(name.c_str());
        };
        GatewayAnswer answer = gateway->Handle(headers, body);
        // Business and check failures alike travel as envelopes of a successful HTTP answer:
        // the module turns any other status into a plain network error.
        res.status = 200;
        res.set_content(answer.body, "application/json; charset=utf-8");
        requestNote = "api=" + (answer.api.empty() ? std::string("-") : answer.api) + " code=" + answer.code;
        if (!answer.userId.empty()) requestNote += " user=" + answer.userId;
        if (!answer.reason.empty()) requestNote += " (" + answer.reason + ")";
    });

    http->set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.status == 413) {
            AnswerTooLarge(res);
            return;
        }
        if (res.body.empty()) res.set_content("HTTP " + std::to_string(res.status) + "\n", "text/plain");
        if (requestNote.empty()) requestNote = "refused";
    });

    http->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
        std::string what = "unknown exception";
        try {
            if (error) std::rethrow_exception(error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {}
        res.status = 500;
        res.set_content(EnvelopeText(codes::INTERNAL, "服务器内部错误"), "application/json; charset=utf-8");
        requestNote = "exception: " + Printable(what);
    });

    http->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        std::string line = LocalTime(options.clock()) + " " + Printable(req.remote_addr) + " " + Printable(req.method, 16) + " " +
                           Printable(req.path) + " " + std::to_string(res.status);
        if (!requestNote.empty()) line += " " + requestNote;
        requestNote.clear();
        if (!Connections::Closed()) Log(line);
        Connections::AnswerWritten();
    });
}

Server::Server(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}

Server::~Server() {
    Stop();
    if (impl->thread.joinable()) impl->thread.join();
}

Result<std::unique_ptr<Server>> Server::Create(const Settings& settings, ServerOptions options) {
    if (settings.appId.empty() || settings.appSecret.empty()) return MakeError("the application id and secret must be configured");
    // A client that hangs up in the middle of an answer must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    auto impl = std::make_unique<Impl>();
    impl->settings = settings;
    impl->options = std::move(options);
    if (!impl->options.clock) impl->options.clock = SystemClockMs;
    if (!impl->options.log) impl->options.log = [](const std::string& line) { std::cerr << line << std::endl; };

    std::error_code error;
    for (const auto& file : {settings.certFile, settings.keyFile})
        if (!fs::is_regular_file(file, error))
            return MakeError("certificate file not found: " + file + " (make one with scripts/devgateway-certs)");
    const fs::path dbPath(settings.databasePath);
    if (dbPath.has_parent_path()) {
        fs::create_directories(dbPath.parent_path(), error);
        if (error) return MakeError("cannot create the database folder " + dbPath.parent_path().string() + ": " + error.message());
    }
    auto store = Store::Open(settings.databasePath, settings.users);
    if (!store) return store.GetError();
    impl->store = std::move(store).Value();
    impl->contentRoot = settings.contentDir;

    impl->http = std::make_unique<httplib::SSLServer>(settings.certFile.c_str(), settings.keyFile.c_str());
    if (!impl->http->is_valid()) return MakeError("cannot load the certificate " + settings.certFile + " and key " + settings.keyFile);
    Impl* self = impl.get();
    impl->connections =
        std::make_unique<Connections>(Connections::Limits{.maxConnections = std::max(1, impl->options.threads),
                                                          .requestDeadline = impl->options.requestDeadline,
                                                          .keepAliveIdle = std::chrono::seconds(KEEP_ALIVE_SECONDS)},
                                      [self](const std::string& peer, const std::string& reason) {
                                          self->Log(LocalTime(self->options.clock()) + " " + Printable(peer) + " - - 408 " + reason);
                                      });
    impl->connections->Watch(impl->http->ssl_context());
    impl->http->new_task_queue = [self] { return self->connections->NewTaskQueue(); };

    // Address reuse only: the library's default also shares the port (SO_REUSEPORT), so a second
    // gateway on a taken port would start and take half of the connections with its own certificate.
    impl->http->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<char*>(&yes), sizeof(yes));
    });
    if (settings.port == 0) {
        impl->port = impl->http->bind_to_any_port(settings.listen);
        if (impl->port < 0) return MakeError("cannot listen on " + settings.listen);
    } else {
        if (!impl->http->bind_to_port(settings.listen, settings.port))
            return MakeError("cannot listen on " + settings.listen + ":" + std::to_string(settings.port));
        impl->port = settings.port;
    }
    impl->origin = "https://" + HostForUrls(settings.listen) + ":" + std::to_string(impl->port);
    impl->gateway = std::make_unique<Gateway>(*impl->store, impl->settings, impl->options.clock, impl->origin + CONTENT_PREFIX);
    impl->Install();
    return std::unique_ptr<Server>(new Server(std::move(impl)));
}

int Server::Port() const { return impl->port; }

std::string Server::Origin() const { return impl->origin; }

void Server::Start() {
    if (impl->thread.joinable()) return;
    impl->thread = std::thread([this] {
        (void)impl->http->listen_after_bind();
        impl->finished = true;
    });
    // Stop() only reaches a server that is already accepting: wait until it is.
    while (!impl->http->is_running() && !impl->finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Server::Stop() {
    if (impl->http) impl->http->stop();
}

}  // namespace devgateway
