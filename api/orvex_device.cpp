// The device side of the C interface: the simulated AR session's device pose and the sound output.

#include "api/orvex_device.h"

#include "api/OrvexModule.h"
#include "engine/ar/AR.h"
#include "engine/ar/ARSimulation.h"
#include "engine/audio/Audio.h"

namespace {

// The host's sound callback as the audio system's output.
class HostAudioOutput : public engine::AudioOutput {
public:
    // The callback and `user` are stored as bare pointers, so whatever `user` points to must stay
    // valid for as long as this output is installed.
    HostAudioOutput(int sampleRate, OrvexAudioFn fn, void* user) : rate(sampleRate), fn(fn), user(user) {}
    int SampleRate() const override { return rate; }
    void Submit(std::span<const float> interleavedStereo) override {
        // The span counts floats while the callback counts stereo frames, hence the halving: 960
        // floats are passed on as 480 frames. An empty block makes no call.
        if (!interleavedStereo.empty()) fn(user, interleavedStereo.data(), interleavedStereo.size() / 2);
    }

private:
    int rate;
    OrvexAudioFn fn;
    void* user;
};

}  // namespace

extern "C" {

OrvexResult orvex_set_device_pose(OrvexModule* module, float x, float y, float z, float pitch, float yaw, float roll) {
    if (!module) return ORVEX_ERROR_ARGUMENT;
    return orvexapi::Guard(module, "orvex_set_device_pose", [&] {
        // Null once the host has become the source of the AR session; there is then no device to
        // move, and the pose is refused.
        engine::ARSimulation* simulation = module->engine->System<engine::ARSession>().Simulation();
        if (!simulation) {
            module->engine->GetLog().Error("orvex_set_device_pose: the host feeds the AR session; there is no simulated device");
            return ORVEX_ERROR_NOT_FOUND;
        }
        simulation->SetDevicePose(engine::Pose{engine::Vec3(x, y, z), engine::EulerToQuat(engine::Vec3(pitch, yaw, roll))});
        return ORVEX_OK;
    });
}

OrvexResult orvex_get_device_pose(OrvexModule* module, float* x, float* y, float* z, float* pitch, float* yaw, float* roll) {
    // All six outputs are required: one null pointer refuses the call before any of them is
    // written.
    if (!module || !x || !y || !z || !pitch || !yaw || !roll) return ORVEX_ERROR_ARGUMENT;
    return orvexapi::Guard(module, "orvex_get_device_pose", [&] {
        // The simulated device, or the camera pose the host fed last.
        const engine::ARSession& session = module->engine->System<engine::ARSession>();
        const engine::Pose& pose = session.Simulation() ? session.Simulation()->DevicePose() : session.CameraPose();
        // Rotation is held as a quaternion, so the angles read back may be another triple for the
        // same rotation as the one set: a yaw of 370 and a yaw of 10 cannot be told apart here.
        const engine::Vec3 euler = engine::QuatToEuler(pose.rotation);
        *x = pose.position.x;
        *y = pose.position.y;
        *z = pose.position.z;
        *pitch = euler.x;
        *yaw = euler.y;
        *roll = euler.z;
        return ORVEX_OK;
    });
}

OrvexResult orvex_set_audio_output(OrvexModule* module, int sampleRate, OrvexAudioFn fn, void* user) {
    if (!module) return ORVEX_ERROR_ARGUMENT;
    // The rate matters only when there is a callback, so switching the sound off works with any
    // rate, 0 included. Both limits themselves are accepted.
    if (fn && (sampleRate < 8000 || sampleRate > 192000)) {
        module->engine->GetLog().Error("orvex_set_audio_output: a sample rate between 8000 and 192000");
        return ORVEX_ERROR_ARGUMENT;
    }
    return orvexapi::Guard(module, "orvex_set_audio_output", [&] {
        auto& audio = module->engine->System<engine::AudioSystem>();
        if (fn)
            audio.SetOutput(std::make_unique<HostAudioOutput>(sampleRate, fn, user));
        else
            audio.SetOutput(nullptr);
        return ORVEX_OK;
    });
}

}  // extern "C"
