/*
 * Runs the web client within the frame: OnFrame polls the current client and the retired ones,
 * which Configure sets aside so that their requests can finish, and drops a retired client once
 * nothing is in flight on it.
 */
#include "engine/net/NetSystem.h"

namespace engine::net {

NetSystem::NetSystem(Engine& engine) : engine(engine) {
    settings.onCallbackError = [this](std::string_view message) {
        this->engine.GetLog().Error("web request callback failed: " + std::string(message));
    };
}

void NetSystem::Configure(WebClientSettings newSettings) {
    // Settings without an error handler keep the earlier one, at first the logging handler from
    // the constructor.
    if (!newSettings.onCallbackError) newSettings.onCallbackError = settings.onCallbackError;
    settings = std::move(newSettings);
    if (client) {
        if (client->InFlight() > 0) retired.push_back(std::move(client));
        client.reset();
    }
}

WebClient& NetSystem::Client() {
    if (!client) client = std::make_unique<WebClient>(settings);
    return *client;
}

void NetSystem::OnFrame(FramePhase phase) {
    if (phase != FramePhase::BeforeUpdate) return;
    if (client) client->Poll();
    for (auto& old : retired) old->Poll();
    std::erase_if(retired, [](const std::unique_ptr<WebClient>& c) { return c->InFlight() == 0; });
}

std::size_t NetSystem::AdvanceBetweenFrames(int waitMs) {
    std::size_t onTheNetwork = 0;
    for (auto& old : retired) onTheNetwork += old->Advance(0);
    // Waits only if no retired client has transfers left, so those are not held up.
    if (client) onTheNetwork += client->Advance(onTheNetwork > 0 ? 0 : waitMs);
    return onTheNetwork;
}

NetSystem::ContentHold NetSystem::HoldContent() {
    ContentHold hold;
    hold.counter = contentInFlight;
    ++*contentInFlight;
    return hold;
}

}  // namespace engine::net
