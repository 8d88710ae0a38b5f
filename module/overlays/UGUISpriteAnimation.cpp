#include "module/overlays/UGUISpriteAnimation.h"

#include "engine/Engine.h"

namespace orvex {

void UGUISpriteAnimation::Awake() {
    if (auto* image = Owner().GetComponent<engine::ui::Image>()) ImageSource = image->HandleAs<engine::ui::Image>();
}

void UGUISpriteAnimation::Start() {
    IsPlaying = AutoPlay;
    if (AutoPlay) Foward = true;
}

EncodedFrames ReadEncodedFrames(engine::ui::Resources& resources, const std::vector<std::string>& names) {
    auto frames = std::make_shared<std::vector<EncodedFrame>>();
    frames->reserve(names.size());
    for (const std::string& name : names) frames->push_back({name, resources.ReadPictureFile(name)});
    return frames;
}

void UGUISpriteAnimation::SetSprite(int index) {
    engine::ui::Image* image = ImageSource.Get();
    if (!image || index < 0 || index >= FrameCount()) return;
    if (!EncodedSpriteFrames) {
        image->picture = SpriteFrames[static_cast<size_t>(index)];
        return;
    }
    if (index == decodedFrame) return;
    // Only the frame shown stays decoded: the one it replaces is released with the image's hold.
    const EncodedFrame& frame = (*EncodedSpriteFrames)[static_cast<size_t>(index)];
    image->picture = nullptr;
    if (!frame.file.empty()) {
        auto decoded = engine::ui::DecodePicture(frame.file, frame.name);
        if (decoded)
            image->picture = decoded.Value();
        else
            GetEngine().GetLog().Warning("Picture " + frame.name + ": " + decoded.ErrorMessage());
    }
    decodedFrame = index;
}

void UGUISpriteAnimation::OnActiveInHierarchyChanged() {
    engine::ui::Image* image = ImageSource.Get();
    if (!EncodedSpriteFrames || !image || Owner().ActiveInHierarchy() || decodedFrame < 0) return;
    // The frames are the app's pictures of their names: the image shows the frame again by name
    // when it is shown, and the next step decodes the next one.
    if (image->picture && image->picture->name == (*EncodedSpriteFrames)[static_cast<size_t>(decodedFrame)].name) image->LetGoOfPicture();
    decodedFrame = -1;
}

void UGUISpriteAnimation::Update() {
    if (!IsPlaying || FrameCount() == 0) return;
    mDelta += GetEngine().DeltaTime();
    // At 5 FPS the limit is 0.2 s, so several screen frames normally pass before a step.
    if (mDelta <= 1.0f / FPS) return;
    // At most one step per screen frame: the remainder is dropped.
    mDelta = 0;
    mCurFrame += Foward ? 1 : -1;
    if (mCurFrame >= FrameCount()) {
        if (Loop) {
            mCurFrame = 0;
            SetSprite(mCurFrame);
        } else {
            // The last frame stays on the image.
            IsPlaying = false;
            // IsPlaying is already false here, so the callback may call Rewind to start again
            // without being undone.
            if (finshCallBack) finshCallBack();
        }
        return;
    }
    if (mCurFrame < 0) {
        if (Loop) {
            mCurFrame = FrameCount() - 1;
            SetSprite(mCurFrame);
        } else {
            IsPlaying = false;
            if (finshCallBack) finshCallBack();
        }
        return;
    }
    SetSprite(mCurFrame);
}

void UGUISpriteAnimation::Play() {
    IsPlaying = true;
    Foward = true;
}

void UGUISpriteAnimation::PlayReverse() {
    IsPlaying = true;
    Foward = false;
}

void UGUISpriteAnimation::Pause() { IsPlaying = false; }

void UGUISpriteAnimation::Resume() {
    if (!IsPlaying) IsPlaying = true;
}

void UGUISpriteAnimation::Stop() {
    mCurFrame = 0;
    SetSprite(mCurFrame);
    IsPlaying = false;
}

void UGUISpriteAnimation::Rewind() {
    mCurFrame = 0;
    SetSprite(mCurFrame);
    Play();
}

}  // namespace orvex
