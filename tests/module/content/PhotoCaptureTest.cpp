// Photos: what the screen shows without the UI root, as an 8-bit RGB PNG of the screen's size,
// handed to the host; the UI is gone for exactly one drawn frame.

#include <algorithm>
#include <array>

#include "ContentFixture.h"
#include "engine/io/Io.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"
#include "module/content/PhotoCapture.h"

using namespace contenttest;
namespace fs = std::filesystem;

namespace {

using Rgb = std::array<std::uint8_t, 3>;
constexpr Rgb CAMERA_TOP{200, 30, 30};
constexpr Rgb CAMERA_BOTTOM{30, 30, 200};
constexpr Rgb UI_WHITE{255, 255, 255};

// Draws the camera image (red above, blue below) and over it every visible UI picture as a white
// rectangle; notes for every drawn frame whether the UI root was shown.
class PaintingRenderer : public engine::render::RendererBackend {
public:
    engine::Handle<engine::Object> uiRoot;
    std::vector<bool> uiShown;

    void Draw(engine::Engine& engine) override {
        const int w = engine.GetPlatform().ScreenWidth();
        const int h = engine.GetPlatform().ScreenHeight();
        last = {w, h, engine::PageBytes(static_cast<size_t>(w * h * 3))};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) Put(x, y, y < h / 2 ? CAMERA_TOP : CAMERA_BOTTOM);
        uiShown.push_back(uiRoot && uiRoot->ActiveInHierarchy());
        for (const engine::ui::ElementInfo& e : engine.System<engine::ui::UiSystem>().Elements()) {
            if (!e.visible || !e.object->GetComponent<engine::ui::Image>()) continue;
            // Screen rectangles have y up from the bottom; rows go down from the top.
            for (int y = std::max(0, int(e.screenRect.y)); y < std::min(h, int(e.screenRect.y + e.screenRect.height)); ++y)
                for (int x = std::max(0, int(e.screenRect.x)); x < std::min(w, int(e.screenRect.x + e.screenRect.width)); ++x)
                    Put(x, h - 1 - y, UI_WHITE);
        }
    }
    engine::render::FramePixels ReadPixels(engine::Engine&) override { return last; }

private:
    void Put(int x, int y, Rgb c) { std::copy(c.begin(), c.end(), last.rgb.begin() + (static_cast<size_t>(y) * last.width + x) * 3); }
    engine::render::FramePixels last;
};

class PhotoController : public engine::Component {
public:
    engine::Handle<engine::Object> canvansForUI;
    orvex::PhotoFolder folder = orvex::PhotoFolder::TemporaryCache;
    void OnCaptureButtonClicked() { StartRoutine(orvex::CaptureARScene(*this, canvansForUI, folder)); }
};

struct PhotoTest : ::testing::Test {
    TempDir dir;
    ModuleFixture f{dir.Path(), {.kind = engine::PlatformKind::Android, .screenWidth = 48, .screenHeight = 64}};
    PaintingRenderer* renderer = nullptr;
    PhotoController* controller = nullptr;
    engine::Object* canvas = nullptr;

    void SetUp() override {
        auto backend = std::make_unique<PaintingRenderer>();
        renderer = backend.get();
        f.Engine().System<engine::render::RenderSystem>().SetBackend(std::move(backend));
        canvas = engine::ui::CreateCanvas(f.Engine(), "Canvas");
        // A panel across the middle of the screen, as the option popup or a toast would lie.
        engine::Object* panel = engine::ui::CreateElement(f.Engine(), "popup", canvas);
        engine::ui::EnsureRect(*panel).Set({0, 0.25f}, {1, 0.75f}, {0.5f, 0.5f}, {0, 0, 0}, {0, 0});
        panel->AddComponent<engine::ui::Image>();
        renderer->uiRoot = canvas->GetHandle();
        controller = f.Engine().CreateObject("ARPlacement")->AddComponent<PhotoController>();
        controller->canvansForUI = canvas->GetHandle();
        f.Frames(2);
        renderer->uiShown.clear();
        f.Host().calls.clear();
    }

    std::vector<std::string> SaveCalls() {
        std::vector<std::string> out;
        for (const std::string& call : f.Host().calls)
            if (call.rfind("activity saveImage", 0) == 0) out.push_back(call);
        return out;
    }
};

Rgb PixelAt(const engine::io::Image& image, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * image.width + x) * 3;
    return {image.pixels[at], image.pixels[at + 1], image.pixels[at + 2]};
}

}  // namespace

TEST_F(PhotoTest, ThePhotoHasTheScreensSizeAndNoUi) {
    // The UI is really drawn before the photo.
    f.Frame();
    ASSERT_EQ(renderer->ReadPixels(f.Engine()).rgb[(32 * 48 + 24) * 3], 255);
    renderer->uiShown.clear();

    controller->OnCaptureButtonClicked();
    f.Frames(3);

    const fs::path photo = f.CacheDir() / "ARPhoto.png";
    EXPECT_EQ(SaveCalls(), std::vector<std::string>{"activity saveImage(" + photo.string() + ")"});
    const Bytes png = FileBytes(photo);
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(png[24], 8);  // bit depth
    EXPECT_EQ(png[25], 2);  // colour type: RGB, no alpha
    auto image = engine::io::DecodeImage(png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 48);
    EXPECT_EQ(image->height, 64);
    EXPECT_EQ(image->channels, 3);
    EXPECT_EQ(PixelAt(*image, 0, 0), CAMERA_TOP);
    EXPECT_EQ(PixelAt(*image, 47, 63), CAMERA_BOTTOM);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 48; ++x) ASSERT_NE(PixelAt(*image, x, y), UI_WHITE) << x << "," << y;

    // One drawn frame without the UI, then the UI is back.
    EXPECT_EQ(renderer->uiShown, (std::vector<bool>{false, true, true}));
    EXPECT_TRUE(canvas->ActiveSelf());
}

TEST_F(PhotoTest, TwoQuickTapsHandOverTheSamePathTwice) {
    controller->OnCaptureButtonClicked();
    controller->OnCaptureButtonClicked();
    f.Frames(2);
    const std::string path = (f.CacheDir() / "ARPhoto.png").string();
    EXPECT_EQ(SaveCalls(), (std::vector<std::string>{"activity saveImage(" + path + ")", "activity saveImage(" + path + ")"}));
    EXPECT_EQ(renderer->uiShown, (std::vector<bool>{false, true}));
    EXPECT_EQ(Listing(f.CacheDir()), std::vector<std::string>{"ARPhoto.png"});
}

TEST_F(PhotoTest, TheTreasureHuntKeepsItsPhotoInThePersistentFolder) {
    controller->folder = orvex::PhotoFolder::PersistentData;
    canvas->SetActive(false);  // shown again afterwards in any case
    controller->OnCaptureButtonClicked();
    f.Frames(2);
    EXPECT_TRUE(fs::exists(f.DataDir() / "ARPhoto.png"));
    EXPECT_FALSE(fs::exists(f.CacheDir() / "ARPhoto.png"));
    EXPECT_EQ(SaveCalls(), std::vector<std::string>{"activity saveImage(" + (f.DataDir() / "ARPhoto.png").string() + ")"});
    EXPECT_TRUE(canvas->ActiveSelf());
}

TEST_F(PhotoTest, APhotoThatCannotBeWrittenIsNotHandedOver) {
    fs::remove_all(f.CacheDir());
    WriteFile(f.CacheDir(), TextBytes("a file where the folder should be"));
    controller->OnCaptureButtonClicked();
    f.Frames(2);
    EXPECT_TRUE(SaveCalls().empty());
    EXPECT_EQ(f.LogCount("Photo not saved"), 1);
    EXPECT_TRUE(canvas->ActiveSelf());
}
