#pragma once
// The explorer's trigger component: walking into a landmark building's area switches to the
// landmark music and shows the landmark's name bar, walking into a quest marker opens its quiz,
// and a transmit point plays its animation while the explorer stands on it. Leaving a building's
// area brings the roaming music back and closes the name bar and both panels. Triggers stay
// silent until the markers of a park are built (`isSet`); leaving always works.

#include "engine/core/Component.h"

namespace engine {
class AudioSource;
class Collider;
}  // namespace engine

namespace orvex {

class MapCameraController;
class WWCanvasController;

class TriggerController : public engine::Component {
public:
    static constexpr const char* ROAMING_MUSIC = "Sound/ar_background";
    static constexpr const char* LANDMARK_MUSIC = "Sound/background";

    // Set in the scene: the background-music source.
    engine::Handle<engine::AudioSource> audioSource;
    engine::Handle<WWCanvasController> m_WWCanvasController;
    engine::Handle<MapCameraController> m_MapCameraController;
    bool isSet = false;

    void CharacterisSet() { isSet = true; }

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    void Start() override;

private:
    void PlayMusic(const char* sound);
};

}  // namespace orvex
