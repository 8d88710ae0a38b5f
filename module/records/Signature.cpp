/*
 * Joins the request values with '&' in a fixed order and hashes the joined text, so a digest
 * matches only when both sides use the same values in the same order.
 */
#include "module/records/Signature.h"

#include "module/records/StringUtil.h"

namespace orvex {

namespace signature_internal {

std::string BuildSignedText(std::string_view gwVersion, std::string_view app, std::string_view secretKey, std::string_view api,
                            std::string_view ts, std::string_view nonce, std::string_view client, const std::optional<std::string>& token) {
    std::string text(gwVersion);
    for (std::string_view part : {app, secretKey, api, ts, nonce}) {
        if (part.empty()) continue;
        text += '&';
        text += part;
    }
    // Unlike the parts above, client gets its separator even when empty: version "1", no other
    // parts and token "t" give "1&&t".
    text += '&';
    text += client;
    if (token) {
        text += '&';
        text += *token;
    }
    // Drops one separator at most: "1&c&" from an empty token becomes "1&c".
    if (!text.empty() && text.back() == '&') text.pop_back();
    return text;
}

}  // namespace signature_internal

std::string GetTempStringMD5(std::string_view gwVersion, std::string_view app, std::string_view secretKey, std::string_view api,
                             std::string_view ts, std::string_view nonce, std::string_view client,
                             const std::optional<std::string>& token) {
    return StringUtil::StringToMD5(signature_internal::BuildSignedText(gwVersion, app, secretKey, api, ts, nonce, client, token));
}

}  // namespace orvex
