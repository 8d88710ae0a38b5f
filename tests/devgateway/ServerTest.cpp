// The server around the operations: the 1 MB body limit, malformed input, surviving bad
// requests with one log line each, the content files, and the command line.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>

#include "GatewayClient.h"
#include "devgateway/Content.h"

// Exercises a running gateway over HTTPS, raw TLS and plain sockets, and compares what comes back
// on the wire with what the log holds. The fixture tests share one pattern: send requests to the
// server the fixture started, call StopServer so that the log is complete, then count or match
// LogLines. The content tests put files below contentDir first and fetch them through the same
// server. The command line and folder tests work without the fixture: they spawn the built
// executable through Child, or call ParseCommandLine and ContentFolderProblem directly.
extern char** environ;

namespace gwtest {
namespace {

namespace fs = std::filesystem;

constexpr const char* MODEL_PAGE = "engine.zolvane.model.page";

class DevGatewayHardening : public GatewayFixture {};

TEST_F(DevGatewayHardening, BodiesUpToOneMegabyteAreReadAndLargerOnesRefused) {
    // The limit is inclusive: 1048576 bytes are served, 1048577 are refused.
    const size_t limit = 1024 * 1024;
    Request r;
    r.api = MODEL_PAGE;
    r.body = CommonBody({{"type", 2}}).dump();
    r.body.resize(limit, ' ');  // still one JSON object, padded to exactly 1 MB
    Answer atLimit = Send(r);
    EXPECT_EQ(atLimit.http.status, 200);
    EXPECT_EQ(atLimit.Code(), "0");

    // One more space changes nothing but the size, so the 413 cannot come from the JSON or the
    // operation.
    r.body.push_back(' ');
    Answer over = Send(r);
    EXPECT_EQ(over.http.status, 413);
    EXPECT_EQ(over.Code(), "413001");

    r.body.assign(3 * limit, ' ');
    EXPECT_EQ(Send(r).Code(), "413001");
    // An ordinary request straight after the refusals must still be answered.
    EXPECT_EQ(Send(MODEL_PAGE, CommonBody(), "").Code(), "0");
}

// Raw requests: a claimed length over the limit and a chunked body that runs past it are both
// refused before the body is read, with one log line each, and the connection then closes (what
// the client still sends is never read as a next request). A small chunked body is served.
TEST_F(DevGatewayHardening, OversizedBodiesAreRefusedWithoutReadingThem) {
    const auto& c = DevConfig::Get();
    // `framing` brings its own line ends, so the last \r\n here is the blank line that closes the
    // headers. The request carries no signature, so getting 413001 also shows that the size is
    // judged before the signature.
    auto head = [&](const std::string& framing) { return "POST /gateway/api HTTP/1.1\r\nHost: 127.0.0.1\r\n" + framing + "\r\n"; };
    {
        RawTls claimed(server->Port());
        // 209715200 is 200 MB. As no body byte follows, a server that waited for the body before
        // answering would miss the 5 s allowed for the status line.
        ASSERT_TRUE(claimed.Write(head("Content-Length: 209715200\r\n")));  // and no body at all
        EXPECT_EQ(claimed.StatusLine(std::chrono::seconds(5)), "HTTP/1.1 413 Payload Too Large");
        EXPECT_NE(claimed.ReadUntilClosed(std::chrono::seconds(5)).find("413001"), std::string::npos);
        EXPECT_TRUE(claimed.Closed());
    }
    {
        RawTls chunked(server->Port());
        ASSERT_TRUE(chunked.Write(head("Transfer-Encoding: chunked\r\n")));
        // Chunk sizes are hexadecimal: 10000 is 65536 bytes, so 16 chunks make exactly 1 MB and
        // the 17th passes the limit.
        const std::string chunk = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
        // Counts the chunks that Write accepted. The loop ends at the first failed write, or at 64
        // MB if the server never stops it.
        size_t sent = 0;
        while (sent < 64u << 20 && chunked.Write(chunk)) sent += 0x10000;
        // The bound is far above 1 MB because bytes written after the server stops reading can
        // still land in the socket buffers on both sides.
        EXPECT_LT(sent, 32u << 20) << "the server kept reading";
        EXPECT_EQ(chunked.StatusLine(std::chrono::seconds(5)), "HTTP/1.1 413 Payload Too Large");
    }
    {
        Request r;
        r.api = MODEL_PAGE;
        r.body = CommonBody({{"type", 2}}).dump();
        r.token = c.token;
        // Connection: close makes the server hang up after its answer, so ReadUntilClosed below
        // returns then instead of waiting on a kept-alive connection.
        std::string request = "POST /gateway/api HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        // Signed with nowMs, the clock that the fixture's server runs on.
        for (const auto& [name, value] : SignedHeaders(r, nowMs.load())) request += name + ": " + value + "\r\n";
        char size[16];
        // The chunk size must be written in hexadecimal: a body of 300 bytes is announced as 12c.
        // The whole body goes as one chunk, and the chunk of size 0 after it ends the request.
        std::snprintf(size, sizeof size, "%zx", r.body.size());
        request += "Transfer-Encoding: chunked\r\n\r\n" + std::string(size) + "\r\n" + r.body + "\r\n0\r\n\r\n";
        RawTls small(server->Port());
        ASSERT_TRUE(small.Write(request));
        const std::string answer = small.ReadUntilClosed(std::chrono::seconds(10));
        // rfind with position 0 can match at the start only, so this is a prefix test.
        EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0u) << answer.substr(0, 200);
        EXPECT_NE(answer.find(R"("code":"0")"), std::string::npos) << answer.substr(0, 300);
    }

    StopServer();
    const auto lines = LogLines();
    // The three connections ran one after the other, each answered before the next was opened, so
    // the lines can be checked by index.
    ASSERT_EQ(lines.size(), 3u) << testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("413 code=413001"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("413 code=413001"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("200 api=" + std::string(MODEL_PAGE) + " code=0"), std::string::npos) << lines[2];
}

// 200 connections that never finish their request hold no one up: a normal client is answered
// at once, and each slow connection is closed at its deadline with one log line.
TEST_F(DevGatewayHardening, SlowConnectionsNeitherStopOthersNorStayOpen) {
    // The deadline has to be set before StartServer, since the server that SetUp started runs
    // without it. The 3000 ms show up as "within 3 s" in the log lines below.
    requestDeadline = std::chrono::milliseconds(3000);
    StartServer();
    // Owning the connections here keeps all 200 open at once; each would end with its loop pass
    // otherwise.
    std::vector<std::unique_ptr<RawTls>> slow;
    // Odd numbers leave the x-api header unfinished; even ones promise 100 body bytes and deliver
    // 7. That makes 100 of each kind, the counts expected from the log.
    for (int i = 0; i < 200; ++i) {
        auto connection = std::make_unique<RawTls>(server->Port());
        ASSERT_TRUE(connection->Connected()) << i;
        // Half of them stop in the headers, the others in the body.
        ASSERT_TRUE(connection->Write(i % 2 ? "POST /gateway/api HTTP/1.1\r\nHost: 127.0.0.1\r\nx-api: "
                                            : "POST /gateway/api HTTP/1.1\r\nContent-Length: 100\r\n\r\n{\"type\""));
        slow.push_back(std::move(connection));
    }
    // Sent while the client still holds all 200 slow connections, so a server that gave each of
    // them a blocking turn would fail here.
    EXPECT_EQ(Send(MODEL_PAGE, CommonBody({{"type", 2}}), DevConfig::Get().token).Code(), "0");

    for (auto& connection : slow) {
        // The client gets no bytes at all: the 408 appears in the log only, and the connection is
        // just closed. The 20 s are slack over the 3 s deadline.
        EXPECT_EQ(connection->ReadUntilClosed(std::chrono::seconds(20)), "");
        EXPECT_TRUE(connection->Closed());
    }
    StopServer();
    // Each line must fall into one of the three groups, so an extra or differently worded line
    // fails the test even if the counts are right.
    size_t headers = 0, bodies = 0, answered = 0;
    for (const auto& line : LogLines()) {
        if (line.find(" 408 request headers not received within 3 s") != std::string::npos)
            ++headers;
        else if (line.find(" 408 request body not received within 3 s") != std::string::npos)
            ++bodies;
        else if (line.find(" code=0") != std::string::npos)
            ++answered;
        else
            ADD_FAILURE() << line;
    }
    EXPECT_EQ(headers, 100u);
    EXPECT_EQ(bodies, 100u);
    EXPECT_EQ(answered, 1u);
}

TEST_F(DevGatewayHardening, ASecondGatewayOnATakenPortDoesNotStart) {
    // Sharing the port would split the connections between two servers with different certificates.
    devgateway::Settings second = settings;
    // The second server takes over the running one's settings, but gets a database file of its
    // own, so that the port is what the two compete for.
    second.port = server->Port();
    second.databasePath = (dir->Path() / "second.db").string();
    auto created = devgateway::Server::Create(second, devgateway::ServerOptions{});
    EXPECT_FALSE(created.Ok());
}

TEST_F(DevGatewayHardening, SurvivesBadRequestsAndLogsOneLineForEach) {
    const auto& c = DevConfig::Get();
    // Counts the requests that must leave a log line. The two bare socket connections further down
    // are not added, so the final comparison also demands that they leave none.
    size_t requests = 0;
    // The cases fail at different points: some are not JSON, while "string" and "deep nesting" are
    // valid JSON but no object. Both nesting bodies have 200000 bytes, well below the 1 MB limit,
    // so they get as far as the parser, where unbounded recursion could exhaust the stack.
    const std::vector<std::pair<const char*, std::string>> malformed = {
        {"empty body", ""},
        {"truncated object", "{\"type\":2,"},
        {"bare word", "nul"},
        {"invalid UTF-8", "{\"userId\":\"\xff\xfe\"}"},
        {"string", "\"text\""},
        {"unclosed nesting", std::string(200000, '[')},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']')},
    };
    for (const auto& [name, body] : malformed) {
        SCOPED_TRACE(name);
        Request r;
        r.api = MODEL_PAGE;
        r.body = body;
        r.token = c.token;
        Answer a = Send(r);
        ++requests;
        // A body that cannot be read is still answered with HTTP 200; the failure is told by the
        // envelope's code.
        EXPECT_EQ(a.http.status, 200);
        EXPECT_EQ(a.Code(), "400002");
    }

    // Not a gateway request at all.
    EXPECT_EQ(HttpsGet(Url("/gateway/api")).status, 404);
    EXPECT_EQ(HttpsPost(Url("/elsewhere"), {}, "{}").status, 404);
    EXPECT_EQ(HttpsPost(Url("/gateway/api"), {}, "{}").status, 200);  // unsigned: an envelope
    requests += 3;

    // Plain text to the TLS port, and a connection that hangs up at once.
    for (const char* bytes : {"GET / HTTP/1.1\r\nHost: x\r\n\r\n", ""}) {
        // A bare socket is needed because the HTTPS helpers would start a TLS handshake, and here
        // the first bytes must be plain text or nothing.
        int sock = socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(sock, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(server->Port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // The empty string writes nothing, which leaves a connect followed by a close. The cast
        // with ! discards write's result without a compiler warning; whether the bytes arrive does
        // not matter here.
        if (*bytes) (void)!write(sock, bytes, std::strlen(bytes));
        close(sock);
    }

    EXPECT_EQ(Send(MODEL_PAGE, CommonBody({{"type", 2}}), c.token).Code(), "0");
    ++requests;

    StopServer();  // every request has been logged once the server has stopped
    const auto lines = LogLines();
    EXPECT_EQ(lines.size(), requests);
    size_t malformedLines = 0;
    for (const auto& line : lines) {
        if (line.find("code=400002") != std::string::npos) ++malformedLines;
        // Credentials that the requests carry or are signed with must not reach the log, whatever
        // the outcome of the request.
        for (const std::string& secret : {c.appSecret, c.token, c.testToken, c.wwToken})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos);
    }
    EXPECT_EQ(malformedLines, malformed.size());
}

class DevGatewayContent : public GatewayFixture {
protected:
    // An ofstream does not create folders, so the parents are made first. The stream is a
    // temporary that closes at the end of its statement, so the file is complete before a request
    // asks for it.
    void Write(const fs::path& path, const std::string& data) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << data;
    }
};

TEST_F(DevGatewayContent, ServesFilesWithTheirTypesAndNothingOutsideTheFolder) {
    struct File {
        const char* path;
        const char* type;
    };
    const std::vector<File> files = {
        {"fireworks/fw001_android.glb", "model/gltf-binary"},
        {"fireworks/fw001_cover.png", "image/png"},
        {"treasure/places/place01_1.jpg", "image/jpeg"},
        {"world/landmarks/lm0101_desc.mp3", "audio/mpeg"},
    };
    // Each file holds its own path, so an answer with the wrong file's data is noticed.
    for (const auto& f : files) Write(contentDir / f.path, std::string("data of ") + f.path);
    for (const auto& f : files) {
        SCOPED_TRACE(f.path);
        HttpResult got = HttpsGet(Url(std::string("/content/") + f.path));
        EXPECT_EQ(got.status, 200);
        EXPECT_EQ(got.contentType, f.type);
        EXPECT_EQ(got.body, std::string("data of ") + f.path);
    }
    EXPECT_EQ(HttpsGet(Url("/content/fireworks/fw002_android.glb")).status, 404);
    EXPECT_EQ(HttpsGet(Url("/content/fireworks")).status, 404);  // folders are not listed

    const std::string secret = "not for clients";
    Write(dir->Path() / "secret.txt", secret);
    // The link has an ordinary name inside the content folder. Looking at the request path alone
    // would let it through; its target has to be considered too.
    fs::create_symlink(dir->Path() / "secret.txt", contentDir / "link.txt");
    // %2e decodes to a dot, %2f to a slash and %5c to a backslash, so the paths must be judged
    // after decoding. "./fireworks/fw001_cover.png" leads to a file that exists and is served
    // under its plain path, yet is refused for the dot segment.
    for (const char* path : {"/content/../secret.txt", "/content/%2e%2e/secret.txt", "/content/fireworks/%2E%2E/%2E%2E/secret.txt",
                             "/content/fireworks%2f..%2f..%2fsecret.txt", "/content/%2fetc%2fpasswd", "/content//etc/passwd",
                             "/content/fireworks/..%5c..%5csecret.txt", "/content/./fireworks/fw001_cover.png", "/content/link.txt"}) {
        SCOPED_TRACE(path);
        HttpResult got = HttpsGet(Url(path));
        // 400 sets a refused path apart from the 404 of a file that does not exist.
        EXPECT_EQ(got.status, 400);
        EXPECT_EQ(got.body.find(secret), std::string::npos);
    }
}

// Runs the executable with arguments; its standard output comes through `out`.
struct Child {
    // -1 means there is no child to wait for or kill: it was not started, or Wait has already
    // collected it.
    pid_t pid = -1;
    FILE* out = nullptr;

    explicit Child(const std::vector<std::string>& program) {
        // Has to outlive the posix_spawn call, because argv below holds pointers into these
        // strings.
        const std::vector<std::string> args = testsupport::ProgramCommand(program.front(), {program.begin() + 1, program.end()});
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the write end of the pipe; it has no use for the
        // read end.
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // posix_spawn does not search PATH, so argv[0] must be a path. It reports failure by its
        // return value and may leave pid unspecified, hence the reset to -1.
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its copy of the write end, or reading would never see the end of
        // the output after the child exits.
        close(pipeFds[1]);
        out = fdopen(pipeFds[0], "r");
    }
    // Blocks until a line, the end of the output or 511 characters have come; a longer line
    // arrives in pieces. The result is empty both for a blank line and when there is nothing left
    // to read.
    std::string ReadLine() {
        char line[512];
        if (!out || !fgets(line, sizeof line, out)) return {};
        std::string text = line;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    }
    // Blocks until the child ends. A child killed by a signal gives -1, so an exit code of 0 after
    // SIGTERM means that it handled the signal and left normally. Clearing pid keeps the
    // destructor from signalling a number the system may have given to another process.
    int Wait() {
        int status = 0;
        if (pid > 0) waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A failed ASSERT leaves the test early with the child still running; it is killed and
    // collected here so that it does not outlive the test.
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            Wait();
        }
        if (out) fclose(out);
    }
};

TEST(DevGatewayCommandLine, TheBinaryListensOnAFreePortAndStopsOnSigterm) {
    TempDir dir;
    const std::string binary = ORVEX_DEVGATEWAY_BINARY;
    Child child({binary, "--config", std::string(ORVEX_SOURCE_DIR) + "/config/development.json", "--port", "0", "--db",
                 (dir.Path() / "g.db").string(), "--content-dir", dir.Path().string(), "--cert", (CertDir() / "server.pem").string(),
                 "--key", (CertDir() / "server.key").string()});
    ASSERT_GT(child.pid, 0);
    // This is also the wait for startup: the request below is sent only once the child has said
    // where it listens. With port 0 the system picks the port, so this line is the only source of
    // it.
    const std::string first = child.ReadLine();
    std::smatch match;
    ASSERT_TRUE(std::regex_match(first, match, std::regex(R"(listening https://127\.0\.0\.1:(\d+))"))) << first;
    const int port = std::stoi(match[1]);
    EXPECT_GT(port, 0);

    Request r;
    r.api = MODEL_PAGE;
    r.body = CommonBody({{"type", 2}}).dump();
    // The executable runs on the system clock, not on the fixture's nowMs, so the signature needs
    // the real time.
    HttpResult answer =
        HttpsPost("https://127.0.0.1:" + std::to_string(port) + "/gateway/api", SignedHeaders(r, devgateway::SystemClockMs()), r.body);
    EXPECT_EQ(answer.status, 200);
    EXPECT_NE(answer.body.find("\"code\":\"0\""), std::string::npos) << answer.body.substr(0, 200);
    EXPECT_TRUE(fs::exists(dir.Path() / "g.db"));

    kill(child.pid, SIGTERM);
    EXPECT_EQ(child.Wait(), 0);

    // 70000 is above 65535, the highest port; a usage error ends the process with status 2.
    Child wrong({binary, "--port", "70000"});
    EXPECT_EQ(wrong.Wait(), 2);
}

TEST(DevGatewayCommandLine, OptionsOverrideTheConfigurationFile) {
    const std::string config = std::string(ORVEX_SOURCE_DIR) + "/config/development.json";
    std::vector<const char*> argv = {
        "orvex-devgateway", "--config",     config.c_str(), "--port",     "0",     "--listen=127.0.0.2", "--db",   "/tmp/x.db",
        "--content-dir",    "/tmp/content", "--cert",       "/tmp/c.pem", "--key", "/tmp/k.pem",         "--seed", "18446744073709551615"};
    auto parsed = devgateway::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    ASSERT_TRUE(parsed.Ok()) << parsed.ErrorMessage();
    const auto& s = parsed->settings;
    EXPECT_EQ(s.port, 0);
    EXPECT_EQ(s.listen, "127.0.0.2");
    EXPECT_EQ(s.databasePath, "/tmp/x.db");
    EXPECT_EQ(s.contentDir, "/tmp/content");
    EXPECT_EQ(s.certFile, "/tmp/c.pem");
    EXPECT_EQ(s.keyFile, "/tmp/k.pem");
    // 2^64 - 1, the largest seed that fits; the list below has the next number, which must be
    // refused and not wrap to 0.
    EXPECT_EQ(s.seed, 18446744073709551615ull);
    // No option was given for the app id and the users, so they must come from the configuration
    // file.
    EXPECT_EQ(s.appId, DevConfig::Get().appId);
    ASSERT_EQ(s.users.size(), 3u);
    EXPECT_EQ(s.users[2].userId, DevConfig::Get().wwUserId);

    // "x" stands in the program name's place. The values lie just outside the ranges or are not
    // whole numbers: 65536 is one past the last port, and "12ab" must not be read as 12. "--db"
    // lacks its value.
    for (const std::vector<const char*>& bad : std::vector<std::vector<const char*>>{{"x", "--port", "65536"},
                                                                                     {"x", "--port", "-1"},
                                                                                     {"x", "--bogus", "1"},
                                                                                     {"x", "--db"},
                                                                                     {"x", "--seed", "0"},
                                                                                     {"x", "--seed", "-3"},
                                                                                     {"x", "--seed", "18446744073709551616"},
                                                                                     {"x", "--seed", "12ab"},
                                                                                     {"x", "--config", "/nonexistent.json"}}) {
        EXPECT_FALSE(devgateway::ParseCommandLine(static_cast<int>(bad.size()), bad.data()).Ok()) << bad[1];
    }
}

// The server starts with any content folder; what is wrong with it is said at start, since every
// content request of a wrong folder answers 404.
TEST(DevGatewayContentFolder, AMissingEmptyOrFileFolderIsNamedAndAFilledOneIsNot) {
    TempDir dir;
    fs::create_directories(dir.Path() / "empty");
    // "filled" has no file directly in it, only a subfolder, and that is enough for it not to
    // count as empty.
    fs::create_directories(dir.Path() / "filled/showcase");
    std::ofstream(dir.Path() / "filled/showcase/sc001_android.glb") << "glb";
    std::ofstream(dir.Path() / "a-file") << "x";
    // A null problem marks the folder that must raise no complaint.
    const struct {
        const char* folder;
        const char* problem;
    } cases[] = {{"missing", "does not exist"}, {"empty", "is empty"}, {"a-file", "is not a folder"}, {"filled", nullptr}};
    for (const auto& c : cases) {
        const auto problem = devgateway::ContentFolderProblem(dir.Path() / c.folder);
        if (!c.problem) {
            // The message after << is evaluated only when the check fails, so *problem is not read
            // while it is empty.
            EXPECT_FALSE(problem.has_value()) << c.folder << ": " << *problem;
            continue;
        }
        ASSERT_TRUE(problem.has_value()) << c.folder;
        EXPECT_NE(problem->find(c.problem), std::string::npos) << *problem;
        EXPECT_NE(problem->find((dir.Path() / c.folder).string()), std::string::npos) << *problem;
    }
}

}  // namespace
}  // namespace gwtest
