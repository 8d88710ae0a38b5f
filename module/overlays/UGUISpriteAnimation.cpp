/*
 * Steps an index through a list of pictures and puts the current one on a UI image. Update adds up
 * frame time and, once more than 1 / FPS seconds have passed, moves mCurFrame one step in the
 * direction Foward gives. At either end it wraps round when Loop is set, or else stops and runs
 * the callback.
 */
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

void UGUISpriteAnimation::SetSprite(int index) {
    if (engine::ui::Image* image = ImageSource.Get()) {
        if (index >= 0 && index < FrameCount()) image->picture = SpriteFrames[static_cast<size_t>(index)];
    }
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
