/*
 * Sets up both ends of a gateway test in one process: an HTTPS server on its own thread, and a
 * module driven by engine frames on the test's thread. A test builds the gateway first, passes it
 * to ForGateway so the deployment carries its URLs and certificate, then creates the fixture from
 * the result. One mutex guards the recorded requests and the scripted answers, so the script can
 * change while the server runs.
 */
#include "support/GatewayFixture.h"

#include <openssl/evp.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "engine/net/NetSystem.h"
#include "module/scenes/Scenes.h"

namespace gatewaytest {

namespace fs = std::filesystem;

// A missing header and one with an empty value both give an empty string; HasHeader tells them
// apart.
std::string CapturedRequest::Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

ScriptedGateway::ScriptedGateway() : server(TestCertificate::Get().certFile.c_str(), TestCertificate::Get().keyFile.c_str()) {
    if (!server.is_valid()) throw std::runtime_error("the test gateway could not load its certificate");
    server.set_keep_alive_timeout(1);
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        CannedAnswer answer;
        {
            // Handlers run on the server's threads while the test sets answers and reads requests
            // on its own. The answer is copied out, so the lock is released before the response is
            // built.
            std::lock_guard lock(mutex);
            requests.push_back({req.path, req.headers, req.body});
            auto it = answers.find(req.get_header_value("x-api"));
            answer = it != answers.end() ? it->second : defaultAnswer;
        }
        res.status = answer.status;
        if (!answer.location.empty()) res.set_header("Location", answer.location);
        res.set_content(answer.body, "application/json");
    };
    server.Post("/gateway/api", handle);
    server.Post("/release/gateway/api", handle);
    // Binding before the thread starts fixes the port, so the URLs are complete when the
    // constructor returns.
    port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) throw std::runtime_error("the test gateway could not bind");
    thread = std::thread([this] { server.listen_after_bind(); });
    // stop() only takes effect on a running server: wait for it to run.
    testsupport::RunUntil([] {}, [this] { return server.is_running(); }, std::chrono::seconds(10));
}

ScriptedGateway::~ScriptedGateway() { Stop(); }

void ScriptedGateway::Stop() {
    // After the join the thread is no longer joinable, so the destructor's call after an explicit
    // Stop does nothing.
    if (!thread.joinable()) return;
    server.stop();
    thread.join();
}

std::string ScriptedGateway::DebugUrl() const { return "https://127.0.0.1:" + std::to_string(port) + "/gateway/api"; }
std::string ScriptedGateway::ReleaseUrl() const { return "https://127.0.0.1:" + std::to_string(port) + "/release/gateway/api"; }

void ScriptedGateway::SetDefaultAnswer(CannedAnswer answer) {
    std::lock_guard lock(mutex);
    defaultAnswer = std::move(answer);
}

void ScriptedGateway::SetAnswer(const std::string& api, CannedAnswer answer) {
    std::lock_guard lock(mutex);
    answers[api] = std::move(answer);
}

std::vector<CapturedRequest> ScriptedGateway::Requests() const {
    std::lock_guard lock(mutex);
    return requests;
}

orvex::DeploymentSettings TestDeployment() {
    orvex::DeploymentSettings d;
    d.gateway.appId = "3f1c0e6a9b2d4c5e8f7a6b5c4d3e2f1a";
    d.gateway.appSecret = "9e7d52a99ac1d9ec1d941d4c5222697b";
    d.consts = {.token = "0a1b2c3d4e5f60718293a4b5c6d7e8f9", .userId = "ConstsUser00000000001"};
    d.wwconst = {.token = "f9e8d7c6b5a4f3e2d1c0b9a8f7e6d5c4", .userId = "WorldUser000000000002"};
    return d;
}

ModuleFixture::ModuleFixture(orvex::DeploymentSettings deployment, engine::PlatformKind kind)
    : engine(engine::EngineSettings{.platform = {.kind = kind}}) {
    // The host is set before the module is created, so calls and log lines made during creation
    // are recorded too.
    engine.GetPlatform().SetHost(&host);
    mod = &orvex::CreateModule(engine, {.deployment = std::move(deployment)});
    engine.Frame(1.0 / 60);  // the start scene starts
}

orvex::DeploymentSettings ModuleFixture::ForGateway(const ScriptedGateway& gateway, orvex::DeploymentSettings d) {
    d.gateway.debugUrl = gateway.DebugUrl();
    d.gateway.releaseUrl = gateway.ReleaseUrl();
    d.gateway.caFile = TestCertificate::Get().certFile;
    return d;
}

bool ModuleFixture::RunUntil(const std::function<bool()>& done) {
    return testsupport::RunUntil([this] { engine.Frame(1.0 / 60); }, done);
}

bool ModuleFixture::RunUntilIdle() {
    // RunUntil tests its condition before it steps, so without this frame a count already at zero
    // would end the wait with no frame run.
    engine.Frame(1.0 / 60);
    return RunUntil([this] { return engine.System<engine::net::NetSystem>().Client().InFlight() == 0; });
}

std::vector<std::string> ModuleFixture::HttpLines() const {
    std::vector<std::string> out;
    for (const std::string& line : host.logLines)
        if (line.rfind("OrvexHTTP", 0) == 0) out.push_back(line);
    return out;
}

std::vector<std::string> ModuleFixture::AllLines() {
    // Host lines come first and the engine log's after them, so the order across the two is not
    // time order.
    std::vector<std::string> out = host.logLines;
    for (const auto& line : engine.GetLog().Recent()) out.push_back(line.text);
    return out;
}

std::string Md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    char byte[3];
    for (unsigned int i = 0; i < length; ++i) {
        // The width of two keeps a leading zero, so byte 10 becomes "0a"; the buffer's third char
        // holds the terminator.
        std::snprintf(byte, sizeof(byte), "%02x", digest[i]);
        hex += byte;
    }
    return hex;
}

}  // namespace gatewaytest
