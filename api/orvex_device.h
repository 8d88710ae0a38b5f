/* Orvex AR: the phone's devices, for hosts that stand in for a phone (the desktop host app).
 *
 * On a phone the AR runtime knows where the camera is and the sound goes to the speaker. A host on
 * another machine moves the simulated AR session's device (the phone's camera pose in the simulated
 * room) and takes the module's sound to play it. Calls are made on the module's main thread. Link
 * the library orvex_api_render.
 */
#ifndef ORVEX_DEVICE_H
#define ORVEX_DEVICE_H

#include "orvex.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The device pose in the simulated room: position in metres (x right, y up, z forward; the floor
 * at y = 0) and rotation as Euler degrees in the engine's convention (roll about z, then pitch
 * about x, then yaw about y; pitch positive looks down). The AR camera follows it from the next
 * frame. The session starts with the device at (0, 1.5, 0), pitch 45, yaw 0, roll 0. */
ORVEX_API OrvexResult orvex_set_device_pose(OrvexModule* module, float x, float y, float z, float pitch, float yaw, float roll);
ORVEX_API OrvexResult orvex_get_device_pose(OrvexModule* module, float* x, float* y, float* z, float* pitch, float* yaw, float* roll);

/* Receives the module's mixed sound: `frames` stereo frames of interleaved floats (-1 .. 1) at the
 * rate given to orvex_set_audio_output, exactly one frame step's worth per orvex_frame, from inside
 * orvex_frame. The samples are valid during the call only; the callback must not call the module. */
typedef void (*OrvexAudioFn)(void* user, const float* interleavedStereo, size_t frames);

/* Sends the module's sound to `fn` at `sampleRate` (8000 .. 192000); a null `fn` makes the module
 * silent again (the default: its sounds still play in game time, nobody hears them). */
ORVEX_API OrvexResult orvex_set_audio_output(OrvexModule* module, int sampleRate, OrvexAudioFn fn, void* user);

#ifdef __cplusplus
}
#endif

#endif /* ORVEX_DEVICE_H */
