#pragma once
// Shared set-up of the gateway client tests: a scripted HTTPS gateway on loopback with a
// throwaway certificate, a host app that records the module's diagnostics, and a real module
// instance driven by the engine's frame loop.

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "module/ModuleInstance.h"
#include "support/RecordingHost.h"
#include "support/TestSupport.h"

namespace gatewaytest {

using testsupport::TempDir;
using testsupport::TestCertificate;

// One request as the gateway received it.
struct CapturedRequest {
    std::string path;
    httplib::Headers headers;  // names compare case-insensitively
    std::string body;

    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const { return headers.count(name) != 0; }
};

struct CannedAnswer {
    int status = 200;
    std::string body = R"({"code":"0","message":"ok"})";
    std::string location{};  // sent as the Location header when set (redirects)
};

// An HTTPS server on 127.0.0.1 that records every POST and answers it from a script: the
// answer set for the request's `x-api`, else the default answer.
class ScriptedGateway {
public:
    ScriptedGateway();
    ~ScriptedGateway();

    // The endpoint of the test stage and the one of the production stage.
    std::string DebugUrl() const;
    std::string ReleaseUrl() const;
    int Port() const { return port; }

    void SetDefaultAnswer(CannedAnswer answer);
    void SetAnswer(const std::string& api, CannedAnswer answer);
    std::vector<CapturedRequest> Requests() const;

    void Stop();

private:
    httplib::SSLServer server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    std::vector<CapturedRequest> requests;
    CannedAnswer defaultAnswer;
    std::map<std::string, CannedAnswer> answers;
};

using RecordingHost = testsupport::RecordingHost;

// The deployment the tests run with; the URLs and the CA file are filled in by the fixture.
orvex::DeploymentSettings TestDeployment();

// A module instance on a fresh engine, talking to the given endpoints.
class ModuleFixture {
public:
    ModuleFixture(orvex::DeploymentSettings deployment, engine::PlatformKind kind = engine::PlatformKind::Android);
    // Points both stages at the scripted gateway and trusts its certificate.
    static orvex::DeploymentSettings ForGateway(const ScriptedGateway& gateway, orvex::DeploymentSettings deployment = TestDeployment());

    engine::Engine& Engine() { return engine; }
    orvex::ModuleInstance& Mod() { return *mod; }

    // Runs frames of 1/60 s until `done` holds, for at most 20 s of real time.
    bool RunUntil(const std::function<bool()>& done);
    // Runs frames until every request sent has ended and its callbacks have run.
    bool RunUntilIdle();

    // The transport's diagnostic lines (those beginning with "OrvexHTTP"), in order.
    std::vector<std::string> HttpLines() const;
    // Every line the module wrote anywhere: host logs and the engine log.
    std::vector<std::string> AllLines();

private:
    RecordingHost host;
    engine::Engine engine;
    orvex::ModuleInstance* mod = nullptr;
};

// The MD5 digest of text as 32 lower-case hex digits, computed with OpenSSL.
std::string Md5Hex(const std::string& text);

}  // namespace gatewaytest
