/*
 * Fills a vertical strip with the options of one kind and keeps the frame on the applied one in
 * step with taps. ShowItems copies the kind's list out of the current model description, AddItem
 * reserves an entry per option and waits for its cover, and Init turns the entry into a button
 * once the picture is there. A tap goes through OnItemClick, which first redraws the frames and
 * then hands the option to the scene controller. The applied keys are read from the module's
 * Consts and not changed here. The content rectangle has to be handed over before ShowItems runs.
 */
#include "module/overlays/GenerateSlidingList.h"

#include "engine/Engine.h"
#include "module/ModuleInstance.h"
#include "module/content/ImageLoader.h"
#include "module/content/OnlineAudioPlayer.h"
#include "module/host/UiHelpers.h"
#include "module/overlays/ModelOptionTarget.h"

namespace orvex {

using namespace engine;

// The result points into the model description itself, so it holds only while that list stays as
// it is; ShowItems copies it at once. A list that is present but empty gives a non-null pointer to
// an empty vector.
const std::vector<ConfigBean>* OptionList(const Consts& consts, const std::string& type) {
    if (!consts.modelDetailBean || !consts.modelDetailBean->config) return nullptr;
    const ModelConfigBean& config = *consts.modelDetailBean->config;
    const NullableList<ConfigBean>* chosen = nullptr;
    if (type == consts.POP_TYPE_CAMERA)
        chosen = &config.cameraList;
    else if (type == consts.POP_TYPE_TRAY)
        chosen = &config.trayv2List;
    else if (type == consts.POP_TYPE_ACTION)
        chosen = &config.actionList;
    else if (type == consts.POP_TYPE_WISH)
        chosen = &config.wishList;
    if (!chosen || !chosen->has_value()) return nullptr;
    return &**chosen;
}

// ShowItems takes a non-null result as its test for a known kind, so a kind added here needs its
// branch in OptionList too, or its strip stays empty.
const std::string* AppliedKey(const Consts& consts, const std::string& type) {
    if (type == consts.POP_TYPE_CAMERA) return &consts.nowAngle;
    if (type == consts.POP_TYPE_TRAY) return &consts.nowTray;
    if (type == consts.POP_TYPE_ACTION) return &consts.nowAction;
    if (type == consts.POP_TYPE_WISH) return &consts.nowWish;
    return nullptr;
}

void GenerateSlidingList::Awake() {
    Engine& engine = GetEngine();
    engine.FindInto(arPlacement, true);
    engine.FindInto(onlineAudioPlayer, true);
}

void GenerateSlidingList::loadAsset(const std::string& kind) {
    type = kind;
    ShowItems();
}

// Stores the rectangle despite its name. Null clears it, after which AddItem logs an error and
// adds nothing.
void GenerateSlidingList::getContentTransform(ui::RectTransform* transform) {
    contentTransform = transform ? transform->HandleAs<ui::RectTransform>() : nullptr;
}

void GenerateSlidingList::getLayoutGroup(ui::VerticalLayoutGroup* lg) {
    layoutGroup = lg ? lg->HandleAs<ui::VerticalLayoutGroup>() : nullptr;
}

// Adds to whatever the content already holds and removes nothing; ShowOptionPopup hands over a
// newly built content before it gets here.
void GenerateSlidingList::ShowItems() {
    const Consts& consts = Mod(*this).consts;
    const bool knownKind = AppliedKey(consts, type) != nullptr;
    // An unknown kind leaves list as it was and shows that, while a known kind without options
    // empties it.
    if (knownKind) {
        const std::vector<ConfigBean>* options = OptionList(consts, type);
        list = options ? *options : std::vector<ConfigBean>();
    }
    // Entries are added by index from a copy: a picture that is already loaded calls back at once.
    const std::vector<ConfigBean> shown = list;
    for (const ConfigBean& bean : shown) AddItem(bean);
}

void GenerateSlidingList::AddItem(const ConfigBean& bean) {
    ui::RectTransform* content = contentTransform.Get();
    if (!content) {
        GetEngine().GetLog().Error("GenerateSlidingList: no content to put the entry into");
        return;
    }
    // The entry takes its place in the list at once, as a plain object: without a rectangle the
    // list layout leaves no room for it until its picture has arrived and made it an element.
    Object* item = GetEngine().CreateObject(bean.key.value_or(""), &content->Owner());
    Handle<Object> entry = item->GetHandle();
    // The picture may arrive after the strip or the entry is gone, so the callback holds handles
    // and gives up when either no longer resolves.
    Handle<GenerateSlidingList> self = HandleAs<GenerateSlidingList>();
    ImageLoader::LoadImageThen(GetEngine(), bean.cover, [self, entry, bean](const ui::PicturePtr& picture) {
        GenerateSlidingList* strip = self.Get();
        Object* target = entry.Get();
        if (!strip || !target) return;
        strip->Init(*target, bean, picture);
        ObjLayout(*target, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0, 0}, ENTRY_SIZE);
        target->SetLocalScale(Vec3(1.0f));
    });
}

// Can run after a tap on another entry, since covers arrive at their own pace. The frame therefore
// follows the key applied at this moment, not the one applied when the strip was filled.
void GenerateSlidingList::Init(Object& item, const ConfigBean& data, const ui::PicturePtr& m_sprite) {
    Engine& engine = GetEngine();
    auto* image = item.AddComponent<ui::Image>();
    image->picture = m_sprite;
    auto* button = item.AddComponent<ui::Button>();

    Object* title = MakeElement(engine, "title", &item);
    ObjLayout(*title, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0, 0}, ENTRY_SIZE);
    AddText(*title, data.name.value_or(""),
            {.font = textFont, .size = 14, .style = ui::FontStyle::Normal, .alignment = ui::Alignment::LowerCenter});

    Object* frame = MakeElement(engine, "option", &item);
    frame->AddComponent<ui::Image>()->SetPicture("option_selected");
    ObjLayout(*frame, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0, 0}, FRAME_SIZE);
    const std::string* applied = AppliedKey(Mod(*this).consts, type);
    frame->SetActive(applied && *applied == data.key.value_or(""));

    Handle<GenerateSlidingList> self = HandleAs<GenerateSlidingList>();
    button->onClick.AddListener([self, data] {
        if (GenerateSlidingList* strip = self.Get()) strip->OnItemClick(data);
    });
}

void GenerateSlidingList::OnItemClick(const ConfigBean& bean) {
    Consts& consts = Mod(*this).consts;
    const std::string key = bean.key.value_or("");
    // The frame is decided on the key applied before the controller changes it.
    if (type == consts.POP_TYPE_CAMERA) {
        ChangeSelect(bean, consts.nowAngle);
        if (ModelOptionTarget* controller = arPlacement.Get()) controller->ChangeVisualAngle(key);
    } else if (type == consts.POP_TYPE_TRAY) {
        ChangeSelect(bean, consts.nowTray);
        if (ModelOptionTarget* controller = arPlacement.Get()) controller->NewChangeTray(bean);
    } else if (type == consts.POP_TYPE_ACTION) {
        ChangeSelect(bean, consts.nowAction);
        if (ModelOptionTarget* controller = arPlacement.Get()) controller->NewChangeAction(bean);
    } else if (type == consts.POP_TYPE_WISH) {
        ChangeSelect(bean, consts.nowWish);
        if (ModelOptionTarget* controller = arPlacement.Get()) controller->NewChangeWish(bean);
    }
}

// Here consts is the applied key, not the Consts record. With "a" applied, a tap on "b" makes
// applying true and frames b alone; a tap on "a" makes it false and clears the frames.
void GenerateSlidingList::ChangeSelect(const ConfigBean& bean, const std::string& consts) {
    if (OnlineAudioPlayer* player = onlineAudioPlayer.Get()) player->PlayLocalAudio("Sound/click", false);
    ui::RectTransform* content = contentTransform.Get();
    if (!content) return;
    const std::string name = bean.name.value_or("");
    const bool applying = consts != bean.key.value_or("");
    // Entries are matched by their label: two entries of the same name are framed together.
    for (const auto& child : content->Owner().Children()) {
        Object* title = child->Find("title");
        Object* frame = child->Find("option");
        ui::Text* label = title ? title->GetComponent<ui::Text>() : nullptr;
        // An entry still waiting for its picture has no title or frame yet; it is skipped and gets
        // its frame state from Init.
        if (!label || !frame) continue;
        frame->SetActive(label->text == name && applying);
    }
}

}  // namespace orvex
