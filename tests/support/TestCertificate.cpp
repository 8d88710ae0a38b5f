#include <cstdlib>
#include <stdexcept>

#include "TestSupport.h"

namespace testsupport {

const TestCertificate& TestCertificate::Get() {
    // Made once for the whole run; the folder is removed when the process ends.
    static const TempDir dir("orvex-cert");
    static const TestCertificate certificate = [] {
        TestCertificate c{(dir.Path() / "cert.pem").string(), (dir.Path() / "key.pem").string()};
        const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -keyout '" + c.keyFile + "' -out '" + c.certFile +
                                    "' -days 30 -subj /CN=localhost"
                                    " -addext subjectAltName=DNS:localhost,IP:127.0.0.1 >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl failed: " + command);
        return c;
    }();
    return certificate;
}

}  // namespace testsupport
