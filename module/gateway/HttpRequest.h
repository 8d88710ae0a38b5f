#pragma once
// The signed request transport of the gateway: every backend operation is one HTTPS POST of a
// JSON body to the gateway endpoint of the current stage, named by the `x-api` header and signed
// with an MD5 digest over the application credentials, the operation, a time stamp, a nonce, the
// client kind and the user's token. The answer envelope becomes exactly one callback, or none
// when it cannot be decoded.
//
//     HttpRequest::Instance(engine).PostWithJson<GameDetailBean>(
//         "engine.zolvane.game.detail", EncodeJson(body),
//         [](const std::optional<GameDetailBean>& detail) { ... },
//         [](const BaseErrorResponseBean& error) { ... });
//
// Two transports behave alike and differ only in the configuration they read: `HttpRequest`
// reads `Consts` (showcase, fireworks, treasure hunt), `WWHttpRequest` reads `WWConst` (world
// window). Each lives on its own persistent scene object named "HttpRequest", created on first
// use, and survives scene changes: a request whose caller's scene has been left still calls its
// callbacks when the answer arrives.
//
// Callbacks run on the main thread inside a later frame (the web client is polled before
// Update), never inside PostWithJson. Either may be empty; an empty callback is skipped.

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Result.h"
#include "engine/net/WebRequest.h"
#include "module/Consts.h"
#include "module/records/EnvelopeRecords.h"

namespace orvex {

// Receives the envelope's `data` of an operation whose answer is a T: records and lists as
// std::optional (null when the answer has no data), bools and integers as they are (false or 0
// when the answer has no data).
template <class T>
using SuccessCallback = std::function<void(const EnvelopeData<T>& data)>;
// Receives the envelope's code and message, or "-999" and "网络错误" when no answer came.
using ErrorCallback = std::function<void(const BaseErrorResponseBean& error)>;

// What both transports share; the configuration class is the only difference between them.
class GatewayTransport : public engine::Component {
public:
    // Posts `body` (JSON text) as operation `api` and returns at once. Later exactly one of the
    // callbacks runs:
    //   - `onSuccess` with the envelope's data when its `code` is "0";
    //   - `onError` with the envelope's code and message for any other code;
    //   - `onError` with "-999" / "网络错误" when the request fails (no connection, time-out, an
    //     HTTP status other than 2xx);
    // or neither, when the answer is not an envelope of T or a callback throws: then only the
    // "数据解析异常" diagnostic is written. No exception leaves the transport.
    template <class T>
    void PostWithJson(const std::string& api, const std::string& body, std::type_identity_t<SuccessCallback<T>> onSuccess,
                      ErrorCallback onError);

    // The headers of one request for operation `api`, in the order they are sent: 13 with a
    // session token, 11 without (no `x-token`, no `x-sign-headers`). Every call takes a fresh
    // time stamp and nonce.
    std::vector<engine::net::Header> GetHeaders(const std::string& api);

    // The gateway configuration this transport reads.
    virtual const GatewayConfig& Config() const = 0;

    static constexpr const char* OBJECT_NAME = "HttpRequest";
    static constexpr const char* TRANSPORT_ERROR_CODE = "-999";
    static constexpr const char* TRANSPORT_ERROR_MESSAGE = "网络错误";

private:
    // Decodes a success answer and calls the caller's callbacks. An error result means the text
    // was not an envelope of the expected type; exceptions of the callbacks pass through it.
    using AnswerHandler = std::function<engine::Result<void>(std::string_view text)>;

    void Send(const std::string& api, const std::string& body, AnswerHandler handleAnswer, ErrorCallback onError);
};

// The transport of the showcase, fireworks and treasure hunt; reads `Consts`.
class HttpRequest : public GatewayTransport {
public:
    static HttpRequest& Instance(engine::Engine& engine);
    const GatewayConfig& Config() const override;
};

// ---- template ----

template <class T>
void GatewayTransport::PostWithJson(const std::string& api, const std::string& body, std::type_identity_t<SuccessCallback<T>> onSuccess,
                                    ErrorCallback onError) {
    AnswerHandler handleAnswer = [onSuccess = std::move(onSuccess), onError](std::string_view text) -> engine::Result<void> {
        engine::Result<BaseResponse<T>> envelope = DecodeEnvelope<T>(text);
        if (!envelope) return envelope.GetError();
        const BaseResponse<T>& answer = envelope.Value();
        if (answer.code == "0") {
            if (onSuccess) onSuccess(answer.data);
        } else if (onError) {
            onError(BaseErrorResponseBean(answer.code, answer.message));
        }
        return {};
    };
    Send(api, body, std::move(handleAnswer), std::move(onError));
}

}  // namespace orvex
