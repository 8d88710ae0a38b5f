#pragma once
// The engine's web client as part of the frame: requests advance and their completion callbacks run
// once per frame, before Update, on the main thread.
//
//   auto& net = engine.System<engine::net::NetSystem>();
//   net.Configure({.caFile = ...});           // before the first request
//   engine::net::WebRequest r = net.Client().Get(url, nullptr);
//   co_await r;                                // in a routine

#include <memory>

#include "engine/Engine.h"
#include "engine/net/WebRequest.h"

namespace engine::net {

class NetSystem : public EngineSystem {
public:
    explicit NetSystem(Engine& engine);

    // Replaces the client's settings. Requests already in flight keep the client they started on.
    void Configure(WebClientSettings settings);
    WebClient& Client();
    const WebClientSettings& Settings() const { return settings; }

    void OnFrame(FramePhase phase) override;

    // Between frames: advances the transfers of every client without running callbacks (see
    // WebClient::Advance); returns the requests still on the network.
    std::size_t AdvanceBetweenFrames(int waitMs);

    // Content fetched from the network (or taken from its cache) that is still on its way to the
    // scene: a package being opened on a worker, handed over in a later frame. Held while that
    // lasts; a host that runs frames until nothing is in flight (the headless player's settle
    // step) counts it beside the requests, so that what the hand-over sets off is waited for too.
    class ContentHold {
    public:
        ContentHold() = default;
        ContentHold(ContentHold&&) noexcept = default;
        ContentHold& operator=(ContentHold&& other) noexcept {
            Release();
            counter = std::move(other.counter);
            return *this;
        }
        ~ContentHold() { Release(); }
        void Release() {
            if (counter) --*counter;
            counter.reset();
        }

    private:
        friend class NetSystem;
        std::shared_ptr<std::size_t> counter;
    };
    ContentHold HoldContent();
    std::size_t ContentInFlight() const { return *contentInFlight; }

private:
    Engine& engine;
    std::shared_ptr<std::size_t> contentInFlight = std::make_shared<std::size_t>(0);
    WebClientSettings settings;
    std::unique_ptr<WebClient> client;
    // Clients replaced by Configure while they still had requests in flight.
    std::vector<std::unique_ptr<WebClient>> retired;
};

}  // namespace engine::net
