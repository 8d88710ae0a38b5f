/*
 * Relays TCP connections between loopback clients and a target port, with one thread that accepts
 * and one more for each connection. Bytes are passed on without being interpreted, and only the
 * first ones from the server wait. Both loops poll for at most 50 ms and then look at `stopping`
 * again, which is how the destructor gets the threads to end.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "TestSupport.h"

namespace testsupport {

namespace {

// The address leaves the port at 0, so bind picks a free one and getsockname reads it back. On
// failure `port` is left alone and -1 is returned.
int Listen(int& port) {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (sock < 0 || bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(sock, 64) != 0 ||
        getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (sock >= 0) close(sock);
        return -1;
    }
    port = ntohs(address.sin_port);
    return sock;
}

int ConnectTo(int port) {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (sock >= 0 && connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return sock;
    if (sock >= 0) close(sock);
    return -1;
}

// Passes on one read's worth of data; false at end of stream or on an error, which ends the
// connection in both directions.
bool Forward(int from, int to) {
    char buffer[65536];
    const ssize_t n = read(from, buffer, sizeof buffer);
    if (n <= 0) return false;
    // write may take fewer bytes than asked, so the rest is sent from where it stopped.
    for (ssize_t sent = 0; sent < n;) {
        const ssize_t m = write(to, buffer + sent, static_cast<size_t>(n - sent));
        if (m <= 0) return false;
        sent += m;
    }
    return true;
}

}  // namespace

SlowRelay::SlowRelay(int targetPort, std::chrono::milliseconds delay) : target(targetPort), delay(delay) {
    listener = Listen(port);
    if (listener >= 0) acceptor = std::thread([this] { Accept(); });
}

SlowRelay::~SlowRelay() {
    stopping = true;
    if (acceptor.joinable()) acceptor.join();
    // The acceptor is joined first because it may still be adding to this list.
    for (auto& relay : relays) relay.join();
    if (listener >= 0) close(listener);
}

void SlowRelay::Accept() {
    while (!stopping) {
        pollfd p{listener, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        const int client = accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        relays.emplace_back([this, client] { Relay(client); });
    }
}

// Copies both ways until either side closes; the server's first answer bytes are held back.
void SlowRelay::Relay(int client) {
    const int server = ConnectTo(target);
    bool answered = false;
    while (server >= 0 && !stopping) {
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (poll(p, 2, 50) <= 0) continue;
        // revents is also set on a hang-up or error; the read in Forward then fails or returns 0
        // and the loop ends.
        if (p[0].revents && !Forward(client, server)) break;
        if (p[1].revents) {
            // The sleep holds up this connection in both directions, but no other, as each has its
            // own thread.
            if (!answered) std::this_thread::sleep_for(delay);
            answered = true;
            if (!Forward(server, client)) break;
        }
    }
    if (server >= 0) close(server);
    close(client);
}

}  // namespace testsupport
