#include "devgateway/Connections.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace devgateway {

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr SteadyClock::time_point NEVER = SteadyClock::time_point::max();

// Where a connection stands; it names what the client failed to send in time.
enum class Phase { Handshake, Headers, Body, Answering, Idle };

// One worker thread's current connection.
struct Slot {
    int fd = -1;  // a duplicate of the connection's socket, so that it cannot name a later one
    SteadyClock::time_point deadline = NEVER;
    Phase phase = Phase::Handshake;
    bool closeAfterAnswer = false;
    bool closed = false;  // by the server: at its deadline or after a refusal
};

std::string PeerOf(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return "-";
    char text[INET6_ADDRSTRLEN] = "-";
    if (address.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&address)->sin_addr, text, sizeof text);
    else if (address.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&address)->sin6_addr, text, sizeof text);
    return text;
}

std::string Seconds(std::chrono::milliseconds duration) {
    const auto ms = duration.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace

struct Connections::State {
    Limits limits;
    ExpiryLog log;
    std::mutex mutex;
    std::condition_variable wake;
    std::list<Slot> slots;  // one per worker thread; a list keeps their addresses
    bool stopping = false;
    std::thread watcher;

    Slot& NewSlot() {
        std::lock_guard lock(mutex);
        return slots.emplace_back();
    }

    void Release(Slot& slot) {
        std::lock_guard lock(mutex);
        if (slot.fd >= 0) close(slot.fd);
        slot = Slot{};
    }

    // Closes the connections past their deadline, ten times a second.
    void Watch() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            const auto now = SteadyClock::now();
            std::vector<std::pair<std::string, std::string>> expired;
            for (Slot& slot : slots) {
                if (slot.fd < 0 || slot.deadline > now) continue;
                // Both directions: the worker's pending read ends at once, and nothing more is
                // answered on this connection.
                ::shutdown(slot.fd, SHUT_RDWR);
                slot.deadline = NEVER;
                slot.closed = true;
                const std::string within = " within " + Seconds(limits.requestDeadline) + ", connection closed";
                switch (slot.phase) {
                    case Phase::Handshake: expired.emplace_back(PeerOf(slot.fd), "TLS handshake not finished" + within); break;
                    case Phase::Body: expired.emplace_back(PeerOf(slot.fd), "request body not received" + within); break;
                    case Phase::Idle: break;  // an idle kept-alive connection simply ends
                    default: expired.emplace_back(PeerOf(slot.fd), "request headers not received" + within); break;
                }
            }
            if (!expired.empty() && log) {
                lock.unlock();
                for (const auto& [peer, reason] : expired) log(peer, reason);
                lock.lock();
                continue;
            }
            wake.wait_for(lock, std::chrono::milliseconds(100));
        }
    }

    void Set(Slot& slot, Phase phase, SteadyClock::time_point deadline) {
        std::lock_guard lock(mutex);
        slot.phase = phase;
        slot.deadline = deadline;
    }
};

namespace {

// The calling worker's connection (set for the life of the worker thread).
thread_local Slot* currentSlot = nullptr;
thread_local Connections::State* currentState = nullptr;

// Runs each task (one connection) on a worker thread, starting workers as connections arrive, up
// to the limit; beyond it connections wait in line for a free worker. Like the library's own
// pool, shutting down finishes the connections already accepted.
class ConnectionQueue : public httplib::TaskQueue {
public:
    explicit ConnectionQueue(std::shared_ptr<Connections::State> state) : state(std::move(state)) {}
    ~ConnectionQueue() override { shutdown(); }

    void enqueue(std::function<void()> fn) override {
        std::lock_guard lock(mutex);
        tasks.push_back(std::move(fn));
        // Idle workers may not have woken for the connections already waiting: count those too.
        if (tasks.size() > idle && workers.size() < static_cast<size_t>(std::max(1, state->limits.maxConnections)))
            workers.emplace_back([this] { Work(); });
        ready.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        ready.notify_all();
        for (auto& worker : workers)
            if (worker.joinable()) worker.join();
    }

private:
    void Work() {
        Slot& slot = state->NewSlot();
        currentSlot = &slot;
        currentState = state.get();
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex);
                ++idle;
                ready.wait(lock, [this] { return stopping || !tasks.empty(); });
                --idle;
                if (tasks.empty()) return;
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            task();
            state->Release(slot);
        }
    }

    std::shared_ptr<Connections::State> state;
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> tasks;
    std::vector<std::thread> workers;
    size_t idle = 0;
    bool stopping = false;
};

// The TLS layer's reports on the worker thread: a handshake starts on a new connection, or ends.
void OnTlsInfo(const SSL* ssl, int where, int) {
    if (!currentSlot || !currentState) return;
    Connections::State& state = *currentState;
    std::lock_guard lock(state.mutex);
    Slot& slot = *currentSlot;
    if ((where & SSL_CB_HANDSHAKE_DONE) && slot.phase == Phase::Handshake) {
        slot.phase = Phase::Headers;  // the first request shares the connection's deadline
        return;
    }
    if (!(where & SSL_CB_HANDSHAKE_START)) return;
    if (slot.fd >= 0) return;  // a later handshake message on the same connection
    const int fd = SSL_get_fd(ssl);
    if (fd < 0) return;
    // An answer goes out as two writes (its head, then its body): held back until the client
    // acknowledged the head, a body shorter than a segment would wait out the client's delayed
    // acknowledgement (about 40 ms on loopback) before it left.
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    slot.fd = dup(fd);
    slot.phase = Phase::Handshake;
    slot.deadline = SteadyClock::now() + state.limits.requestDeadline;
}

void OnCurrent(const std::function<void(Connections::State&, Slot&)>& change) {
    if (currentSlot && currentState) change(*currentState, *currentSlot);
}

// How long, and for how many bytes, a refused connection still takes in what its client sends.
constexpr std::chrono::milliseconds LINGER_TIME{1'000};
constexpr size_t LINGER_BYTES = 8u << 20;

// Ends a connection after its refusal was written. The client may still be sending the body
// that was refused; closing with its bytes unread would reset the connection, and the reset can
// reach the client before it has read the answer, which it then never sees. So the server stops
// writing (the answer and the end of the stream go out), reads and drops what still comes for a
// short while, and only then closes the reading side too.
void LingeringClose(int fd) {
    ::shutdown(fd, SHUT_WR);
    const auto until = SteadyClock::now() + LINGER_TIME;
    std::vector<char> dropped(64 * 1024);
    size_t total = 0;
    while (total < LINGER_BYTES) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - SteadyClock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        const ssize_t n = recv(fd, dropped.data(), dropped.size(), 0);
        if (n <= 0) break;  // the client has finished, or the connection is gone
        total += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_RD);
}

}  // namespace

Connections::Connections(Limits limits, ExpiryLog log) : state(std::make_shared<State>()) {
    state->limits = limits;
    state->log = std::move(log);
    state->watcher = std::thread([s = state.get()] { s->Watch(); });
}

Connections::~Connections() {
    {
        std::lock_guard lock(state->mutex);
        state->stopping = true;
    }
    state->wake.notify_all();
    state->watcher.join();
}

httplib::TaskQueue* Connections::NewTaskQueue() { return new ConnectionQueue(state); }

void Connections::Watch(SSL_CTX* context) { SSL_CTX_set_info_callback(context, OnTlsInfo); }

void Connections::HeadersRead() {
    OnCurrent([](State& s, Slot& slot) {
        std::lock_guard lock(s.mutex);
        slot.phase = Phase::Body;  // the deadline stays: headers and body share it
    });
}

void Connections::RequestRead() {
    OnCurrent([](State& s, Slot& slot) { s.Set(slot, Phase::Answering, NEVER); });
}

void Connections::AnswerWritten() {
    int lingering = -1;
    OnCurrent([&lingering](State& s, Slot& slot) {
        std::lock_guard lock(s.mutex);
        if (slot.closeAfterAnswer) {
            // The socket stays open while this worker lingers: only the worker releases it.
            lingering = slot.fd;
            slot.closed = true;
            slot.deadline = NEVER;
            slot.phase = Phase::Idle;
            return;
        }
        // The library waits up to the keep-alive time for the next request to begin; the
        // request then has its own deadline.
        slot.phase = Phase::Headers;
        slot.deadline = SteadyClock::now() + s.limits.keepAliveIdle + s.limits.requestDeadline;
    });
    if (lingering >= 0) LingeringClose(lingering);
}

bool Connections::Closed() {
    bool closed = false;
    OnCurrent([&closed](State& s, Slot& slot) {
        std::lock_guard lock(s.mutex);
        closed = slot.closed;
    });
    return closed;
}

void Connections::CloseAfterAnswer() {
    OnCurrent([](State& s, Slot& slot) {
        std::lock_guard lock(s.mutex);
        slot.closeAfterAnswer = true;
    });
}

}  // namespace devgateway
