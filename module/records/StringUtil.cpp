#include "module/records/StringUtil.h"

#include <openssl/evp.h>
#include <uuid/uuid.h>

#include <cassert>
#include <chrono>

namespace orvex {

int64_t StringUtil::getTime13() {
    using namespace std::chrono;
    // duration_cast truncates toward zero.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string StringUtil::StringToMD5(std::string_view input) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const int ok = EVP_Digest(input.data(), input.size(), digest, &length, EVP_md5(), nullptr);
    // MD5 is part of every OpenSSL build this module runs with; only a provider set-up that
    // forbids it could fail here.
    assert(ok == 1 && "MD5 digest is unavailable in this OpenSSL configuration");
    if (ok != 1) return std::string();

    static constexpr char HEX_DIGITS[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex += HEX_DIGITS[digest[i] >> 4];
        hex += HEX_DIGITS[digest[i] & 0x0f];
    }
    return hex;
}

std::string StringUtil::NewUuid() {
    uuid_t uuid;
    uuid_generate_random(uuid);
    char text[37];
    uuid_unparse_lower(uuid, text);
    return std::string(text, 36);
}

}  // namespace orvex
