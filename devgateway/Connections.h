#pragma once
// The connections of the development gateway: each one is served on a thread of its own, up to a
// limit, and each request on it has a deadline for its headers and body. A client that sends a
// request slowly (or not at all) loses its connection at the deadline instead of holding a
// thread, so slow connections cannot stop the gateway for everyone else.
//
// The server library serves a connection from its TLS handshake to its last answer inside one
// task of the queue; the TLS layer reports the connection's socket on that thread when the
// handshake starts, and the request handlers of that connection run on the same thread. So the
// calls below that take no connection act on the connection of the calling thread.

#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace devgateway {

class Connections {
public:
    struct Limits {
        int maxConnections = 256;                           // served at once; more wait in line
        std::chrono::milliseconds requestDeadline{10'000};  // handshake or headers + body
        std::chrono::milliseconds keepAliveIdle{5'000};     // between requests on one connection
    };
    // Receives one line for each connection closed at its deadline (its peer and the reason).
    using ExpiryLog = std::function<void(const std::string& peer, const std::string& reason)>;

    Connections(Limits limits, ExpiryLog log);
    ~Connections();
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;

    // A task queue for the server that runs each connection on a thread of this set.
    httplib::TaskQueue* NewTaskQueue();
    // Makes the TLS layer of `context` report each new connection's socket.
    void Watch(SSL_CTX* context);

    // The headers of the current request are in: its body must follow before the same deadline.
    static void HeadersRead();
    // The current request has been read whole: the server's own work and its answer take no
    // part of the client's deadline.
    static void RequestRead();
    // The answer to the current request was written: the next request on the connection gets a
    // fresh deadline (after the keep-alive wait).
    static void AnswerWritten();
    // Closes the current connection once its answer is written, because what the client still
    // sends (an unread body) cannot be told apart from a next request. The worker first stops
    // writing and drops what still arrives for up to a second (8 MB at most), so that a client
    // still sending reads the answer rather than a reset connection.
    static void CloseAfterAnswer();
    // The current connection was closed by the server, at its deadline (logged then) or after a
    // refusal: what the library still makes of bytes it had already taken in (a request cut
    // short, the rest of a refused body) is no request and gets no log line.
    static bool Closed();

    struct State;

private:
    std::shared_ptr<State> state;
};

}  // namespace devgateway
