#pragma once
// Whether the gateway the module will talk to answers at all: a TCP connection to the host and port
// of its address, given up after a short wait. The host app shows the result so that a user who sees
// the experiences fail to load knows why.

#include <string>

namespace desktop::app {

struct GatewayStatus {
    bool reachable = false;
    std::string address;  // "host:port", or the address as given when it cannot be read
    std::string line;     // one line for the launcher and the session panel
    std::string hint;     // what to do about it, a second line (empty when it answers)
};

// `url` is an http(s) address such as "https://127.0.0.1:18443/gateway/api".
GatewayStatus ProbeGateway(const std::string& url, int timeoutMs = 300);

}  // namespace desktop::app
