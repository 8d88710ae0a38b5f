// The UI dump and the element look-ups of the headless player.

#include <nlohmann/json.hpp>

#include "UiTestSupport.h"

namespace engine::ui::test {
namespace {

using nlohmann::ordered_json;

// A small screen: a toast, a hidden loading screen, a masked strip with one entry inside and one
// outside the mask, and a transparent tap catcher.
void BuildScreen(Engine& engine) {
    Object* canvas = CreateCanvas(engine, "Canvas");
    Object* toast = CreateElement(engine, "toast", canvas);
    // Without other anchors set the toast sits in the middle of the 375 x 812 canvas, which puts
    // its corner at ((375 - 144) / 2, (812 - 44) / 2) = (115.5, 384).
    EnsureRect(*toast).SetSizeDelta({144, 44});
    toast->AddComponent<Image>()->color = {0, 110 / 255.0f, 224 / 255.0f, 1};
    Object* label = CreateElement(engine, "label", toast);
    auto* text = label->AddComponent<Text>();
    text->text = "暂无数据";
    text->color = COLOR_WHITE;
    text->alignment = Alignment::MiddleCenter;
    text->fontStyle = FontStyle::Bold;

    Object* load = CreateElement(engine, "loadScreen", canvas);
    // Anchors from corner to corner with no extra size stretch the element over the whole canvas.
    EnsureRect(*load).Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0, 0}, {0, 0});
    load->AddComponent<Image>();
    load->SetActive(false);

    Object* strip = CreateElement(engine, "strip", canvas);
    EnsureRect(*strip).Set({0, 0}, {0, 0}, {0, 0}, {10, 10, 0}, {100, 30});
    strip->AddComponent<RectMask2D>();
    // The strip is 100 wide and its entries 50: the first covers 0 to 50, inside the mask, and the
    // second 150 to 200, wholly beyond it.
    for (float x : {0.0f, 150.0f}) {
        Object* entry = CreateElement(engine, x == 0 ? "inside" : "outside", strip);
        EnsureRect(*entry).Set({0, 0}, {0, 0}, {0, 0}, {x, 0, 0}, {50, 30});
        entry->AddComponent<Image>();
        entry->AddComponent<Button>();
        entry->layer = UI_LAYER;
    }
    Object* catcher = CreateElement(engine, "PopBg", canvas);
    EnsureRect(*catcher).Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0, 0}, {0, 0});
    // Zero alpha makes the image invisible while the element stays active, a different case from
    // the loading screen, which is switched off.
    catcher->AddComponent<Image>()->color = {1, 1, 1, 0};

    Object* coins = CreateElement(engine, "coins", canvas);
    EnsureRect(*coins).SetSizeDelta({30, 20});
    auto* fitted = coins->AddComponent<Text>();
    // Nine digits do not fit a 30 wide box at size 14, so best fit has to choose a smaller size.
    fitted->text = "123456789";
    fitted->resizeTextForBestFit = true;

    // A map that a camera draws into.
    Object* map = CreateElement(engine, "miniMap", canvas);
    EnsureRect(*map).SetSizeDelta({100, 100});
    map->AddComponent<RawImage>()->renderTexture = render::MakeRenderTexture("MiniMapTexture", 256, 128);
}

// Returns a pointer into the given dump, so it is valid no longer than that dump. The first match
// wins, and an unknown name gives null, which the callers dereference unchecked, so they must ask
// for names BuildScreen or the test has made.
const ordered_json* ElementNamed(const ordered_json& dump, const std::string& name) {
    for (const auto& e : dump["elements"])
        if (e["name"] == name) return &e;
    return nullptr;
}

TEST(UiDump, ListsEveryElementInDrawingOrderWithItsState) {
    Engine engine(PhoneSettings());
    BuildScreen(engine);
    engine.Frame(1.0 / 60.0);
    const ordered_json dump = DumpUi(engine);

    // Compares text, so the order of the keys counts as well as their values; ordered_json keeps
    // them as they were written.
    EXPECT_EQ(dump["canvas"].dump(), R"({"width":375.0,"height":812.0,"scale":2.0,"screenWidth":750,"screenHeight":1624})");
    std::vector<std::string> paths;
    for (const auto& e : dump["elements"]) paths.push_back(e["path"]);
    // Parents come before their children and siblings in order of creation. Hidden and masked
    // elements are listed too, with their state told by other fields.
    EXPECT_EQ(paths,
              (std::vector<std::string>{"Canvas", "Canvas/toast", "Canvas/toast/label", "Canvas/loadScreen", "Canvas/strip",
                                        "Canvas/strip/inside", "Canvas/strip/outside", "Canvas/PopBg", "Canvas/coins", "Canvas/miniMap"}));

    const ordered_json& toast = *ElementNamed(dump, "toast");
    // The rect is in canvas units and the screenRect in pixels, here twice as large: 115.5 becomes
    // 231 and 144 becomes 288. The colour's 110 and 224 out of 255 appear as 6E and E0.
    EXPECT_EQ(toast.dump(), R"({"path":"Canvas/toast","name":"toast","parent":"Canvas","activeSelf":true,"visible":true,)"
                            R"("rect":{"x":115.5,"y":384.0,"w":144.0,"h":44.0},)"
                            R"("screenRect":{"x":231.0,"y":768.0,"w":288.0,"h":88.0},"clippedBy":[],)"
                            R"("image":{"picture":null,"color":"#006EE0FF"},"button":false,"layer":0})");
    const ordered_json& label = *ElementNamed(dump, "label");
    EXPECT_EQ(label["text"].dump(), R"({"value":"暂无数据","size":14,"bold":true,"align":"MiddleCenter","color":"#FFFFFFFF","cut":false})");
    // A text too large for its box even at its smallest size says so; a label a little too large
    // is set smaller and gives the size it was given.
    Text* text = FindElement(engine, "label")->GetComponent<Text>();
    const auto repeated = [](int times) {
        std::string s;
        for (int i = 0; i < times; ++i) s += "暂无数据";
        return s;
    };
    text->text = repeated(30);  // 120 ideographs in 100 x 100
    // Copies the element, because the dump is a temporary that ends with this statement; a
    // reference to it would dangle.
    const ordered_json cut = *ElementNamed(DumpUi(engine), "label");
    EXPECT_TRUE(cut["text"]["cut"]);
    text->text = repeated(12);  // 48: seven lines at 14, six fit at 12
    const ordered_json shrunk = *ElementNamed(DumpUi(engine), "label");
    EXPECT_FALSE(shrunk["text"]["cut"]);
    // fontSize is the size that was asked for and size the one used. The label's first dump, set
    // at its full 14, has no fontSize at all.
    EXPECT_EQ(shrunk["text"]["fontSize"], 14);
    EXPECT_LT(shrunk["text"]["size"].get<int>(), 14);

    EXPECT_FALSE((*ElementNamed(dump, "loadScreen"))["visible"]);
    EXPECT_FALSE((*ElementNamed(dump, "loadScreen"))["activeSelf"]);
    EXPECT_TRUE((*ElementNamed(dump, "inside"))["visible"]);
    EXPECT_FALSE((*ElementNamed(dump, "outside"))["visible"]) << "wholly outside its mask";
    EXPECT_TRUE((*ElementNamed(dump, "outside"))["button"]);
    EXPECT_EQ((*ElementNamed(dump, "outside"))["layer"], UI_LAYER);
    // Visible takes in more than the active flag: PopBg is active but has nothing to show.
    EXPECT_FALSE((*ElementNamed(dump, "PopBg"))["visible"]) << "fully transparent";
    EXPECT_EQ((*ElementNamed(dump, "Canvas"))["parent"], nullptr);

    EXPECT_EQ((*ElementNamed(dump, "miniMap"))["rawImage"].dump(),
              R"({"picture":null,"color":"#FFFFFFFF","renderTexture":{"name":"MiniMapTexture","width":256,"height":128}})");

    const ordered_json& coins = (*ElementNamed(dump, "coins"))["text"];
    EXPECT_LT(coins["size"].get<int>(), 14);
    EXPECT_EQ(coins["fontSize"], 14);
}

TEST(UiDump, SaysWhichMasksClipAnElementAndHow) {
    Engine engine(PhoneSettings());
    BuildScreen(engine);
    Object* canvas = FindElement(engine, "Canvas");
    // A round avatar inside a scrolling list: the list clips to its rectangle, the avatar's mask
    // to its picture's circle.
    Object* list = CreateElement(engine, "list", canvas);
    list->AddComponent<Image>();
    list->AddComponent<Mask>();
    Object* avatarMask = CreateElement(engine, "avatarMask", list);
    auto circle = std::make_shared<Picture>();
    circle->name = "bc_circle";
    circle->width = circle->height = 2;
    // Four pixels of four channels make 16 bytes, all 255, so the picture is opaque white. The
    // test depends on the mask having a picture, not on its shape.
    circle->rgba.assign(16, 255);
    avatarMask->AddComponent<Image>()->picture = circle;
    avatarMask->AddComponent<Mask>()->showMaskGraphic = false;
    Object* avatar = CreateElement(engine, "avatar", avatarMask);
    avatar->AddComponent<RawImage>();
    engine.Frame(1.0 / 60.0);
    const ordered_json dump = DumpUi(engine);

    // The masks are listed from the outermost inwards.
    EXPECT_EQ((*ElementNamed(dump, "avatar"))["clippedBy"].dump(),
              R"([{"path":"Canvas/list","kind":"rect","picture":null},)"
              R"({"path":"Canvas/list/avatarMask","kind":"picture","picture":"bc_circle"}])");
    EXPECT_EQ((*ElementNamed(dump, "avatarMask"))["clippedBy"].dump(), R"([{"path":"Canvas/list","kind":"rect","picture":null}])");
    EXPECT_EQ((*ElementNamed(dump, "inside"))["clippedBy"].dump(), R"([{"path":"Canvas/strip","kind":"rect","picture":null}])");
    // A mask clips what is below it, not itself, so the list has no entry of its own.
    EXPECT_EQ((*ElementNamed(dump, "list"))["clippedBy"].dump(), "[]");
    EXPECT_EQ(MaskKindOf(*avatarMask), MaskKind::Picture);
    // Without its picture the same mask clips to its rectangle; switched off, not at all.
    avatarMask->GetComponent<Image>()->picture = nullptr;
    EXPECT_EQ(MaskKindOf(*avatarMask), MaskKind::Rectangle);
    avatarMask->GetComponent<Mask>()->SetEnabled(false);
    // Disabling the component is enough; the element and its image stay in place.
    EXPECT_EQ(MaskKindOf(*avatarMask), MaskKind::None);
}

// Builds the scene in a new engine for each run, so anything that leaks into the dump from
// addresses, hash order or time can show up as a difference.
TEST(UiDump, IsByteIdenticalAcrossRuns) {
    std::string first;
    for (int run = 0; run < 2; ++run) {
        Engine engine(PhoneSettings(1170, 2532));
        BuildScreen(engine);
        for (int i = 0; i < 3; ++i) engine.Frame(1.0 / 60.0);
        const std::string text = DumpUi(engine).dump(2);
        if (run == 0)
            first = text;
        else
            EXPECT_EQ(text, first);
    }
}

TEST(UiDump, FindsElementsByPathOrNameForClicks) {
    Engine engine(PhoneSettings());
    BuildScreen(engine);
    engine.Frame(1.0 / 60.0);
    EXPECT_EQ(FindElement(engine, "Canvas/strip/inside")->Name(), "inside");
    // A bare name and a full path must lead to the same object, not merely to one with the same
    // name.
    EXPECT_EQ(FindElement(engine, "inside"), FindElement(engine, "Canvas/strip/inside"));
    EXPECT_EQ(FindElement(engine, "loadScreen"), nullptr) << "hidden elements cannot be clicked";
    EXPECT_EQ(FindElement(engine, "nothing"), nullptr);
    const auto centre = ElementScreenCenter(engine, "inside");
    ASSERT_TRUE(centre);
    // The strip starts at (10, 10) and the entry is 50 x 30, so its centre is at (35, 25) in
    // canvas units, which the scale of 2 turns into (70, 50) pixels.
    EXPECT_EQ(*centre, Vec2(70, 50));
    // An unknown name gives an empty optional rather than a point that could be clicked by
    // mistake.
    EXPECT_FALSE(ElementScreenCenter(engine, "nothing"));
}

}  // namespace
}  // namespace engine::ui::test
