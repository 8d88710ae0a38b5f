// Pictures and fonts by name from a resource folder on disk.

#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "UiTestSupport.h"
#include "support/TestSupport.h"

namespace engine::ui::test {
namespace {

namespace fs = std::filesystem;

class ResourcesTest : public UiTest {
protected:
    void SetUp() override {
        WritePng("bc_square_v", 4, 3, {255, 0, 0, 128});
        fs::create_directories(root / "Fireworks");
        WritePng("Fireworks/fireworks_btn", 2, 5, {0, 0, 255, 255});
        std::ofstream(root / "broken.png") << "not a picture";
        Ui().Configure({.resourceRoot = root.string()});
    }

    void WritePng(const std::string& name, int w, int h, std::array<std::uint8_t, 4> pixel) {
        std::vector<std::uint8_t> rgba;
        for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), pixel.begin(), pixel.end());
        const std::string path = (root / (name + ".png")).string();
        ASSERT_NE(stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4), 0);
    }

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
    EXPECT_EQ(std::vector<std::uint8_t>(square->rgba.begin(), square->rgba.begin() + 4),
              (std::vector<std::uint8_t>{255, 0, 0, 128}));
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

TEST_F(ResourcesTest, MissingNameGivesAnImageWithoutPictureAndNoLogLine) {
    const size_t linesBefore = engine.GetLog().Recent().size();
    Image* image = Box("icon", {0, 0, 10, 10})->AddComponent<Image>();
    image->SetPicture("icon_nothing");
    EXPECT_FALSE(image->picture);
    EXPECT_EQ(image->PictureName(), "");
    for (const char* name : {"../bc_square_v", "/etc/passwd", "Fireworks/../bc_square_v", "a\\b", "", "Fireworks/"})
        EXPECT_FALSE(Ui().GetResources().GetPicture(name)) << name;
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
    Ui().Configure({.resourceRoot = root.string(), .fontPath = system->Path(), .fontFace = system->FaceIndex()});
    FontPtr configured = Ui().GetResources().DefaultFont();
    ASSERT_TRUE(configured);
    EXPECT_EQ(configured->FamilyName(), system->FamilyName());
    // A configured path that does not open is logged, and the system font is used instead.
    Ui().Configure({.fontPath = (root / "missing.ttf").string()});
    EXPECT_TRUE(Ui().GetResources().DefaultFont());
    EXPECT_TRUE(engine.GetLog().Contains("missing.ttf"));
}

TEST(DecodePicture, RefusesWhatIsNotAPicture) {
    const std::vector<std::uint8_t> junk = {1, 2, 3, 4, 5};
    EXPECT_FALSE(DecodePicture(junk, "junk").Ok());
    EXPECT_FALSE(DecodePicture({}, "empty").Ok());
}

}  // namespace
}  // namespace engine::ui::test
