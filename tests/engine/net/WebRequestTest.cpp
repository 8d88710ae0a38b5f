// Web requests against real servers on loopback: cpp-httplib (HTTP and HTTPS with a throwaway
// certificate made at test time) and, where the exact bytes on the wire matter, a raw socket.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/WebRequest.h"
#include "support/TestSupport.h"

namespace engine::net {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A door the server's handlers wait at until the test opens it, so that a request can be held
// in flight for as long as a test needs without any timing assumptions.
class Gate {
public:
    void Open() {
        // The flag changes under the lock, so a waiter cannot check it, miss the change and then
        // sleep through the notification. The gate stays open: later waits return at once, and
        // opening it twice does no harm.
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mutex);
        // The bound lets a handler go on after 20 seconds even if the gate stays shut, so its
        // server thread can still be joined. The result is ignored: the handler answers either
        // way.
        changed.wait_for(lock, 20s, [this] { return open; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
};

// A cpp-httplib server on 127.0.0.1 and an ephemeral port, serving on its own thread.
class TestServer {
public:
    // Taking the base class by pointer lets the same wrapper run the plain server and the
    // SSLServer of the TLS tests.
    explicit TestServer(std::unique_ptr<httplib::Server> server) : server(std::move(server)) {}
    // Stopping here joins the thread; destroying a std::thread that is still joinable would end
    // the whole process.
    ~TestServer() { Stop(); }

    httplib::Server& operator*() { return *server; }
    httplib::Server* operator->() { return server.get(); }

    void Start() {
        // The port is bound on the calling thread, so it is known and Url is usable as soon as
        // Start returns. Handlers that build a redirect URL rely on this.
        port = server->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server->listen_after_bind(); });
        // stop() only takes effect on a running server: a test that never calls it must not leave
        // the thread to start listening after Stop() has already been and gone.
        while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Stop() {
        // Makes Stop harmless when Start was not called, when the bind failed before the thread
        // was made, and on a second call.
        if (!thread.joinable()) return;
        server->stop();
        thread.join();
    }
    std::string Url(const std::string& scheme, const std::string& path) const {
        // The scheme comes from the caller because the wrapper does not know whether its server
        // speaks TLS. Before Start the port in the result would be 0.
        return scheme + "://127.0.0.1:" + std::to_string(port) + path;
    }

private:
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
};

// Polls until `done` holds; gives up after a generous bound so that a fault fails the test
// instead of hanging it.
bool PollUntil(WebClient& client, const std::function<bool()>& done) {
    // The steady clock is used because a change of the system time must not shorten or stretch the
    // wait.
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        client.Poll(10);
        // With no request in flight the short sleep keeps this loop from spinning at full speed
        // until the condition holds or the time is up.
        if (client.InFlight() == 0) std::this_thread::sleep_for(1ms);
    }
    return true;
}

bool PollUntilDone(WebClient& client, const WebRequest& request) {
    return PollUntil(client, [&] { return request.IsDone(); });
}

std::string Payload(std::size_t size) {
    std::string bytes(size, '\0');
    // Since 7 and 26 share no factor, the text runs through all 26 letters before it repeats: a,
    // h, o, v, c and so on. A lost or doubled stretch shows up in a comparison unless its length
    // is a multiple of 26.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7) % 26);
    return bytes;
}

// ---- Plain HTTP ------------------------------------------------------------------------------

class WebRequestHttp : public ::testing::Test {
protected:
    void SetUp() override {
        // Handlers are registered before the server starts. They run on the server's threads while
        // the test polls on its own, so what they share with it is constant (payload), locked
        // (held) or atomic (posts).
        http->Get("/data",
                  [this](const httplib::Request&, httplib::Response& res) { res.set_content(payload, "application/octet-stream"); });
        http->Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/data"); });
        http->Get("/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            // 204 has no body by definition.
            if (res.status != 204) res.set_content("body of " + std::string(req.matches[1]), "text/plain");
        });
        // A chunked body that never ends, until the client hangs up.
        http->Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
            // Nothing here calls done(), so the body has no end of its own. The provider returns
            // the result of write, which turns false once the client has gone, and that stops the
            // server from calling it again.
            res.set_chunked_content_provider(
                "application/octet-stream", [this](std::size_t, httplib::DataSink& sink) { return sink.write(payload.data(), 16 * 1024); });
        });
        http->Get("/held", [this](const httplib::Request&, httplib::Response& res) {
            held.Wait();
            res.set_content("held answer", "text/plain");
        });
        // Known length: half the body, then the rest once the gate opens.
        http->Get("/half", [this](const httplib::Request&, httplib::Response& res) {
            // The server calls the provider again with a larger offset until the announced length
            // is delivered. The call at offset 0 sends 32768 bytes; the next one, at offset 32768,
            // blocks at the gate before sending the other half.
            res.set_content_provider(payload.size(), "application/octet-stream",
                                     [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         const std::size_t half = payload.size() / 2;
                                         if (offset == 0) {
                                             sink.write(payload.data(), half);
                                         } else {
                                             held.Wait();
                                             sink.write(payload.data() + half, payload.size() - half);
                                         }
                                         return true;
                                     });
        });
        // Unknown length (chunked): a first piece, then the end once the gate opens.
        http->Get("/chunked", [this](const httplib::Request&, httplib::Response& res) {
            // The first call sends 6 bytes, so the second comes with offset 6 and waits at the
            // gate. done() ends the chunked body, as no length was announced that could end it.
            res.set_chunked_content_provider("text/plain", [this](std::size_t offset, httplib::DataSink& sink) {
                if (offset == 0) {
                    sink.write("first,", 6);
                } else {
                    held.Wait();
                    sink.write("last", 4);
                    sink.done();
                }
                return true;
            });
        });
        http->Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            // Counted on arrival, so a test can prove from a count of 0 that a refused request did
            // not reach the server.
            ++posts;
            res.set_content(req.body, "application/json");
        });
        http.Start();
    }
    // Opens the gate for handlers still waiting in it. Otherwise stopping the server would have to
    // sit out the gate's 20-second bound, as after the timeout and cancellation tests, which leave
    // it shut.
    void TearDown() override { held.Open(); }

    // The order of these members matters, since they are destroyed in reverse. The server's
    // threads are joined while payload, held and posts, which the handlers use, still exist.
    const std::string payload = Payload(64 * 1024);
    Gate held;
    std::atomic<int> posts{0};
    TestServer http{std::make_unique<httplib::Server>()};
    WebClient client;  // after the server: closes its connections before the server stops
};

TEST_F(WebRequestHttp, GetDeliversTheBodyAndProgressEndsAtOne) {
    WebRequest request = client.Get(http.Url("http", "/data"));
    // No Poll has run yet, so the request cannot have ended and has received nothing.
    EXPECT_FALSE(request.IsDone());
    EXPECT_EQ(request.Progress(), 0.0f);
    EXPECT_EQ(request.GetMethod(), Method::Get);

    float last = 0.0f;
    bool monotonic = true;
    ASSERT_TRUE(PollUntil(client, [&] {
        // The condition runs before each Poll, so it doubles as a sampler: progress may stand
        // still or grow between samples but must not fall or pass 1.
        float now = request.Progress();
        monotonic = monotonic && now >= last && now <= 1.0f;
        last = now;
        return request.IsDone();
    }));
    EXPECT_TRUE(monotonic);
    EXPECT_TRUE(request.Succeeded());
    EXPECT_EQ(request.Status(), 200);
    EXPECT_EQ(request.ErrorText(), "");
    EXPECT_EQ(request.BodyText(), payload);
    EXPECT_EQ(request.Progress(), 1.0f);
    // Asked for in lower case here and in mixed case on the next line: header names are matched
    // without regard to case.
    EXPECT_EQ(request.ResponseHeader("content-type"), "application/octet-stream");
    EXPECT_EQ(request.ResponseHeader("Content-Length"), std::to_string(payload.size()));
}

TEST_F(WebRequestHttp, ProgressIsTheReceivedShareOfAKnownLength) {
    WebRequest request = client.Get(http.Url("http", "/half"));
    // The server holds at 32768 of 65536 bytes until the gate opens, so the state checked next is
    // stable and the progress is exactly one half.
    ASSERT_TRUE(PollUntil(client, [&] { return request.Body().size() >= payload.size() / 2; }));
    EXPECT_FALSE(request.IsDone());
    EXPECT_FLOAT_EQ(request.Progress(), 0.5f);
    held.Open();
    ASSERT_TRUE(PollUntilDone(client, request));
    EXPECT_TRUE(request.Succeeded());
    EXPECT_EQ(request.BodyText(), payload);
    EXPECT_EQ(request.Progress(), 1.0f);
}

TEST_F(WebRequestHttp, ProgressOfAnUnknownLengthIsZeroUntilDone) {
    WebRequest request = client.Get(http.Url("http", "/chunked"));
    ASSERT_TRUE(PollUntil(client, [&] { return !request.Body().empty(); }));
    EXPECT_FALSE(request.IsDone());
    // A chunked answer has no total to divide by, so progress stays at 0 although the first bytes
    // have arrived.
    EXPECT_EQ(request.Progress(), 0.0f);
    held.Open();
    ASSERT_TRUE(PollUntilDone(client, request));
    EXPECT_TRUE(request.Succeeded());
    EXPECT_EQ(request.BodyText(), "first,last");
    EXPECT_EQ(request.Progress(), 1.0f);
}

TEST_F(WebRequestHttp, ABodyOverTheLimitFailsWhetherItsLengthIsAnnouncedOrNot) {
    struct Case {
        const char* path;
        std::int64_t limit;
        bool succeeds;
    } cases[] = {
        {"/data", 64 * 1024, true},       // exactly at the limit
        {"/data", 64 * 1024 - 1, false},  // announced longer: refused before the body
        {"/endless", 256 * 1024, false},  // chunked and never ending: cut at the limit
    };
    for (const Case& c : cases) {
        WebRequest request = client.Send({.url = http.Url("http", c.path), .policy = TransferPolicy::Download, .maxBodyBytes = c.limit});
        ASSERT_TRUE(PollUntilDone(client, request)) << c.path;
        EXPECT_EQ(request.Succeeded(), c.succeeds) << c.path << ": " << request.ErrorText();
        // The limit also holds for what a failed request keeps. For the endless body that is at
        // most 262144 bytes, sixteen of the server's 16 KiB pieces.
        EXPECT_LE(std::int64_t(request.Body().size()), c.limit) << c.path;
        if (!c.succeeds) {
            // Both ways of going over the limit must give the same text, whether the length was
            // announced or found out while receiving.
            EXPECT_EQ(request.ErrorText(), "body longer than the limit of " + std::to_string(c.limit) + " bytes");
        }
    }
}

TEST_F(WebRequestHttp, ABodySentToAFileIsStreamedThereAndNotKeptInMemory) {
    const testsupport::TempDir dir("orvex-net");
    const std::string path = (dir.Path() / "body.part").string();
    WebRequest request = client.Send({.url = http.Url("http", "/half"), .policy = TransferPolicy::Download, .bodyFile = path});
    // The first half reaches the disk while the rest is still held by the server.
    ASSERT_TRUE(PollUntil(client, [&] {
        std::error_code error;
        // The file may not exist yet. file_size then sets error and returns the largest possible
        // value, which would pass the comparison, so the error must be checked as well, and after
        // the call.
        return fs::file_size(path, error) >= payload.size() / 2 && !error;
    }));
    EXPECT_FALSE(request.IsDone());
    EXPECT_TRUE(request.Body().empty());
    held.Open();
    ASSERT_TRUE(PollUntilDone(client, request));
    ASSERT_TRUE(request.Succeeded()) << request.ErrorText();
    EXPECT_TRUE(request.Body().empty());
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), payload);

    // The server would answer this URL normally; the missing folders alone make the request fail.
    WebRequest unwritable = client.Send({.url = http.Url("http", "/data"), .bodyFile = (dir.Path() / "no/such/dir").string()});
    ASSERT_TRUE(PollUntilDone(client, unwritable));
    EXPECT_FALSE(unwritable.Succeeded());
    EXPECT_NE(unwritable.ErrorText().find("cannot write"), std::string::npos) << unwritable.ErrorText();
}

// A download that cannot be written says why, for each way a real disk refuses it: a device that
// is full and the process's file size limit; a server that cannot be reached is named as the
// network.
TEST_F(WebRequestHttp, ARefusedDownloadNamesItsCause) {
    auto fetchInto = [&](const std::string& path) {
        WebRequest request = client.Send({.url = http.Url("http", "/data"), .policy = TransferPolicy::Download, .bodyFile = path});
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // lambda has to return the error text.
        EXPECT_TRUE(PollUntilDone(client, request));
        EXPECT_FALSE(request.Succeeded());
        return request.ErrorText();
    };
    // /dev/full takes the file open and refuses every byte as a full disk does.
    EXPECT_EQ(fetchInto("/dev/full"), "body not written to /dev/full: no space left on the device");

    const testsupport::TempDir dir("orvex-net");
    // The body (64 KiB) passes the 16 KiB file size limit set for this process.
    const std::string path = (dir.Path() / "limited.part").string();
    std::string error;
    {
        // The limit applies to the whole process, so it is confined to this block and the text is
        // compared after it. That is also why error is declared outside.
        const testsupport::FileSizeLimit limit(16 * 1024);
        ASSERT_TRUE(limit.Active());
        error = fetchInto(path);
    }
    EXPECT_EQ(error, "body not written to " + path + ": the file size limit was reached");

    WebRequest unreachable = client.Send(
        {.url = "http://127.0.0.1:1/data", .policy = TransferPolicy::Download, .bodyFile = (dir.Path() / "never.part").string()});
    ASSERT_TRUE(PollUntilDone(client, unreachable));
    // rfind with position 0 can match just at the start, so this tests for a prefix.
    EXPECT_EQ(unreachable.ErrorText().rfind("network: ", 0), 0u) << unreachable.ErrorText();
}

// A read-only file system, mounted in a mount namespace of a child of its own (where this process
// may mount one).
TEST_F(WebRequestHttp, ADownloadOntoAReadOnlyFileSystemSaysSo) {
    const testsupport::TempDir dir("orvex-net");
    const fs::path readOnly = dir.Path() / "read-only";
    fs::create_directories(readOnly);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // The child gets a copy of this thread alone; the server's threads go on in the parent and
    // answer the child over loopback. That works because the child leaves the mount namespace but
    // not the network one.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        std::string said = "skip";
        // Making the whole mount tree private first keeps the new mount from spreading back to the
        // parent's namespace. If a step is not permitted, the child reports "skip" and the test is
        // skipped.
        if (unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            mount("tmpfs", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0) {
            // The child uses a client of its own instead of the fixture's copied one, whose state
            // belongs to the parent.
            WebClient own;
            WebRequest request = own.Send(
                {.url = http.Url("http", "/data"), .policy = TransferPolicy::Download, .bodyFile = (readOnly / "body.part").string()});
            // The loop is bounded so that the child comes to its exit, and the parent to its end
            // of input, even if the request does not finish.
            for (int i = 0; i < 1000 && !request.IsDone(); ++i) own.Poll(10);
            said = request.ErrorText();
        }
        (void)!write(pipeEnds[1], said.data(), said.size());
        // _exit leaves without running the destructors and exit handlers copied from the parent,
        // and keeps the child from carrying on with the remaining tests.
        _exit(0);
    }
    // The parent has to close its own write end: while any copy is open, read does not report the
    // end of input and the loop below would block after the child is gone.
    close(pipeEnds[1]);
    std::string said;
    char buffer[512];
    // Reads until the child's end closes, since a pipe may hand over the text in several pieces.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof(buffer))) > 0;) said.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    // Collects the ended child so that it does not remain as a zombie. The verdict comes from the
    // text it sent, not from its exit status.
    waitpid(child, &status, 0);
    if (said == "skip") GTEST_SKIP() << "this process may not mount a read-only file system";
    EXPECT_EQ(said, "cannot write " + (readOnly / "body.part").string() + ": the file system is read-only");
}

// One status the server is asked to send and how the request must report it; errorText is empty
// for a success.
struct StatusCase {
    int status;
    bool succeeds;
    const char* errorText;
};

TEST_F(WebRequestHttp, OnlyA2xxStatusSucceeds) {
    const StatusCase cases[] = {
        {200, true, ""}, {204, true, ""}, {404, false, "HTTP 404"}, {500, false, "HTTP 500"}, {403, false, "HTTP 403"},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.status);
        WebRequest request = client.Get(http.Url("http", "/status/" + std::to_string(c.status)));
        ASSERT_TRUE(PollUntilDone(client, request));
        EXPECT_EQ(request.Succeeded(), c.succeeds);
        EXPECT_EQ(request.Status(), c.status);
        EXPECT_EQ(request.ErrorText(), c.errorText);
        EXPECT_EQ(request.Progress(), 1.0f);
        // The body of an error answer is kept: the gateway's transport logs it.
        if (c.status != 204) {
            EXPECT_EQ(request.BodyText(), "body of " + std::to_string(c.status));
        }
    }
}

TEST_F(WebRequestHttp, SeveralRequestsInFlightEndIndependently) {
    WebRequest slow = client.Get(http.Url("http", "/held"));
    WebRequest quick = client.Get(http.Url("http", "/data"));
    WebRequest post = client.PostJson(http.Url("http", "/echo"), {}, R"({"n":1})");
    // Requests count as in flight from the moment they are sent, before the first Poll.
    EXPECT_EQ(client.InFlight(), 3u);

    // The slow request is stuck at the gate while this waits, so the other two can finish only if
    // no request blocks the ones sent after it.
    ASSERT_TRUE(PollUntil(client, [&] { return quick.IsDone() && post.IsDone(); }));
    EXPECT_TRUE(quick.Succeeded());
    EXPECT_EQ(post.BodyText(), R"({"n":1})");
    EXPECT_FALSE(slow.IsDone());
    EXPECT_EQ(client.InFlight(), 1u);

    held.Open();
    ASSERT_TRUE(PollUntilDone(client, slow));
    EXPECT_TRUE(slow.Succeeded());
    EXPECT_EQ(slow.BodyText(), "held answer");
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST_F(WebRequestHttp, CallbacksRunOnlyInsidePollOnThePollingThread) {
    bool insidePoll = false;
    std::vector<std::string> calls;
    std::thread::id callbackThread;
    auto record = [&](std::string name) {
        // The name is captured by value because record's parameter is gone by the time the
        // callback runs; the rest are locals of the test and can be captured by reference.
        return [&, name](const WebRequest& request) {
            EXPECT_TRUE(insidePoll) << name;
            EXPECT_TRUE(request.IsDone()) << name;
            callbackThread = std::this_thread::get_id();
            calls.push_back(name);
        };
    };
    WebRequest ok = client.Get(http.Url("http", "/data"), record("ok"));
    WebRequest missing = client.Get(http.Url("http", "/status/404"), record("missing"));
    // Refused before it reaches the network; still reported from Poll, never from Send.
    WebRequest refused =
        client.Send({.url = http.Url("http", "/data"), .headers = {{"X-Bad", "a\r\nX-Injected: 1"}}, .onComplete = record("refused")});
    EXPECT_TRUE(calls.empty());

    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    // Written out instead of using PollUntil because the flag has to be raised and lowered around
    // each single Poll.
    while (calls.size() < 3 && std::chrono::steady_clock::now() < giveUp) {
        insidePoll = true;
        client.Poll(10);
        insidePoll = false;
    }
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(callbackThread, std::this_thread::get_id());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ok"), 1);
    EXPECT_TRUE(ok.Succeeded());
    EXPECT_EQ(missing.Status(), 404);
    EXPECT_FALSE(refused.Succeeded());

    for (int i = 0; i < 5; ++i) client.Poll();
    EXPECT_EQ(calls.size(), 3u) << "a callback ran twice";
}

// Advance carries requests to their end between frames without running callbacks; the next Poll
// runs them first, in the order the requests ended.
TEST_F(WebRequestHttp, AdvanceHoldsEndedRequestsForTheNextPoll) {
    std::vector<std::string> calls;
    WebRequest first = client.Get(http.Url("http", "/data"), [&](const WebRequest&) { calls.push_back("first"); });
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    // Runs until Advance returns 0. InFlight still counts two requests below, so the number from
    // Advance leaves out those that have ended and are just held.
    while (client.Advance(10) > 0 && std::chrono::steady_clock::now() < giveUp) {}
    // Sent after the first has ended, so the order in which the two end is fixed and the order of
    // their callbacks can be checked.
    WebRequest second = client.Get(http.Url("http", "/status/404"), [&](const WebRequest&) { calls.push_back("second"); });
    while (client.Advance(10) > 0 && std::chrono::steady_clock::now() < giveUp) {}

    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(client.InFlight(), 2u) << "held requests are still in flight for their callers";
    client.Poll();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(client.InFlight(), 0u);
    EXPECT_EQ(first.BodyText(), payload);
    EXPECT_EQ(second.Status(), 404);
}

TEST_F(WebRequestHttp, ARequestWhoseHandlesAreAllDroppedStillCompletes) {
    int status = 0;
    std::string body;
    // The returned handle is dropped at once, so the client itself must keep the request alive.
    // The body is copied inside the callback because nothing else holds the request afterwards.
    client.Get(http.Url("http", "/data"), [&](const WebRequest& request) {
        status = request.Status();
        body = std::string(request.BodyText());
    });
    ASSERT_TRUE(PollUntil(client, [&] { return client.InFlight() == 0; }));
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, payload);
}

TEST_F(WebRequestHttp, ACallbackMaySendTheNextRequest) {
    WebRequest second;
    WebRequest first =
        client.Get(http.Url("http", "/data"), [&](const WebRequest&) { second = client.PostJson(http.Url("http", "/echo"), {}, "{}"); });
    // IsValid has to be asked as well: until the callback assigns second it is a default handle,
    // which already reads as done, and the wait would end too early.
    ASSERT_TRUE(PollUntil(client, [&] { return second.IsValid() && second.IsDone(); }));
    EXPECT_TRUE(first.Succeeded());
    EXPECT_TRUE(second.Succeeded());
    EXPECT_EQ(second.BodyText(), "{}");
}

TEST_F(WebRequestHttp, AThrowingCallbackDoesNotStopTheOthers) {
    std::vector<std::string> reported;
    // A client of its own, because the error handler is given at construction. The message arrives
    // as a view and is stored as a string so that it outlasts the call.
    WebClient guarded({.onCallbackError = [&](std::string_view message) { reported.emplace_back(message); }});
    int ran = 0;
    guarded.Get(http.Url("http", "/data"), [&](const WebRequest&) {
        ++ran;
        throw std::runtime_error("listener failed");
    });
    guarded.Get(http.Url("http", "/data"), [&](const WebRequest&) {
        ++ran;
        throw std::runtime_error("listener failed");
    });
    ASSERT_TRUE(PollUntil(guarded, [&] { return guarded.InFlight() == 0; }));
    // Both callbacks throw, so a count of 2 shows that the first exception neither escaped from
    // Poll nor cost the second request its callback.
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(reported, (std::vector<std::string>{"listener failed", "listener failed"}));
}

TEST_F(WebRequestHttp, HeadersThatCouldSplitTheRequestAreRefused) {
    // The cases are a CR LF pair, a lone LF, a colon inside the name, and an empty name.
    const std::vector<Header> bad[] = {
        {{"X-Token", "abc\r\nX-Admin: 1"}},
        {{"X-Token", "abc\nX-Admin: 1"}},
        {{"X-Bad: name", "v"}},
        {{"", "v"}},
    };
    for (const auto& headers : bad) {
        WebRequest request = client.PostJson(http.Url("http", "/echo"), headers, "{}");
        ASSERT_TRUE(PollUntilDone(client, request));
        EXPECT_FALSE(request.Succeeded());
        // Status 0 stands for no HTTP answer at all.
        EXPECT_EQ(request.Status(), 0);
        EXPECT_NE(request.ErrorText().find("invalid request header"), std::string::npos) << request.ErrorText();
    }
    EXPECT_EQ(posts.load(), 0);
}

TEST_F(WebRequestHttp, OnlyHttpAndHttpsUrlsAreFetched) {
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "not a url"}) {
        SCOPED_TRACE(url);
        WebRequest request = client.Get(url);
        ASSERT_TRUE(PollUntilDone(client, request));
        EXPECT_FALSE(request.Succeeded());
        // An empty body shows that nothing was read from the local file named by the first URL.
        EXPECT_TRUE(request.Body().empty());
        EXPECT_FALSE(request.ErrorText().empty());
    }
}

TEST_F(WebRequestHttp, AnApiRequestBeyondItsTotalTimeOutFails) {
    // The handler waits at a gate this test does not open, so the 200 ms limit is what ends the
    // request, before any status has arrived.
    WebClient impatient({.apiTotalTimeoutMs = 200});
    WebRequest request = impatient.Send({.url = http.Url("http", "/held"), .policy = TransferPolicy::Api});
    ASSERT_TRUE(PollUntilDone(impatient, request));
    EXPECT_FALSE(request.Succeeded());
    EXPECT_EQ(request.Status(), 0);
    EXPECT_NE(request.ErrorText().find("Timeout"), std::string::npos) << request.ErrorText();
}

TEST_F(WebRequestHttp, DestroyingTheClientCancelsWhatIsInFlight) {
    bool called = false;
    // Declared outside the block so that the handle outlives its client and can be read
    // afterwards.
    WebRequest request;
    {
        WebClient shortLived;
        request = shortLived.Get(http.Url("http", "/held"), [&](const WebRequest&) { called = true; });
        // A few passes give the request time to get under way. It cannot finish, because the gate
        // is shut.
        for (int i = 0; i < 3; ++i) shortLived.Poll(10);
    }
    EXPECT_TRUE(request.IsDone());
    EXPECT_FALSE(request.Succeeded());
    EXPECT_EQ(request.ErrorText(), "request cancelled");
    EXPECT_FALSE(called);
}

TEST(WebRequestNoServer, ARefusedConnectionIsAnError) {
    // A port that was just free: nothing listens on it.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which makes the system choose a free one;
    // getsockname then reads it back. It is stored in network byte order, hence the ntohs where
    // the URL is built.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);

    WebClient client;
    bool called = false;
    WebRequest request =
        client.Get("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x", [&](const WebRequest&) { called = true; });
    ASSERT_TRUE(PollUntilDone(client, request));
    EXPECT_TRUE(called);
    EXPECT_FALSE(request.Succeeded());
    EXPECT_EQ(request.Status(), 0);
    EXPECT_NE(request.ErrorText().find("connect"), std::string::npos) << request.ErrorText();
    // Progress reaches 1 when a request ends, also when it ends in failure.
    EXPECT_EQ(request.Progress(), 1.0f);
}

// A request sent in a frame before the web client's turn (by a host message or a tap) is first
// put on the network by that frame's Poll. However fast its answer comes, even within that pass,
// it reaches the game at the next Poll, not done until then. A URL curl refuses ends in its first
// pass on any machine: it stands for a server that answers at once.
TEST(WebRequestNoServer, ARequestEndingInThePollThatSentItIsHeldForTheNextPoll) {
    WebClient client;
    std::vector<std::string> calls;
    WebRequest request = client.Get("http://[::1", [&](const WebRequest&) { calls.push_back("first"); });
    client.Poll();
    EXPECT_TRUE(calls.empty()) << "answered in the frame it was sent";
    EXPECT_FALSE(request.IsDone()) << "a routine would see it in the frame it was sent";
    EXPECT_EQ(client.InFlight(), 1u);

    // Sent between two Polls, like the first; it ends after the first, in the order they ended.
    WebRequest second = client.Get("ftp://127.0.0.1/x", [&](const WebRequest&) { calls.push_back("second"); });
    // This pass delivers the first request, held since the last Poll, and puts the second on the
    // network, where it fails at once and is held in its turn.
    client.Poll();
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    EXPECT_TRUE(request.IsDone());
    EXPECT_FALSE(request.Succeeded());
    EXPECT_FALSE(second.IsDone());
    client.Poll();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST(WebRequestNoServer, ADefaultHandleReadsAsAFailedRequest) {
    WebRequest none;
    EXPECT_FALSE(none.IsValid());
    // Reading as done means that code waiting on a handle with no request behind it does not wait
    // forever.
    EXPECT_TRUE(none.IsDone());
    EXPECT_FALSE(none.Succeeded());
    EXPECT_EQ(none.ErrorText(), "no request");
    EXPECT_TRUE(none.Body().empty());
}

// ---- The bytes on the wire -------------------------------------------------------------------

// Accepts one connection, keeps every byte of the request and answers 200 "ok".
class RawServer {
public:
    // The socket is listening before the constructor returns, so a client may connect before the
    // thread reaches accept: the system queues the connection. The thread starts last, in the
    // body, when the mutex and received are already constructed although they are declared after
    // it.
    RawServer() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 1);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        thread = std::thread([this] { Serve(); });
    }
    // The shutdown wakes an accept that is still waiting, so the join does not hang when no client
    // has connected. The listener is closed after the join, once the thread can no longer use it.
    ~RawServer() {
        ::shutdown(listener, SHUT_RDWR);
        thread.join();
        ::close(listener);
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/gateway"; }
    std::string Received() {
        // Serve stores the request before it answers, so after the client's request has succeeded
        // this returns the complete bytes.
        std::lock_guard lock(mutex);
        return received;
    }

private:
    void Serve() {
        int connection = ::accept(listener, nullptr, nullptr);
        if (connection < 0) return;
        std::string request;
        char buffer[4096];
        for (;;) {
            ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            // TCP may deliver the request in pieces of any size, so they are gathered until the
            // blank line after the headers and then the announced body are in.
            request.append(buffer, static_cast<std::size_t>(got));
            auto end = request.find("\r\n\r\n");
            if (end == std::string::npos) continue;
            auto lengthAt = request.find("Content-Length: ");
            // 16 is the length of "Content-Length: ", and stoul stops at the line end after the
            // digits. Without that header the body counts as empty.
            std::size_t bodyLength = lengthAt == std::string::npos ? 0 : std::stoul(request.substr(lengthAt + 16));
            // The 4 steps over the blank line. If it starts at byte 100 and the body has 2 bytes,
            // 106 bytes must have arrived.
            if (request.size() >= end + 4 + bodyLength) break;
        }
        {
            std::lock_guard lock(mutex);
            received = request;
        }
        // The answer is sent without the array's closing zero byte, hence the sizeof minus 1; the
        // announced length of 2 covers "ok".
        const char answer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        ::send(connection, answer, sizeof answer - 1, MSG_NOSIGNAL);
        ::close(connection);
    }

    int listener = -1;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::string received;
};

TEST(WebRequestWire, PostSendsItsHeadersInOrderAndTheBody) {
    RawServer server;
    WebClient client;
    // Over 1 KiB, where a client might otherwise wait for "100 Continue".
    const std::string body = R"({"gameId":"1","text":")" + Payload(2000) + R"("})";
    const std::vector<Header> headers = {
        {"Content-Type", "application/json"},
        {"x-gw-version", "2"},
        {"x-ts", "1688707412000"},
        {"x-app", "app"},
        {"x-api", "engine.zolvane.game.round.start"},
        {"x-nonce", "0f8fad5b-d9cb-469f-a165-70867728950e"},
        {"x-empty", ""},
        {"x-sign", "900150983cd24fb0d6963f7d28e17f72"},
    };
    WebRequest request = client.PostJson(server.Url(), headers, body);
    ASSERT_TRUE(PollUntilDone(client, request));
    ASSERT_TRUE(request.Succeeded()) << request.ErrorText();
    EXPECT_EQ(request.BodyText(), "ok");

    const std::string wire = server.Received();
    ASSERT_TRUE(wire.starts_with("POST /gateway HTTP/1.1\r\n")) << wire.substr(0, 200);
    const std::size_t headEnd = wire.find("\r\n\r\n");
    ASSERT_NE(headEnd, std::string::npos);
    // The extra 2 keep the line end of the last header, so the search below, which wants a line
    // end on both sides, can find that one too.
    const std::string head = wire.substr(0, headEnd + 2);
    EXPECT_EQ(wire.substr(headEnd + 4), body);

    std::size_t previous = 0;
    for (const Header& header : headers) {
        // The leading line end ties the match to the start of a line, so a name cannot match
        // inside another header. An empty value is expected as the name and colon with nothing
        // after them.
        const std::string line = "\r\n" + header.name + ":" + (header.value.empty() ? "" : " " + header.value) + "\r\n";
        const std::size_t at = head.find(line);
        ASSERT_NE(at, std::string::npos) << "missing " << header.name << " in\n" << head;
        // The request line comes before the headers, so even the first one is found past position
        // 0. After that, a position that does not grow means the order changed.
        EXPECT_GT(at, previous) << header.name << " out of order in\n" << head;
        previous = at;
    }
    // Searches again from just past the first match: PostJson must not add a content type of its
    // own when the caller gave one.
    EXPECT_EQ(head.find("Content-Type", head.find("Content-Type") + 1), std::string::npos) << head;
    EXPECT_EQ(head.find("Expect:"), std::string::npos) << head;
    EXPECT_NE(head.find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
}

TEST(WebRequestWire, PostJsonAddsTheJsonContentTypeWhenTheCallerGaveNone) {
    RawServer server;
    WebClient client;
    WebRequest request = client.PostJson(server.Url(), {{"x-api", "op"}}, "{}");
    ASSERT_TRUE(PollUntilDone(client, request));
    const std::string wire = server.Received();
    EXPECT_NE(wire.find("\r\nContent-Type: application/json\r\n"), std::string::npos) << wire;
    // The added header follows the caller's own. A missing x-api would give npos, the largest
    // value, and fail this too.
    EXPECT_LT(wire.find("x-api: op"), wire.find("Content-Type: application/json"));
}

// ---- HTTPS -----------------------------------------------------------------------------------

class WebRequestTls : public ::testing::Test {
protected:
    // The same certificate file identifies the server and, passed as caFile, serves the clients as
    // their trusted authority.
    static std::string CertPath() { return testsupport::TestCertificate::Get().certFile; }
    static std::string KeyPath() { return testsupport::TestCertificate::Get().keyFile; }

    void SetUp() override {
        // Not valid when the certificate or key could not be loaded. A fatal failure in SetUp
        // keeps the test body from running.
        ASSERT_TRUE(https->is_valid());
        https->Post("/gateway", [this](const httplib::Request& req, httplib::Response& res) {
            ++gatewayHits;
            // The body is pasted in as it stands, so the tests send "1", which keeps the answer
            // valid JSON: {"code":"0","echo":1}.
            res.set_content(R"({"code":"0","echo":)" + req.body + "}", "application/json");
        });
        https->Post("/gateway-moved",
                    [this](const httplib::Request&, httplib::Response& res) { res.set_redirect(https.Url("https", "/gateway"), 307); });
        https->Get("/data", [](const httplib::Request&, httplib::Response& res) { res.set_content("content", "text/plain"); });
        https->Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/data", 307); });
        // The target URL is built when a request comes in, by which time both servers have started
        // and have their ports.
        https->Get("/downgrade",
                   [this](const httplib::Request&, httplib::Response& res) { res.set_redirect(http.Url("http", "/data"), 307); });
        https->Get("/loop/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            // Leads from /loop/0 to /loop/1 and onward without an end, so the client's own limit
            // has to stop the chain.
            res.set_redirect("/loop/" + std::to_string(std::stoi(req.matches[1]) + 1), 302);
        });
        http->Get("/data", [this](const httplib::Request&, httplib::Response& res) {
            ++plainHits;
            res.set_content("content", "text/plain");
        });
        http->Get("/upgrade",
                  [this](const httplib::Request&, httplib::Response& res) { res.set_redirect(https.Url("https", "/data"), 302); });
        https.Start();
        http.Start();
    }

    // The counters are declared before the servers, so they outlive the server threads that
    // increment them.
    std::atomic<int> gatewayHits{0};
    std::atomic<int> plainHits{0};
    TestServer https{std::make_unique<httplib::SSLServer>(CertPath().c_str(), KeyPath().c_str())};
    TestServer http{std::make_unique<httplib::Server>()};
};

// Downloads stay on HTTPS across redirects and stop after a few hops; a redirect of any other
// kind fails the download without fetching its target.
TEST_F(WebRequestTls, DownloadsFollowRedirectsFromHttpsToHttpsOnly) {
    // Trusts the test certificate, so the failures expected below come from the redirects and not
    // from verification.
    WebClient client({.caFile = CertPath()});
    struct Case {
        const char* what;
        std::string url;
        bool succeeds;
        const char* error;
    } cases[] = {
        {"https to https", https.Url("https", "/moved"), true, ""},
        {"https to plain http", https.Url("https", "/downgrade"), false, "HTTP 307 (redirect to http://127.0.0.1:"},
        {"an endless chain", https.Url("https", "/loop/0"), false, "more than 5 redirects"},
        {"plain http to https", http.Url("http", "/upgrade"), false, "HTTP 302 (redirect to https://"},
    };
    for (const Case& c : cases) {
        WebRequest request = client.Get(c.url);
        ASSERT_TRUE(PollUntilDone(client, request)) << c.what;
        EXPECT_EQ(request.Succeeded(), c.succeeds) << c.what << ": " << request.ErrorText();
        if (c.succeeds) {
            EXPECT_EQ(request.BodyText(), "content") << c.what;
        } else {
            EXPECT_NE(request.ErrorText().find(c.error), std::string::npos) << c.what << ": " << request.ErrorText();
        }
    }
    // The plain server's /data is the target of the downgrade; a count of 0 shows that it was
    // refused before being fetched, not after.
    EXPECT_EQ(plainHits, 0);
}

// A gateway request is signed for one endpoint: a redirect answer is a failure, and its target
// never sees the request's headers.
TEST_F(WebRequestTls, AGatewayPostFollowsNoRedirect) {
    WebClient client({.caFile = CertPath()});
    WebRequest request = client.PostJson(https.Url("https", "/gateway-moved"), {{"x-token", "secret"}}, "1");
    ASSERT_TRUE(PollUntilDone(client, request));
    EXPECT_FALSE(request.Succeeded());
    // The status is that of the redirect answer itself, which is kept although the request counts
    // as failed.
    EXPECT_EQ(request.Status(), 307);
    EXPECT_NE(request.ErrorText().find("HTTP 307 (redirect to https://127.0.0.1"), std::string::npos) << request.ErrorText();
    EXPECT_EQ(gatewayHits, 0);
}

TEST_F(WebRequestTls, AnUntrustedServerFailsVerification) {
    WebClient client;  // system store only
    WebRequest request = client.PostJson(https.Url("https", "/gateway"), {}, "1");
    ASSERT_TRUE(PollUntilDone(client, request));
    EXPECT_FALSE(request.Succeeded());
    // Verification fails during the TLS handshake, before any HTTP is exchanged, so there is
    // neither a status nor a body.
    EXPECT_EQ(request.Status(), 0);
    EXPECT_TRUE(request.Body().empty());
    EXPECT_NE(request.ErrorText().find("certificate"), std::string::npos) << request.ErrorText();
}

TEST_F(WebRequestTls, TheConfiguredCaFileMakesTheServerTrusted) {
    WebClient client({.caFile = CertPath()});
    WebRequest request = client.PostJson(https.Url("https", "/gateway"), {{"x-api", "op"}}, "1");
    ASSERT_TRUE(PollUntilDone(client, request));
    EXPECT_TRUE(request.Succeeded()) << request.ErrorText();
    // The echoed body shows that the post got through to the handler, beyond a successful
    // handshake.
    EXPECT_EQ(request.BodyText(), R"({"code":"0","echo":1})");
}

TEST_F(WebRequestTls, AMissingCaFileIsAnErrorNotAFallBack) {
    const testsupport::TempDir dir("orvex-net");
    // Constructing the client with a path that does not exist raises no error here; the failure
    // shows on the request.
    WebClient client({.caFile = (dir.Path() / "absent.pem").string()});
    WebRequest request = client.PostJson(https.Url("https", "/gateway"), {}, "1");
    ASSERT_TRUE(PollUntilDone(client, request));
    EXPECT_FALSE(request.Succeeded());
    EXPECT_FALSE(request.ErrorText().empty());
}

}  // namespace
}  // namespace engine::net
