#include "module/gateway/HttpRequest.h"

#include <exception>
#include <optional>
#include <utility>

#include "engine/Engine.h"
#include "engine/net/NetSystem.h"
#include "module/ModuleInstance.h"
#include "module/records/Signature.h"
#include "module/records/StringUtil.h"
#include "module/host/PlatformManager.h"

namespace orvex {

namespace {

constexpr const char* TOKEN_HEADER = "x-token";
constexpr const char* EXCEPTION_PREFIX = "OrvexHTTP  Exception  数据解析异常: ";

void DebugLog(engine::Engine& engine, const std::string& text) { PlatformManager::Instance(engine).DebugMsg(text); }

// Runs one of the caller's callbacks; an exception it throws ends as the diagnostic line.
template <class Fn>
void Guarded(engine::Engine& engine, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        DebugLog(engine, EXCEPTION_PREFIX + std::string(e.what()));
    } catch (...) {
        DebugLog(engine, EXCEPTION_PREFIX + std::string("unknown exception"));
    }
}

}  // namespace

std::vector<engine::net::Header> GatewayTransport::GetHeaders(const std::string& api) {
    const GatewayConfig& config = Config();
    // One time stamp, nonce and client for the headers and the signature alike.
    const std::string ts = std::to_string(StringUtil::getTime13());
    const std::string nonce = StringUtil::NewUuid();
    const std::string client = GetEngine().GetPlatform().Kind() == engine::PlatformKind::Android ? "ANDROID" : "IOS";

    std::vector<engine::net::Header> headers{
        {"Content-Type", "application/json"},
        {"x-gw-version", config.GATE_WAY_VERSION},
        {"x-ts", ts},
        {"x-app", config.APP_ID},
        {"x-api", api},
        {"x-app-version", config.APP_VERSION},
        {"x-nonce", nonce},
        {"x-stage", config.CURRENT_ENV},
        {"x-team-id", "0"},
        {"x-client", client},
    };
    if (!config.TOKEN.empty()) {
        headers.push_back({TOKEN_HEADER, config.TOKEN});
        headers.push_back({"x-sign-headers", TOKEN_HEADER});
    }
    headers.push_back({"x-sign", GetTempStringMD5(config.GATE_WAY_VERSION, config.APP_ID, config.APP_SECRET, api, ts, nonce, client,
                                                  std::optional<std::string>(config.TOKEN))});
    return headers;
}

void GatewayTransport::Send(const std::string& api, const std::string& body, AnswerHandler handleAnswer, ErrorCallback onError) {
    engine::Engine& eng = GetEngine();
    std::vector<engine::net::Header> headers = GetHeaders(api);
    const std::string url = Config().NETWORK_BASE_URL();

    DebugLog(eng, "OrvexHTTP POST: " + url);
    for (const engine::net::Header& header : headers) {
        // The session token is a credential: it goes on the wire only.
        if (header.name == TOKEN_HEADER) continue;
        DebugLog(eng, "OrvexHTTP Header: " + header.name + " - " + header.value);
    }
    DebugLog(eng, "OrvexHTTP RequestBody: " + body);

    // The completion runs inside a later frame's poll, while the engine lives; it needs nothing of
    // the caller, so a caller's scene may be gone by then.
    auto complete = [enginePtr = &eng, api, handleAnswer = std::move(handleAnswer),
                     onError = std::move(onError)](const engine::net::WebRequest& request) {
        if (request.Succeeded()) {
            DebugLog(*enginePtr, "OrvexHTTP  SuccessResponse: " + std::string(request.BodyText()));
            Guarded(*enginePtr, [&] {
                engine::Result<void> handled = handleAnswer(request.BodyText());
                if (!handled) DebugLog(*enginePtr, EXCEPTION_PREFIX + handled.ErrorMessage());
            });
            return;
        }
        DebugLog(*enginePtr, "OrvexHTTP  ErrorResponse: " + std::string(request.BodyText()));
        // Why, for the developer: a refused redirect, a time-out, an untrusted certificate.
        enginePtr->GetLog().Warning("Gateway request " + api + " failed: " + request.ErrorText());
        if (onError) {
            Guarded(*enginePtr, [&] { onError(BaseErrorResponseBean(TRANSPORT_ERROR_CODE, TRANSPORT_ERROR_MESSAGE)); });
        }
    };
    (void)eng.System<engine::net::NetSystem>().Client().PostJson(url, std::move(headers), body, std::move(complete));
}

HttpRequest& HttpRequest::Instance(engine::Engine& engine) {
    return ModuleSingleton<HttpRequest>(engine, Mod(engine).httpRequest, OBJECT_NAME);
}

const GatewayConfig& HttpRequest::Config() const { return Mod(*this).consts; }

}  // namespace orvex
