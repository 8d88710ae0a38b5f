/*
 * Builds the request signature, the digests and the random ids, all as lower-case hexadecimal
 * text. DigestHex runs the OpenSSL digest and Hex spells out its bytes; ExpectedSignature joins
 * the signed values into one text and sends it down that same path. No state is kept between
 * calls.
 */
#include "devgateway/Signature.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <random>
#include <stdexcept>

namespace devgateway {
namespace {

// Writes the high four bits of a byte first, so 0xaf becomes "af" and 16 bytes give 32 digits.
std::string Hex(const unsigned char* bytes, unsigned int length) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(DIGITS[bytes[i] >> 4]);
        out.push_back(DIGITS[bytes[i] & 0x0f]);
    }
    return out;
}

std::string DigestHex(const EVP_MD* md, std::string_view text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, md, nullptr) != 1) {
        // Only an OpenSSL without MD5/SHA-256 gets here; the gateway cannot work without them.
        throw std::runtime_error("message digest failed");
    }
    return Hex(digest.data(), length);
}

void AppendPart(std::string& text, std::string_view value) {
    if (value.empty()) return;
    text.push_back('&');
    text.append(value);
}

}  // namespace

std::string Md5Hex(std::string_view text) { return DigestHex(EVP_md5(), text); }

std::string Sha256Hex(std::string_view text) { return DigestHex(EVP_sha256(), text); }

std::string ExpectedSignature(const SignedValues& values) {
    std::string text(values.gwVersion);
    AppendPart(text, values.app);
    AppendPart(text, values.secretKey);
    AppendPart(text, values.api);
    AppendPart(text, values.ts);
    AppendPart(text, values.nonce);
    text.push_back('&');
    text.append(values.client);
    text.push_back('&');
    text.append(values.token);
    // With an empty token the text ends in the separator added for it: "...&client&" becomes
    // "...&client". At most one separator is removed.
    if (!text.empty() && text.back() == '&') text.pop_back();
    std::string signature = Md5Hex(text);
    // The joined text contains secretKey. An ordinary overwrite just before the string is freed
    // could be optimised away; OPENSSL_cleanse is not.
    OPENSSL_cleanse(text.data(), text.size());
    return signature;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string RandomHexId() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        std::random_device device;
        for (auto& b : bytes) b = static_cast<unsigned char>(device());
    }
    return Hex(bytes.data(), static_cast<unsigned int>(bytes.size()));
}

}  // namespace devgateway
