#pragma once
// Plays a list of pictures on one UI image at a fixed rate: the loading spinner, the 3-2-1
// countdown, the settlement animation.

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"

namespace orvex {

class UGUISpriteAnimation : public engine::Component {
public:
    engine::Handle<engine::ui::Image> ImageSource;
    int mCurFrame = 0;
    float mDelta = 0;
    float FPS = 5;
    std::vector<engine::ui::PicturePtr> SpriteFrames;
    bool IsPlaying = false;
    bool Foward = true;
    bool AutoPlay = false;
    bool Loop = false;
    std::function<void()> finshCallBack;

    int FrameCount() const { return static_cast<int>(SpriteFrames.size()); }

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

private:
    void SetSprite(int index);
};

}  // namespace orvex
