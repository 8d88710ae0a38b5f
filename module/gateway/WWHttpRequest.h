#pragma once
// The transport of the world window: the same signed POST as HttpRequest (see there), reading
// the gateway settings and the session of `WWConst` instead of `Consts`. It has its own
// persistent scene object, also named "HttpRequest".

#include "module/gateway/HttpRequest.h"

namespace orvex {

class WWHttpRequest : public GatewayTransport {
public:
    static WWHttpRequest& Instance(engine::Engine& engine);
    const GatewayConfig& Config() const override;
};

}  // namespace orvex
