// The landmark parts of the world screen: the name bar that appears in a building's area, the
// introduction panel (title, text, first picture, narration) and the view-mode panel that starts
// the camera tours.

#include <string>

#include "engine/Engine.h"
#include "module/ModuleInstance.h"
#include "module/content/ImageLoader.h"
#include "module/content/OnlineAudioPlayer.h"
#include "module/world/MapCameraController.h"
#include "module/world/WWScreenPanels.h"
#include "module/world/WWScreenParts.h"

namespace orvex {

namespace ui = engine::ui;
using engine::Handle;
using engine::Object;
using engine::Vec2;
using engine::Vec3;
using namespace wwparts;

namespace {

constexpr const char* HIGHLIGHT_COLOUR = "#04D3EEFF";
constexpr const char* NO_BREAK_SPACE = "\u00A0";

// The introduction text: every space becomes a no-break space (so lines break only between the
// characters of the Chinese text, never at a space), with an indent of eight of them.
std::string IntroductionText(const std::string& desc) {
    // For "a b" the result is eight no-break spaces, then a, one more no-break space, and b.
    std::string out;
    for (int i = 0; i < 8; ++i) out += NO_BREAK_SPACE;
    // Going byte by byte is enough for UTF-8 text: the bytes of a multi-byte character are all
    // 0x80 or above, so none of them can equal a space.
    for (char c : desc) {
        if (c == ' ')
            out += NO_BREAK_SPACE;
        else
            out += c;
    }
    return out;
}

void SetTextColour(const Handle<Object>& element, const engine::Vec4& colour) {
    if (ui::Text* text = TextOf(element)) text->color = colour;
}

// The icon of a view-mode button, and its look.
void SetModeLook(const Handle<Object>& button, const char* icon, const engine::Vec4& colour) {
    // The icon is looked up by name: button "Ani1" has the child "Ani1Icon", as InitialAniButton
    // names it. Renaming one without the other leaves the icon unchanged, while the text still
    // takes the new colour.
    Object* b = button.Get();
    if (!b) return;
    if (Object* i = b->Find(b->Name() + "Icon")) SetPicture(i->GetHandle(), icon);
    SetTextColour(button, colour);
}

}  // namespace

// Returns null when no park is current, when it has no landmark list, or when no key matches. With
// duplicate keys, lastMatch chooses between the first and the last entry: the name bar and the
// introduction take the first, the map markers the last. The result points into the current park's
// list, so it must not be kept after that list changes.
const Landmark* FindLandmark(const engine::Component& host, const std::string& landmarkKey, bool lastMatch) {
    const std::optional<WorldSceneBean>& scene = Mod(host).wwconst.nowWorldBean;
    if (!scene || !scene->landmarkList) return nullptr;
    const Landmark* found = nullptr;
    for (const Landmark& landmark : *scene->landmarkList) {
        if (landmark.landmarkKey != landmarkKey) continue;
        found = &landmark;
        if (!lastMatch) break;
    }
    return found;
}

void ShowScreenToast(const WWPanel& panel, const std::string& text) {
    if (Object* canvas = panel.m_canvas.Get()) orvex::ShowToast(panel.Host(), *canvas, panel.textFont, text);
}

// ---- Building -----------------------------------------------------------------------------------

void WWLandmarkPanel::InitialName(Object& canvas) {
    engine::Engine& engine = GetEngine();
    Object* bar = Element(engine, "BuildingName", canvas, BOTTOM_CENTRE, {0, 21, 0}, {196, 40});
    AddPicture(*bar, "WorldWindow/ww_bg_name");
    BuildingName = bar->GetHandle();
    Object* name = Element(engine, "BuildingNameText", *bar, CENTRE, {0, 0, 0}, {110, 40});
    AddText(*name, "", {.font = textFont, .size = 12, .alignment = ui::Alignment::MiddleCenter});
    // The name is a button too, because ShowBuildingName binds the introduction click to it as
    // well as to introBtn.
    name->AddComponent<ui::Button>();
    BuildingNameText = name->GetHandle();

    // Builds one end of the bar: a fully transparent 40 by 40 button with an 18 by 18 icon in its
    // middle. The transparent image gives the button an area to hit that is larger than the icon,
    // and the icon is no raycast target, so a tap on it reaches the button.
    auto iconButton = [&](const std::string& name, Vec2 end, const std::string& icon, Handle<Object>& button, Handle<Object>& image) {
        Object* b = Element(engine, name, *bar, end, {0, 0, 0}, {40, 40});
        b->AddComponent<ui::Image>()->color = {0, 0, 0, 0};
        b->AddComponent<ui::Button>();
        Object* i = Element(engine, name + "Image", *b, CENTRE, {0, 0, 0}, {18, 18});
        AddPicture(*i, icon)->raycastTarget = false;
        button = b->GetHandle();
        image = i->GetHandle();
    };
    iconButton("introBtn", MIDDLE_LEFT, "WorldWindow/ww_intro_off", introBtn, introBtnImage);
    iconButton("modeBtn", MIDDLE_RIGHT, "WorldWindow/ww_mode_off", modeBtn, modeBtnImage);
    bar->SetActive(false);
}

void WWLandmarkPanel::InitialIntroduce(Object& canvas) {
    engine::Engine& engine = GetEngine();
    Object* panel = Element(engine, "Introduce", canvas, BOTTOM_RIGHT, {-24, 21, 0}, {232, 278});
    AddPicture(*panel, "WorldWindow/quest_bg");
    Introduce = panel->GetHandle();
    Object* title = MakeElement(engine, "IntroTitle", panel);
    AddText(*title, "", {.font = textFont, .size = 14, .alignment = ui::Alignment::MiddleCenter});
    ObjLayout(*title, {0, 1}, {1, 1}, TOP_CENTRE, {0, -14, 0}, {0, 20});
    IntroTitle = title->GetHandle();
    Object* detail = Element(engine, "IntroDetail", *panel, TOP_CENTRE, {0, -45, 0}, {190, 210});
    AddText(*detail, "", {.font = textFont, .size = 10, .alignment = ui::Alignment::UpperLeft});
    IntroDetail = detail->GetHandle();
    Object* picture = Element(engine, "IntroImage", *panel, BOTTOM_CENTRE, {0, 21, 0}, {190, 100});
    // The picture callback in ShowIntro writes its texture to this component, so the element has
    // to keep it.
    picture->AddComponent<ui::RawImage>();
    IntroImage = picture->GetHandle();
    panel->SetActive(false);
}

// This panel has the same corner and offset as the introduction panel, which is why the name bar's
// clicks close one before they open the other.
void WWLandmarkPanel::InitialAniButton(Object& canvas) {
    engine::Engine& engine = GetEngine();
    Object* panel = Element(engine, "AniButtons", canvas, BOTTOM_RIGHT, {-24, 21, 0}, {128, 152});
    AddPicture(*panel, "WorldWindow/ww_ani_bg");
    AniButtons = panel->GetHandle();
    struct Mode {
        const char* name;
        const char* text;
        const char* icon;
        float top;
        Vec2 iconSize;
        Handle<Object>* field;
    };
    // The tops are 42 apart, so with a button height of 24 there is a gap of 18 between buttons,
    // and the last one ends at 105 + 24 = 129 within the panel's 152. Each row also points to the
    // member handle that the loop fills, which ShowAniButton later binds.
    const Mode modes[] = {{"Ani1", "定点观看", "WorldWindow/ww_dingdian_off", 21, {27, 24}, &Ani1},
                          {"Ani2", "旋转游览", "WorldWindow/ww_xuanzhuan_off", 63, {27, 24}, &Ani2},
                          {"Ani3", "自由模式", "WorldWindow/ww_ziyou_off", 105, {26, 26}, &Ani3}};
    for (const Mode& mode : modes) {
        Object* button = Element(engine, mode.name, *panel, TOP_CENTRE, {0, -mode.top, 0}, {100, 24});
        AddText(*button, mode.text, {.font = textFont, .size = 16, .alignment = ui::Alignment::MiddleRight});
        button->AddComponent<ui::Button>();
        Object* icon = Element(engine, std::string(mode.name) + "Icon", *button, MIDDLE_LEFT, {0, 0, 0}, mode.iconSize);
        AddPicture(*icon, mode.icon)->raycastTarget = false;
        *mode.field = button->GetHandle();
    }
    panel->SetActive(false);
}

// ---- Name bar -----------------------------------------------------------------------------------

void WWLandmarkPanel::ShowBuildingName(Object& target) {
    // Records that the explorer is in a building's area apart from whether the bar is visible: the
    // open big map hides the bar, and PlaceMarkers uses this flag to bring it back.
    isTrigger = true;
    if (Object* bar = BuildingName.Get()) bar->SetActive(true);
    std::string name = target.Name();
    // The object's name serves as the landmark key. It also stays as the text shown when there is
    // no such landmark or the landmark has no name.
    if (const Landmark* landmark = FindLandmark(host, target.Name(), false)) name = landmark->name.value_or(name);
    if (ui::Text* text = TextOf(BuildingNameText)) text->text = name;

    // The clicks keep a handle instead of a reference, since the building may be destroyed before
    // the user taps. In that case a tap can still close a panel but opens none.
    const Handle<Object> building = target.GetHandle();
    // Works as a switch: the first tap opens the introduction and the next one closes it. During a
    // camera tour it does nothing. The mode click below mirrors it for the other panel.
    auto intro = [building](WWLandmarkPanel& s) {
        if (s.isAni) return;
        s.CloseAniButton();
        if (s.isIntro)
            s.CloseIntro();
        else if (Object* b = building.Get())
            s.ShowIntro(*b);
    };
    auto mode = [building](WWLandmarkPanel& s) {
        if (s.isAni) return;
        s.CloseIntro();
        if (s.isMode)
            s.CloseAniButton();
        else if (Object* b = building.Get())
            s.ShowAniButton(*b);
    };
    // Each call captures a different building, so the new click replaces the old one; otherwise a
    // tap could still act on the building visited before.
    if (Object* o = BuildingNameText.Get()) OnClick(*this, *o, intro, Binding::Replace);
    if (Object* o = introBtn.Get()) OnClick(*this, *o, intro, Binding::Replace);
    if (Object* o = modeBtn.Get()) OnClick(*this, *o, mode, Binding::Replace);
}

void WWLandmarkPanel::CloseBuildingName() {
    // Cleared before the early return, because the bar is already hidden while the big map is
    // open. If the explorer leaves the area then, a flag left set would bring the bar back when
    // the map shuts.
    isTrigger = false;
    Object* bar = BuildingName.Get();
    if (!bar || !bar->ActiveSelf()) return;
    bar->SetActive(false);
    Unbind(BuildingNameText);
    Unbind(introBtn);
    Unbind(modeBtn);
}

// ---- Introduction -------------------------------------------------------------------------------

void WWLandmarkPanel::ShowIntro(Object& target) {
    Object* panel = Introduce.Get();
    // An introduction that is already open is left alone, so a repeated call does not start the
    // narration or load the picture again.
    if (!panel || panel->ActiveSelf()) return;
    isIntro = true;
    SetPicture(introBtnImage, "WorldWindow/ww_intro_on");
    panel->SetActive(true);
    // Shown when the park has no landmark for this building. If there is one, its own name
    // replaces this, and a landmark without a name leaves the title empty, unlike the name bar.
    if (ui::Text* title = TextOf(IntroTitle)) title->text = target.Name();
    const Landmark* landmark = FindLandmark(host, target.Name(), false);
    if (!landmark) return;
    if (ui::Text* title = TextOf(IntroTitle)) title->text = landmark->name.value_or("");
    if (!landmark->config) return;
    const LandmarkConfig& config = *landmark->config;
    if (ui::Text* detail = TextOf(IntroDetail)) detail->text = IntroductionText(config.desc.value_or(""));
    if (config.descAudioList && !config.descAudioList->empty())
        if (OnlineAudioPlayer* player = onlineAudioPlayer.Get()) player->PlayWebAudioList(*config.descAudioList);
    // The callback holds a handle to the picture element instead of this panel, so a picture that
    // arrives after the element is gone is dropped.
    if (config.descImageList && !config.descImageList->empty())
        ImageLoader::LoadImageThen(GetEngine(), config.descImageList->front().url, [picture = IntroImage](const ui::PicturePtr& texture) {
            if (Object* p = picture.Get()) p->GetComponent<ui::RawImage>()->texture = texture;
        });
}

void WWLandmarkPanel::CloseIntro() {
    Object* panel = Introduce.Get();
    // isIntro changes together with the panel's active state, so closing a panel that is already
    // shut changes neither.
    if (!panel || !panel->ActiveSelf()) return;
    // The narration plays on to its end.
    isIntro = false;
    SetPicture(introBtnImage, "WorldWindow/ww_intro_off");
    panel->SetActive(false);
}

// ---- View modes ---------------------------------------------------------------------------------

void WWLandmarkPanel::ShowAniButton(Object& target) {
    Object* panel = AniButtons.Get();
    if (!panel || panel->ActiveSelf()) return;
    isMode = true;
    SetPicture(modeBtnImage, "WorldWindow/ww_mode_on");
    panel->SetActive(true);
    const Handle<Object> building = target.GetHandle();
    const engine::Vec4 highlight = ColorUtil::HexToColor(HIGHLIGHT_COLOUR, GetEngine().GetLog());
    // The three clicks look up the camera and the building when tapped, not when bound, and do
    // nothing if either is gone or a tour is running. The first two highlight their button after
    // starting the camera; the highlight stays until ResetAniButton.
    if (Object* o = Ani1.Get())
        OnClick(
            *this, *o,
            [building, highlight](WWLandmarkPanel& s) {
                MapCameraController* camera = s.m_MapCameraController.Get();
                Object* b = building.Get();
                if (s.isAni || !camera || !b) return;
                camera->WhenQuestOver(*b);
                SetModeLook(s.Ani1, "WorldWindow/ww_dingdian_on", highlight);
            },
            Binding::Replace);
    if (Object* o = Ani2.Get())
        OnClick(
            *this, *o,
            [building, highlight](WWLandmarkPanel& s) {
                MapCameraController* camera = s.m_MapCameraController.Get();
                Object* b = building.Get();
                if (s.isAni || !camera || !b) return;
                camera->GoAround(*b);
                SetModeLook(s.Ani2, "WorldWindow/ww_xuanzhuan_on", highlight);
            },
            Binding::Replace);
    if (Object* o = Ani3.Get())
        OnClick(
            *this, *o,
            [building](WWLandmarkPanel& s) {
                MapCameraController* camera = s.m_MapCameraController.Get();
                Object* b = building.Get();
                if (s.isAni || !camera || !b) return;
                camera->SetFree(*b);
            },
            Binding::Replace);
}

void WWLandmarkPanel::CloseAniButton() {
    Object* panel = AniButtons.Get();
    if (!panel || !panel->ActiveSelf()) return;
    isMode = false;
    SetPicture(modeBtnImage, "WorldWindow/ww_mode_off");
    panel->SetActive(false);
    // The clicks captured the building the panel was opened for; ShowAniButton binds new ones at
    // the next opening.
    Unbind(Ani1);
    Unbind(Ani2);
    Unbind(Ani3);
}

// The third button is left out because its click never changes its look.
void WWLandmarkPanel::ResetAniButton() {
    SetModeLook(Ani1, "WorldWindow/ww_dingdian_off", ui::COLOR_WHITE);
    SetModeLook(Ani2, "WorldWindow/ww_xuanzhuan_off", ui::COLOR_WHITE);
}

}  // namespace orvex
