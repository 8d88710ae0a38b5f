#pragma once
// Request signatures and digests of the gateway protocol.

#include <string>
#include <string_view>

namespace devgateway {

// 32 lower-case hexadecimal digits of the MD5 digest of the bytes of `text`.
std::string Md5Hex(std::string_view text);
// 64 lower-case hexadecimal digits of the SHA-256 digest; session tokens are kept only so.
std::string Sha256Hex(std::string_view text);

// The values a request is signed over, as they travel in its headers (token empty when the
// request carries no x-token).
struct SignedValues {
    std::string_view gwVersion;
    std::string_view app;
    std::string_view secretKey;
    std::string_view api;
    std::string_view ts;
    std::string_view nonce;
    std::string_view client;
    std::string_view token;
};

// The signature a client must send as x-sign: the MD5 of the values joined by "&", where empty
// values before the client are left out and an empty token adds nothing. The signed text holds
// the secret and never leaves this function.
std::string ExpectedSignature(const SignedValues& values);

// Compares two strings in time that does not depend on where they differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

// A random identifier of 32 lower-case hexadecimal digits (round and group ids).
std::string RandomHexId();

}  // namespace devgateway
