/*
 * Splits the address into host and port, tries a TCP connection to them and words the outcome for
 * the user. Only the connection is tested: no TLS handshake takes place and no request is sent.
 */
#include "desktop/app/GatewayProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace desktop::app {

namespace {

struct HostPort {
    std::string host, port;
};

// Scheme, host and port of an http(s) address; the port defaults by scheme.
bool SplitUrl(const std::string& url, HostPort& out) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return false;
    const std::string kind = url.substr(0, scheme);
    std::string rest = url.substr(scheme + 3);
    // Without a slash, find returns npos and the whole rest is kept.
    rest = rest.substr(0, rest.find('/'));
    if (rest.empty()) return false;
    std::string host = rest, port = kind == "https" ? "443" : "80";
    // An IPv6 address has colons of its own, so brackets mark its end: "[::1]:8080" gives host
    // "::1" and port "8080", without the brackets.
    if (rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string::npos) return false;
        host = rest.substr(1, close - 1);
        if (close + 1 < rest.size() && rest[close + 1] == ':') port = rest.substr(close + 2);
    } else if (const size_t colon = rest.rfind(':'); colon != std::string::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    out = {host, port};
    return !host.empty() && !port.empty();
}

bool Connects(const HostPort& target, int timeoutMs) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(target.host.c_str(), target.port.c_str(), &hints, &found) != 0) return false;
    bool ok = false;
    // Tries the resolved addresses in turn until one connects. The timeout applies to each
    // address, so two silent ones can take twice as long; name lookup is not covered by it.
    for (addrinfo* a = found; a && !ok; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            ok = true;
        } else if (errno == EINPROGRESS) {
            // A non-blocking connect finishes later. The socket also becomes ready when the
            // connection fails, so SO_ERROR has to tell success from refusal; a poll result of 0
            // means the time ran out.
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t len = sizeof error;
            ok = poll(&p, 1, timeoutMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
        }
        close(fd);
    }
    freeaddrinfo(found);
    return ok;
}

}  // namespace

GatewayStatus ProbeGateway(const std::string& url, int timeoutMs) {
    GatewayStatus status;
    HostPort target;
    // SplitUrl fills the target only when it succeeds, so nothing is probed here and reachable
    // stays false.
    if (url.empty() || !SplitUrl(url, target)) {
        status.address = url;
        status.line = "Gateway: no usable address in the configuration" + (url.empty() ? std::string() : " (" + url + ")");
        status.hint = "Set gateway.debugUrl in the configuration file.";
        return status;
    }
    status.address = target.host + ":" + target.port;
    status.reachable = Connects(target, timeoutMs);
    status.line = (status.reachable ? "Gateway: answering at " : "Gateway: nothing answers at ") + status.address;
    if (!status.reachable) status.hint = "Start it with scripts/devgateway: until then no experience gets its content.";
    return status;
}

}  // namespace desktop::app
