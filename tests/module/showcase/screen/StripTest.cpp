// The option strip in the popup: entries in list order whatever order their pictures arrive in
// from a loopback server, the frame on the applied entry, and taps that move it.

#include <thread>
#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "ScreenFixture.h"
#include "module/Consts.h"

using namespace engine;
using screen_test::Loaded;
using screen_test::ScreenFixture;

namespace {

// Opens the option strip against a local picture server and checks order, layout, frames and taps.
// Covers are addressed as server base plus key plus ".png". A picture reaches its entry only after
// the test has both served and released that name and then run frames, since loading goes on in
// real time beside the fixed steps. The helpers read the strip back from the object tree: an entry
// with an Image has its picture, and an active "option" child is its frame.
std::string ResourceBytes(const std::string& name) {
    std::ifstream in(std::string(ORVEX_SOURCE_DIR) + "/module/resources/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An HTTP server on 127.0.0.1 serving pictures under /p/<name>. Each answer waits until the test
// releases its name, so the test decides the order in which pictures arrive. Names without a
// picture are answered 404 once released.
class PictureServer {
public:
    PictureServer() {
        // Runs on a server thread. Waiting gives up the mutex, so the test can go on serving and
        // releasing names meanwhile.
        server.Get(R"(/p/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string name = req.matches[1];
            std::unique_lock lock(mutex);
            // The condition is tested before sleeping, so a name released ahead of its request is
            // answered at once.
            released.wait(lock, [&] { return stopping || open.count(name) != 0; });
            // Looked up only after the wait, so a picture served while the request was pending is
            // still found.
            auto it = pictures.find(name);
            if (stopping || it == pictures.end()) {
                res.status = 404;
                return;
            }
            res.set_content(it->second, "image/png");
        });
        // The system picks a free port. Binding happens before the thread starts, so the port is
        // known by the time Base() is used.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // stop() only takes effect on a running server: wait for it to run.
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Waiting handlers have to be let go first. A request for a name that was never released would
    // otherwise keep its handler asleep, and the join would not return.
    ~PictureServer() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        released.notify_all();
        server.stop();
        thread.join();
    }
    // Stores the bytes without answering anything; the name must also be released. If it is
    // released first, a request arriving in between gets 404.
    void Serve(const std::string& name, std::string bytes) {
        std::lock_guard lock(mutex);
        pictures[name] = std::move(bytes);
    }
    // Wakes all waiting handlers because each waits for a name of its own; those whose name is
    // still closed go back to sleep. A released name stays open.
    void Release(const std::string& name) {
        {
            std::lock_guard lock(mutex);
            open.insert(name);
        }
        released.notify_all();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port) + "/p/"; }

private:
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Guards pictures, open and stopping, which the test thread writes while server threads read
    // them.
    std::mutex mutex;
    std::condition_variable released;
    std::map<std::string, std::string> pictures;
    std::set<std::string> open;
    bool stopping = false;
};

// Gives null while the panel is hidden or not there, because FindObject then finds no PopInfo.
Object* Content(ScreenFixture& f) {
    Object* panel = f.engine.FindObject("PopInfo");
    return panel ? panel->Find("scrollView/Viewport/Content") : nullptr;
}

// An entry is shown once its picture made it an element with an image.
bool Arrived(ScreenFixture& f, const std::string& key) {
    Object* content = Content(f);
    Object* entry = content ? content->Find(key) : nullptr;
    return entry && entry->GetComponent<ui::Image>() != nullptr;
}

std::vector<std::string> ChildNames(Object* parent) {
    std::vector<std::string> names;
    for (const auto& child : parent->Children()) names.push_back(child->Name());
    return names;
}

// Which entries show their frame, in list order.
std::vector<std::string> Framed(ScreenFixture& f) {
    std::vector<std::string> out;
    // Needs an open panel. An entry still without its picture has no "option" child and counts as
    // unframed, so wait for the pictures before relying on the result.
    for (const auto& entry : Content(f)->Children())
        if (Object* frame = entry->Find("option"); frame && frame->ActiveSelf()) out.push_back(entry->Name());
    return out;
}

// The strip of the given kind, opened with every picture served at once.
struct OpenStrip {
    OpenStrip(const screen_test::Lists& lists, const char* button) {
        for (const char* key : {"c1", "c2", "c3", "t1", "t2", "a1", "a2", "w1", "w2"}) {
            server.Serve(std::string(key) + ".png", ResourceBytes("icon_image.png"));
            server.Release(std::string(key) + ".png");
        }
        Loaded(f, lists, server.Base());
        // EXPECT is used because a gtest ASSERT returns from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(f.Click(button));
    }
    // Holds at once for an empty strip, and times out as false if an entry has no picture to wait
    // for.
    bool AllArrived() {
        return f.RunUntil([&] {
            for (const auto& entry : Content(f)->Children())
                if (!entry->GetComponent<ui::Image>()) return false;
            return true;
        });
    }
    // Declared before the fixture, so the server is still running while the engine that loads from
    // it is torn down.
    PictureServer server;
    ScreenFixture f;
};

}  // namespace

TEST(ShowcaseStrip, EntriesKeepTheListOrderWhenTheThirdPictureArrivesFirst) {
    PictureServer server;
    server.Serve("c1.png", ResourceBytes("icon_image.png"));
    server.Serve("c2.png", ResourceBytes("icon_photo.png"));
    server.Serve("c3.png", ResourceBytes("icon_reset.png"));
    ScreenFixture f;
    Loaded(f, {.camera = {"c1", "c2", "c3"}}, server.Base());
    ASSERT_TRUE(f.Click("imageBtn"));

    // Every entry has its place at once, but takes no room before its picture is there.
    Object* content = Content(f);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(ChildNames(content), (std::vector<std::string>{"c1", "c2", "c3"}));
    for (const auto& entry : content->Children()) EXPECT_EQ(entry->GetComponent<ui::RectTransform>(), nullptr);

    server.Release("c3.png");
    ASSERT_TRUE(f.RunUntil([&] { return Arrived(f, "c3"); }));
    f.Frame();
    EXPECT_FALSE(Arrived(f, "c1"));
    EXPECT_FALSE(Arrived(f, "c2"));
    const ui::Rect alone = content->Find("c3")->GetComponent<ui::RectTransform>()->CanvasRect();
    const ui::Rect top = content->GetComponent<ui::RectTransform>()->CanvasRect();
    // y grows upwards, so y + height is the top edge. The first entry starts 2 units below the top
    // of the content.
    EXPECT_FLOAT_EQ(alone.y + alone.height, top.y + top.height - 2) << "the only shown entry heads the list";

    server.Release("c1.png");
    ASSERT_TRUE(f.RunUntil([&] { return Arrived(f, "c1"); }));
    server.Release("c2.png");
    ASSERT_TRUE(f.RunUntil([&] { return Arrived(f, "c2"); }));
    f.Frame();

    EXPECT_EQ(ChildNames(content), (std::vector<std::string>{"c1", "c2", "c3"}));
    const char* pictures[] = {"c1.png", "c2.png", "c3.png"};
    // The extra 20 cancels the spacing subtracted in the loop, so the first entry is expected at
    // top - 2. With a height of 70 it ends at top - 72, which puts the second at top - 92 and the
    // third at top - 182.
    float previousBottom = top.y + top.height - 2 + 20;
    for (int i = 0; i < 3; ++i) {
        Object* entry = content->GetChild(static_cast<size_t>(i));
        SCOPED_TRACE(entry->Name());
        // Each picture fills its own entry.
        const std::string picture = entry->GetComponent<ui::Image>()->PictureName();
        // The pictures arrived as c3, c1, c2, so one assigned by arrival instead of by entry would
        // be caught here.
        EXPECT_NE(picture.find(pictures[i]), std::string::npos) << picture;
        const ui::Rect r = entry->GetComponent<ui::RectTransform>()->CanvasRect();
        EXPECT_FLOAT_EQ(r.width, 108);
        EXPECT_FLOAT_EQ(r.height, 70);
        EXPECT_FLOAT_EQ(r.y + r.height, previousBottom - 20) << "spacing 20 below the previous entry";
        EXPECT_FLOAT_EQ(r.Center().x, top.Center().x) << "centred in the panel";
        previousBottom = r.y;

        auto* title = entry->Find("title")->GetComponent<ui::Text>();
        EXPECT_EQ(title->text, "name-" + entry->Name());
        EXPECT_EQ(title->alignment, ui::Alignment::LowerCenter);
        EXPECT_EQ(title->fontSize, 14);
        EXPECT_EQ(title->fontStyle, ui::FontStyle::Normal);
        auto* titleRect = entry->Find("title")->GetComponent<ui::RectTransform>();
        EXPECT_EQ(titleRect->anchorMin, Vec2(0.5f, 0));
        EXPECT_EQ(titleRect->pivot, Vec2(0.5f, 0));
        EXPECT_EQ(titleRect->sizeDelta, Vec2(108, 70));
        Object* frame = entry->Find("option");
        EXPECT_EQ(frame->GetComponent<ui::Image>()->PictureName(), "option_selected");
        EXPECT_EQ(frame->GetComponent<ui::RectTransform>()->sizeDelta, Vec2(110, 72));
        EXPECT_FALSE(frame->ActiveSelf()) << "nothing is applied";
        EXPECT_NE(entry->GetComponent<ui::Button>(), nullptr);
    }
}

TEST(ShowcaseStrip, AnEntryWhosePictureNeverArrivesCannotBeSeenOrTappedAndTakesNoRoom) {
    PictureServer server;
    server.Serve("c1.png", ResourceBytes("icon_image.png"));
    server.Serve("c3.png", ResourceBytes("icon_image.png"));
    // c2.png is released though it was never served, so its request ends in 404 instead of
    // waiting.
    for (const char* name : {"c1.png", "c2.png", "c3.png"}) server.Release(name);
    ScreenFixture f;
    f.Consts().modelDetailBean = screen_test::Model({.camera = {"c1", "c2", "c3", "c4"}}, server.Base());
    // c2's picture is not on the server; c4 has no cover at all.
    f.Consts().modelDetailBean->config->cameraList->back().cover.reset();
    f.Screen().HiddenLoadScreen();
    f.engine.FindObject("Canvas")->Find("loadScreen")->SetActive(false);
    ASSERT_TRUE(f.Click("imageBtn"));
    ASSERT_TRUE(f.RunUntil([&] { return Arrived(f, "c1") && Arrived(f, "c3"); }));
    // Thirty more frames leave time for a late effect of the failed c2 before its absence is
    // checked.
    f.Run(0.5);

    Object* content = Content(f);
    EXPECT_EQ(ChildNames(content), (std::vector<std::string>{"c1", "c2", "c3", "c4"}));
    for (const char* missing : {"c2", "c4"}) {
        Object* entry = content->Find(missing);
        EXPECT_EQ(entry->ChildCount(), 0u) << missing;
        EXPECT_EQ(entry->GetComponent<ui::Button>(), nullptr) << missing;
        EXPECT_EQ(ui::FindElement(f.engine, missing), nullptr) << missing;
    }
    const ui::Rect first = content->Find("c1")->GetComponent<ui::RectTransform>()->CanvasRect();
    const ui::Rect third = content->Find("c3")->GetComponent<ui::RectTransform>()->CanvasRect();
    // first.y is the bottom edge of c1, and the sum is the top edge of c3. Room kept for c2 would
    // make the gap larger than the usual 20.
    EXPECT_FLOAT_EQ(first.y - (third.y + third.height), 20) << "c3 follows c1 directly";
}

TEST(ShowcaseStrip, TheAppliedEntryOfEachKindIsFramedWhenTheStripOpens) {
    struct Case {
        const char* button;
        // A pointer to member lets one loop body set a different applied key for each kind of
        // option.
        std::string orvex::Consts::*applied;
        const char* second;
    };
    const Case cases[] = {{"imageBtn", &orvex::Consts::nowAngle, "c2"},
                          {"baseBtn", &orvex::Consts::nowTray, "t2"},
                          {"actionBtn", &orvex::Consts::nowAction, "a2"},
                          {"wishBtn", &orvex::Consts::nowWish, "w2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // A new server and fixture for each case keep the applied key of one kind from reaching
        // the next.
        PictureServer server;
        for (const char* key : {"c1", "c2", "t1", "t2", "a1", "a2", "w1", "w2"}) {
            server.Serve(std::string(key) + ".png", ResourceBytes("icon_image.png"));
            server.Release(std::string(key) + ".png");
        }
        ScreenFixture f;
        Loaded(f, {.camera = {"c1", "c2"}, .tray = {"t1", "t2"}, .action = {"a1", "a2"}, .wish = {"w1", "w2"}}, server.Base());
        f.Consts().*c.applied = c.second;
        ASSERT_TRUE(f.Click(c.button));
        // Both entries must have their pictures, because an unfinished first entry would pass as
        // unframed.
        ASSERT_TRUE(
            f.RunUntil([&] { return Content(f)->ChildCount() == 2 && Arrived(f, ChildNames(Content(f))[0]) && Arrived(f, c.second); }));
        EXPECT_EQ(Framed(f), std::vector<std::string>{c.second});
    }
}

TEST(ShowcaseStrip, TheFrameFollowsTheTogglingOfTheOption) {
    OpenStrip s({.camera = {"c1", "c2", "c3"}}, "imageBtn");
    ScreenFixture& f = s.f;
    ASSERT_TRUE(s.AllArrived());
    f.Frame();
    // The scene controller records the applied key after the tap, as it does for every option.
    auto tap = [&](const std::string& key) {
        ASSERT_TRUE(f.Click("Canvas/PopInfo/scrollView/Viewport/Content/" + key));
        orvex::ToggleOptionKey(f.Consts().nowAngle, key);
    };

    tap("c1");
    EXPECT_EQ(Framed(f), std::vector<std::string>{"c1"});
    tap("c2");
    EXPECT_EQ(Framed(f), std::vector<std::string>{"c2"}) << "another entry takes the frame";
    tap("c2");
    EXPECT_TRUE(Framed(f).empty()) << "tapping the framed entry removes the option";
    EXPECT_EQ(f.Consts().nowAngle, "");
    EXPECT_TRUE(f.Consts().popupIsShowing) << "the panel stays open unless the controller closes it";

    auto* source = f.engine.FindObjectOfType<orvex::OnlineAudioPlayer>()->audioSource.Get();
    ASSERT_TRUE(source && source->clip);
    EXPECT_EQ(source->clip->name, "Sound/click");
}

TEST(ShowcaseStrip, EntriesOfTheSameNameAreFramedTogether) {
    OpenStrip s({.action = {"a1", "a2"}}, "actionBtn");
    ScreenFixture& f = s.f;
    ASSERT_TRUE(s.AllArrived());
    // Both actions carry the same label.
    for (const auto& entry : Content(f)->Children()) entry->Find("title")->GetComponent<ui::Text>()->text = "转圈";
    // This is a copy, so renaming it leaves the model's list as it was.
    orvex::ConfigBean second = f.Consts().modelDetailBean->config->actionList->at(1);
    second.name = "转圈";
    // The entry passed in is a2, yet a1 must be framed as well: entries are matched by the label
    // they show, not by key.
    f.engine.FindObjectOfType<orvex::GenerateSlidingList>()->ChangeSelect(second, "");
    EXPECT_EQ(Framed(f), (std::vector<std::string>{"a1", "a2"}));
}

TEST(ShowcaseStrip, ClosingFromTheControllerSideHidesBothPanels) {
    OpenStrip s({.wish = {"w1"}}, "wishBtn");
    ScreenFixture& f = s.f;
    ASSERT_TRUE(f.Consts().popupIsShowing);
    f.engine.FindObjectOfType<orvex::PopupWindow>()->ClosePopup();
    EXPECT_FALSE(f.Consts().popupIsShowing);
    // Checked without running a frame, so ClosePopup itself has to hide both panels.
    EXPECT_EQ(f.engine.FindObject("PopInfo"), nullptr);
    EXPECT_EQ(f.engine.FindObject("PopBg"), nullptr);
    // A hidden panel takes no taps: the wish button answers again.
    f.Frame();
    ASSERT_TRUE(f.Click("wishBtn"));
    EXPECT_TRUE(f.Consts().popupIsShowing);
}
