// Pictures and fonts by name from a resource folder on disk.

#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "UiTestSupport.h"
#include "engine/io/Io.h"
#include "engine/ui/UiDump.h"
#include "support/TestSupport.h"

namespace engine::ui::test {
namespace {

namespace fs = std::filesystem;

// Pictures and fonts are looked up by name in a temporary folder that is filled before each test
// and then set as the resource root. The tests follow a name from the file on disk to the shared
// picture, the image that shows it and its native size. They also separate a missing name, which
// is silent, from a file that cannot be read, which is logged.
class ResourcesTest : public UiTest {
protected:
    void SetUp() override {
        WritePng("bc_square_v", 4, 3, {255, 0, 0, 128});
        fs::create_directories(root / "Fireworks");
        WritePng("Fireworks/fireworks_btn", 2, 5, {0, 0, 255, 255});
        std::ofstream(root / "broken.png") << "not a picture";
        Ui().Configure({.resourceRoot = root.string()});
    }

    // Repeats one pixel over the whole picture, four bytes each with rows of w * 4 bytes. The
    // folder must exist beforehand, as the PNG writer does not create it.
    void WritePng(const std::string& name, int w, int h, std::array<std::uint8_t, 4> pixel) {
        std::vector<std::uint8_t> rgba;
        for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), pixel.begin(), pixel.end());
        const std::string path = (root / (name + ".png")).string();
        ASSERT_NE(stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4), 0);
    }

    // Must stay declared before root, which is initialised from its path.
    testsupport::TempDir temp{"orvex-ui-resources"};
    fs::path root = temp.Path();
};

TEST_F(ResourcesTest, PicturesAreFoundByNameIncludingAFolderPart) {
    PicturePtr square = Ui().GetResources().GetPicture("bc_square_v");
    ASSERT_TRUE(square);
    EXPECT_EQ(square->name, "bc_square_v");
    EXPECT_EQ(square->width, 4);
    EXPECT_EQ(square->height, 3);
    ASSERT_EQ(square->rgba.size(), 4u * 3u * 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(square->rgba.begin(), square->rgba.begin() + 4), (std::vector<std::uint8_t>{255, 0, 0, 128}));
    EXPECT_EQ(Ui().GetResources().GetPicture("bc_square_v"), square) << "one shared picture per name";

    PicturePtr button = Ui().GetResources().GetPicture("Fireworks/fireworks_btn");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->height, 5);

    Image* image = Box("toast", {0, 0, 144, 44})->AddComponent<Image>();
    image->SetPicture("Fireworks/fireworks_btn");
    EXPECT_EQ(image->PictureName(), "Fireworks/fireworks_btn");
    image->SetNativeSize();
    EXPECT_EQ(image->GetRectTransform().Size(), Vec2(2, 5));
}

TEST_F(ResourcesTest, APictureIsSharedWhileShownAndFreedWhenTheLastImageShowingItGoes) {
    Object* panel = Box("panel", {0, 0, 144, 44});
    Image* first = panel->AddComponent<Image>();
    first->SetPicture("bc_square_v");
    Image* second = Box("second", {0, 0, 10, 10})->AddComponent<Image>();
    second->SetPicture("bc_square_v");
    EXPECT_EQ(first->picture, second->picture) << "decoded once while shown";
    std::weak_ptr<const Picture> decoded = first->picture;
    engine.Destroy(panel);
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(decoded.expired()) << "the second image still shows it";
    engine.Destroy(&second->Owner());
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(decoded.expired()) << "nothing shows it: the resources do not keep it";
    // Asked again (the panel opened anew): decoded again, the same picture.
    PicturePtr again = Ui().GetResources().GetPicture("bc_square_v");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->name, "bc_square_v");
    EXPECT_EQ(again->width, 4);
    EXPECT_EQ(again->rgba.size(), 4u * 3u * 4u);
}

// A screen that stays built under the game: while hidden its app pictures are let go of (freed
// when nothing else shows them), its downloaded ones kept; shown again, the frame that shows it
// has its pictures back (decoded on a worker, put back by that frame's layout step), and the UI
// dump names them all along.
TEST_F(ResourcesTest, AHiddenScreenLetsGoOfItsAppPicturesAndHasThemBackInTheFrameItIsShown) {
    Object* screen = Box("screen", {0, 0, 375, 812});
    Image* background = screen->AddComponent<Image>();
    background->SetPicture("bc_square_v");
    Object* iconObject = Box("icon", {0, 0, 10, 10}, screen);
    Image* icon = iconObject->AddComponent<Image>();
    icon->SetPicture("Fireworks/fireworks_btn");
    Image* avatar = Box("avatar", {0, 0, 10, 10}, screen)->AddComponent<Image>();
    avatar->picture = DecodePicture(io::ReadAllBytes((root / "bc_square_v.png").string()).Value(), "https://cdn/avatar.png").Value();
    Image* elsewhere = Box("elsewhere", {0, 0, 10, 10})->AddComponent<Image>();
    elsewhere->SetPicture("Fireworks/fireworks_btn");
    Frame();
    std::weak_ptr<const Picture> square = background->picture;
    const PicturePtr downloaded = avatar->picture;

    screen->SetActive(false);
    EXPECT_FALSE(background->picture);
    EXPECT_TRUE(square.expired()) << "nothing else shows it: freed";
    EXPECT_FALSE(icon->picture);
    EXPECT_TRUE(elsewhere->picture) << "still shown by another image";
    EXPECT_EQ(avatar->picture, downloaded) << "a downloaded picture cannot be decoded again by name";
    EXPECT_EQ(background->PictureName(), "bc_square_v");
    Frame();
    const nlohmann::ordered_json hidden = DumpUi(engine);
    auto pictureOf = [](const nlohmann::ordered_json& dump, const std::string& name) {
        for (const auto& e : dump["elements"])
            if (e["name"] == name) return e["image"]["picture"];
        return nlohmann::ordered_json();
    };
    EXPECT_EQ(pictureOf(hidden, "screen"), "bc_square_v");
    EXPECT_EQ(pictureOf(hidden, "icon"), "Fireworks/fireworks_btn");

    screen->SetActive(true);
    EXPECT_EQ(icon->picture, elsewhere->picture) << "held by another image: shared at once";
    Frame();
    ASSERT_TRUE(background->picture) << "decoded again by the frame that shows it";
    EXPECT_EQ(background->picture->name, "bc_square_v");
    EXPECT_EQ(background->picture->width, 4);
    EXPECT_EQ(background->picture, Ui().GetResources().GetPicture("bc_square_v")) << "shared again";
    EXPECT_EQ(avatar->picture, downloaded);

    // Given another picture while hidden: that one is shown; hidden and shown again before the
    // decode is taken: the picture is back all the same.
    screen->SetActive(false);
    background->SetPicture("Fireworks/fireworks_btn");
    EXPECT_FALSE(background->picture) << "looked up, but not held while hidden";
    screen->SetActive(true);
    screen->SetActive(false);
    screen->SetActive(true);
    Frame();
    ASSERT_TRUE(background->picture);
    EXPECT_EQ(background->picture->name, "Fireworks/fireworks_btn");

    // Hidden again before the layout step takes its decode: it takes nothing, and the picture
    // decoded for it is not kept; shown once more, it has it back.
    background->SetPicture("bc_square_v");
    screen->SetActive(false);
    screen->SetActive(true);
    screen->SetActive(false);
    Frame();
    EXPECT_FALSE(background->picture);
    EXPECT_FALSE(Ui().GetResources().LookUpPicture("bc_square_v").known) << "held by nothing";
    screen->SetActive(true);
    Frame();
    ASSERT_TRUE(background->picture);
    EXPECT_EQ(background->picture->name, "bc_square_v");
}

// The room a decode on a worker writes into is judged from the PNG's header alone.
TEST_F(ResourcesTest, StorageForAPictureFileHoldsItsPixelsAsRgba) {
    EXPECT_EQ(PictureStorageFor((root / "bc_square_v.png").string()).capacity(), 4u * 3u * 4u);
    EXPECT_EQ(PictureStorageFor((root / "Fireworks/fireworks_btn.png").string()).capacity(), 2u * 5u * 4u);
    for (const char* none : {"broken.png", "nothing.png"}) EXPECT_EQ(PictureStorageFor((root / none).string()).capacity(), 0u) << none;
}

TEST_F(ResourcesTest, MissingNameGivesAnImageWithoutPictureAndNoLogLine) {
    const size_t linesBefore = engine.GetLog().Recent().size();
    Image* image = Box("icon", {0, 0, 10, 10})->AddComponent<Image>();
    image->SetPicture("icon_nothing");
    EXPECT_FALSE(image->picture);
    EXPECT_EQ(image->PictureName(), "");
    // "Fireworks/../bc_square_v" would reach an existing file if it were simply joined to the
    // root, so the name itself has to be refused.
    for (const char* name : {"../bc_square_v", "/etc/passwd", "Fireworks/../bc_square_v", "a\\b", "", "Fireworks/"})
        EXPECT_FALSE(Ui().GetResources().GetPicture(name)) << name;
    // Laying out and drawing an image without a picture must not log either.
    Frame();
    EXPECT_EQ(engine.GetLog().Recent().size(), linesBefore);

    // A file that is there but broken is reported: it is not a missing name.
    EXPECT_FALSE(Ui().GetResources().GetPicture("broken"));
    EXPECT_TRUE(engine.GetLog().Contains("broken.png"));
}

TEST_F(ResourcesTest, FontsByNameAndTheConfiguredUiFont) {
    EXPECT_FALSE(Ui().GetResources().GetFont("no_such_font"));
    FontPtr system = Ui().GetResources().DefaultFont();
    ASSERT_TRUE(system);
    // A font file in the resources is found by name; the configured path becomes the UI font.
    fs::copy_file(system->Path(), root / "textFont.ttc");
    FontPtr byName = Ui().GetResources().GetFont("textFont");
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->FaceIndex(), 0);
    // The face index goes along with the path because one collection file can hold several
    // families.
    Ui().Configure({.resourceRoot = root.string(), .fontPath = system->Path(), .fontFace = system->FaceIndex()});
    FontPtr configured = Ui().GetResources().DefaultFont();
    ASSERT_TRUE(configured);
    EXPECT_EQ(configured->FamilyName(), system->FamilyName());
    // A configured path that does not open is logged, and the system font is used instead.
    Ui().Configure({.fontPath = (root / "missing.ttf").string()});
    // The font is requested before the log is read, so the check holds even if the path is first
    // opened on use.
    EXPECT_TRUE(Ui().GetResources().DefaultFont());
    EXPECT_TRUE(engine.GetLog().Contains("missing.ttf"));
}

// Decoding reports failure through its result and needs no engine.
TEST(DecodePicture, RefusesWhatIsNotAPicture) {
    const std::vector<std::uint8_t> junk = {1, 2, 3, 4, 5};
    EXPECT_FALSE(DecodePicture(junk, "junk").Ok());
    EXPECT_FALSE(DecodePicture({}, "empty").Ok());
}

}  // namespace
}  // namespace engine::ui::test
