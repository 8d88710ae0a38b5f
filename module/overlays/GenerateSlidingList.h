#pragma once
// The option strip: one entry per option of the chosen kind (cover picture, name, and a frame on the
// applied one), in list order whatever order their pictures arrive in. A tap applies or removes the
// option on the scene controller, whichever it is (see ModelOptionTarget).

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"
#include "module/records/ShowcaseRecords.h"

namespace orvex {

class ModelOptionTarget;
class OnlineAudioPlayer;
struct Consts;

// The option list of a kind ("camera", "tray", "action", "wish") in the current model description,
// or null when the kind is unknown, or the model has no description or no such list.
const std::vector<ConfigBean>* OptionList(const Consts& consts, const std::string& type);
// The key of the applied option of a kind (nowAngle, nowTray, nowAction, nowWish), or null for an
// unknown kind.
const std::string* AppliedKey(const Consts& consts, const std::string& type);

class GenerateSlidingList : public engine::Component {
public:
    engine::Handle<engine::ui::RectTransform> contentTransform;
    engine::Handle<engine::ui::VerticalLayoutGroup> layoutGroup;
    std::string type;
    std::vector<ConfigBean> list;
    engine::ui::FontPtr textFont;

    void loadAsset(const std::string& type);
    void getContentTransform(engine::ui::RectTransform* transform);
    void getLayoutGroup(engine::ui::VerticalLayoutGroup* lg);
    void ShowItems();
    void AddItem(const ConfigBean& bean);
    void Init(engine::Object& item, const ConfigBean& data, const engine::ui::PicturePtr& m_sprite);
    void OnItemClick(const ConfigBean& bean);
    void ChangeSelect(const ConfigBean& bean, const std::string& consts);

    // An entry and its frame, as laid out in the strip.
    static constexpr engine::Vec2 ENTRY_SIZE{108.0f, 70.0f};
    static constexpr engine::Vec2 FRAME_SIZE{110.0f, 72.0f};

protected:
    void Awake() override;

private:
    // The scene controller the options are applied to.
    engine::Handle<ModelOptionTarget> arPlacement;
    engine::Handle<OnlineAudioPlayer> onlineAudioPlayer;
};

}  // namespace orvex
