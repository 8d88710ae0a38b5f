#pragma once
// Plays a list of pictures on one UI image at a fixed rate: the loading spinner, the 3-2-1
// countdown, the settlement animation.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"

namespace orvex {

// Frames of an animation kept as their picture files, decoded one at a time when shown: a
// 53-frame countdown holds 2 MB of files and one decoded frame instead of 41 MB of pictures.
// Shared by the animations that play them (immutable once read).
struct EncodedFrame {
    std::string name;
    std::vector<std::uint8_t> file;
};
using EncodedFrames = std::shared_ptr<const std::vector<EncodedFrame>>;
// Reads the named pictures' files once (a missing one is an empty frame, shown as no picture).
EncodedFrames ReadEncodedFrames(engine::ui::Resources& resources, const std::vector<std::string>& names);

class UGUISpriteAnimation : public engine::Component {
public:
    engine::Handle<engine::ui::Image> ImageSource;
    int mCurFrame = 0;
    float mDelta = 0;
    float FPS = 5;
    // The frames, either decoded pictures or files decoded when shown (used when set).
    std::vector<engine::ui::PicturePtr> SpriteFrames;
    EncodedFrames EncodedSpriteFrames;
    bool IsPlaying = false;
    bool Foward = true;
    bool AutoPlay = false;
    bool Loop = false;
    std::function<void()> finshCallBack;

    int FrameCount() const { return static_cast<int>(EncodedSpriteFrames ? EncodedSpriteFrames->size() : SpriteFrames.size()); }

    void Play();
    void PlayReverse();
    void Pause();
    void Resume();
    void Stop();
    void Rewind();
    void SetFinishCallBack(std::function<void()> callBack) { finshCallBack = std::move(callBack); }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    // A hidden animation lets go of its decoded frame (the loading overlay stays built under the
    // game); its image shows that frame again when shown.
    void OnActiveInHierarchyChanged() override;

private:
    void SetSprite(int index);
    // The encoded frame on the image, so that a frame shown again is not decoded again.
    int decodedFrame = -1;
};

}  // namespace orvex
