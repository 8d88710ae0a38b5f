#pragma once
// The request signature of the gateway: an MD5 digest over the gateway version, the
// application credentials, the operation name, the time stamp, the nonce, the client kind and
// the user's token. The application secret goes into the digest only: it is never sent, and
// the signed text is never written to any log.

#include <optional>
#include <string>
#include <string_view>

namespace orvex {

// The `x-sign` header value. Empty values of gwVersion, app, secretKey, api, ts and nonce are
// left out together with their separator; client is always part of it; a null token adds
// nothing, any other token adds "&" and the token (an empty one thus changes nothing, as a
// trailing "&" is dropped).
std::string GetTempStringMD5(std::string_view gwVersion, std::string_view app, std::string_view secretKey, std::string_view api,
                             std::string_view ts, std::string_view nonce, std::string_view client, const std::optional<std::string>& token);

namespace signature_internal {

// The text that GetTempStringMD5 digests. It holds the application secret: exposed for the
// signature's own tests only; never log it or send it.
std::string BuildSignedText(std::string_view gwVersion, std::string_view app, std::string_view secretKey, std::string_view api,
                            std::string_view ts, std::string_view nonce, std::string_view client, const std::optional<std::string>& token);

}  // namespace signature_internal

}  // namespace orvex
