/* Orvex AR: the C interface a host app links against.
 *
 * A host app (an Android activity through JNI, an iOS app through Swift, the desktop host, the
 * headless player) creates a module with its settings and callbacks, delivers host messages and
 * touches, and advances the module one frame at a time. Every function is called on the thread
 * that created the module (the module's main thread); callbacks are made on that thread, from inside
 * orvex_frame (or orvex_create). No exception crosses this interface: bad arguments return an error
 * code and write a line to the engine log.
 */
#ifndef ORVEX_H
#define ORVEX_H

#include <stddef.h>
#include <stdint.h>

#include "orvex_version.h"

/* The functions of this interface are the only symbols liborvex.so exports. */
#if defined(__GNUC__)
#define ORVEX_API __attribute__((visibility("default")))
#else
#define ORVEX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct OrvexModule OrvexModule;

/* The version of the library loaded ("MAJOR.MINOR.PATCH"); static text, any thread. Compare with
 * ORVEX_VERSION_STRING, the version the host was compiled against. */
ORVEX_API const char* orvex_version(void);

typedef enum OrvexResult {
    ORVEX_OK = 0,
    ORVEX_ERROR_ARGUMENT = 1, /* a null or malformed argument */
    ORVEX_ERROR_CONFIG = 2,   /* the configuration file could not be read or parsed */
    ORVEX_ERROR_INTERNAL = 3, /* an unexpected failure inside the module (logged) */
    ORVEX_ERROR_NOT_FOUND = 4 /* the named thing does not exist */
} OrvexResult;

typedef enum OrvexPlatform { ORVEX_PLATFORM_ANDROID = 0, ORVEX_PLATFORM_IOS = 1, ORVEX_PLATFORM_OTHER = 2 } OrvexPlatform;

typedef enum OrvexOrientation {
    ORVEX_ORIENTATION_UNKNOWN = 0,
    ORVEX_ORIENTATION_PORTRAIT = 1,
    ORVEX_ORIENTATION_PORTRAIT_UPSIDE_DOWN = 2,
    ORVEX_ORIENTATION_LANDSCAPE_LEFT = 3,
    ORVEX_ORIENTATION_LANDSCAPE_RIGHT = 4,
    ORVEX_ORIENTATION_FACE_UP = 5,
    ORVEX_ORIENTATION_FACE_DOWN = 6
} OrvexOrientation;

typedef enum OrvexTouchPhase {
    ORVEX_TOUCH_BEGAN = 0,
    ORVEX_TOUCH_MOVED = 1,
    ORVEX_TOUCH_STATIONARY = 2,
    ORVEX_TOUCH_ENDED = 3,
    ORVEX_TOUCH_CANCELED = 4
} OrvexTouchPhase;

typedef enum OrvexLogLevel { ORVEX_LOG_INFO = 0, ORVEX_LOG_WARNING = 1, ORVEX_LOG_ERROR = 2 } OrvexLogLevel;

/* Host callbacks. `user` is OrvexSettings.user. Text arguments are UTF-8 and valid only during the
 * call. `arg` is NULL for a call without argument. Return 0 when the host handled the call, non-zero
 * when it could not (for example: the activity has no method of that name). */
typedef int (*OrvexActivityMethodFn)(void* user, const char* method, const char* arg);
typedef int (*OrvexIosFunctionFn)(void* user, const char* function, const char* arg);
typedef void (*OrvexSystemLogFn)(void* user, const char* tag, const char* text);
typedef void (*OrvexSystemToastFn)(void* user, const char* text);
typedef void (*OrvexVibrateFn)(void* user);
/* The engine log (developer diagnostics), optional. */
typedef void (*OrvexEngineLogFn)(void* user, OrvexLogLevel level, const char* text);

typedef struct OrvexSettings {
    const char* cacheDir;      /* downloaded content is cached here (created when missing) */
    const char* persistentDir; /* files kept for good (created when missing) */
    const char* configFile;    /* deployment settings (JSON, see docs/configuration.md) */
    const char* resourceDir;   /* the app resources (pictures, sounds); NULL: none */
    const char* caFile;        /* optional CA certificate to trust for the gateway; overrides the configuration's */
    OrvexPlatform platform;
    int screenWidth; /* pixels */
    int screenHeight;
    OrvexOrientation orientation;
    uint64_t randomSeed;
    void* user;
    OrvexActivityMethodFn activityMethod;
    OrvexIosFunctionFn iosFunction;
    OrvexSystemLogFn systemLog;
    OrvexSystemToastFn systemToast;
    OrvexVibrateFn vibrate;     /* optional */
    OrvexEngineLogFn engineLog; /* optional */
} OrvexSettings;

/* Fills settings with defaults: platform other, 1170x2532 portrait, seed 1, everything else NULL. */
ORVEX_API void orvex_default_settings(OrvexSettings* settings);

/* Creates a module and opens its start scene. On success *out holds the module. */
ORVEX_API OrvexResult orvex_create(const OrvexSettings* settings, OrvexModule** out);
ORVEX_API void orvex_destroy(OrvexModule* module);

/* Delivers a host message at the next frame: method `method` of the component on the object named
 * `objectName` of the current scene, with one text argument (NULL reads as ""). */
ORVEX_API OrvexResult orvex_send_message(OrvexModule* module, const char* objectName, const char* method, const char* arg);

/* Queues a touch for the next frame. Screen pixels, origin at the bottom-left, y up. */
ORVEX_API OrvexResult orvex_touch(OrvexModule* module, int fingerId, OrvexTouchPhase phase, float x, float y);

/* Runs one frame of `deltaSeconds` (real time in an app, a fixed step in tests). */
ORVEX_API OrvexResult orvex_frame(OrvexModule* module, double deltaSeconds);

ORVEX_API OrvexResult orvex_set_orientation(OrvexModule* module, OrvexOrientation orientation);
ORVEX_API OrvexResult orvex_set_screen_size(OrvexModule* module, int width, int height);
ORVEX_API OrvexResult orvex_set_platform(OrvexModule* module, OrvexPlatform platform);

/* Web requests (gateway calls and downloads) still in flight, and content they fetched (or that was
 * taken from the content cache) still being opened for the scene, which reaches it in a later frame. */
ORVEX_API int orvex_pending_requests(const OrvexModule* module);

/* Between frames, for hosts that wait for the network without letting game time pass (the headless
 * player): advances the web requests in flight, waiting up to waitMs for network activity, and
 * holds the answers that arrive for the next orvex_frame, which hands them to the module first.
 * Returns the requests still waiting for the network (0 once every request in flight has ended). */
ORVEX_API int orvex_wait_network(OrvexModule* module, int waitMs);

/* Between frames, for hosts that run frames faster than a display would (the headless player):
 * waits up to waitMs until the module's worker threads have finished the work they were given
 * (packages being opened, sounds decoded, navigation meshes built). What they hand over reaches the
 * module at a set frame whatever their speed; this wait only keeps that frame from waiting for them.
 * Returns 1 when the workers are idle, 0 when some work is still running. */
ORVEX_API int orvex_wait_workers(OrvexModule* module, int waitMs);

/* Frame counter and game time of the module. */
ORVEX_API int64_t orvex_frame_count(const OrvexModule* module);
ORVEX_API double orvex_time(const OrvexModule* module);

/* The simulated AR room, for hosts without an AR runtime (the desktop host, the headless player); it
 * feeds the module through the AR feed of orvex_ar.h, which hosts with a runtime call instead (their
 * first feed call ends the simulated room: these calls then give ORVEX_ERROR_NOT_FOUND).
 * The room starts with a level floor plane, id 1, centred on the origin at y = 0, 8 m square; the
 * device stands at (0, 1.5, 0) looking forward and 45 degrees down (orvex_device.h moves it).
 * Positions in metres (y up),
 * rotations in Euler degrees (the engine's convention: roll about z, then pitch about x, then yaw
 * about y). Planes are found a moment after the scene starts looking for them (0.5 s by default). */
ORVEX_API OrvexResult orvex_ar_add_plane(OrvexModule* module, float cx, float cy, float cz, float rotX, float rotY, float rotZ, float width,
                                         float depth, uint64_t* idOut);
ORVEX_API OrvexResult orvex_ar_move_plane(OrvexModule* module, uint64_t id, float cx, float cy, float cz);
ORVEX_API OrvexResult orvex_ar_tilt_plane(OrvexModule* module, uint64_t id, float rotX, float rotY, float rotZ);
ORVEX_API OrvexResult orvex_ar_remove_plane(OrvexModule* module, uint64_t id);
ORVEX_API OrvexResult orvex_ar_set_detection_delay(OrvexModule* module, float seconds);

/* Diagnostics as JSON text (format in docs/scenarios.md). The returned text belongs to the caller and
 * is freed with orvex_free_string. NULL on failure. */
ORVEX_API char* orvex_dump_ui(OrvexModule* module);
ORVEX_API char* orvex_dump_scene(OrvexModule* module);
/* Screen-pixel centre of the UI element with this name or path (active elements first). */
ORVEX_API OrvexResult orvex_ui_element_center(OrvexModule* module, const char* nameOrPath, float* x, float* y);
ORVEX_API void orvex_free_string(char* text);

/* The module's scenes and how a host enters each (the module's scene table, start scene first).
 * The texts are static: valid for the life of the program. Needs no module. */
typedef struct OrvexSceneInfo {
    const char* name;             /* the argument of StartScenePlacement.StartSceneName */
    const char* readyMessage;     /* sent by the scene's controller once it has started */
    const char* controllerObject; /* the object that takes the host's hand-over... */
    const char* entryPoint;       /* ...through this method */
} OrvexSceneInfo;
ORVEX_API size_t orvex_scene_count(void);
/* ORVEX_ERROR_NOT_FOUND past the end. */
ORVEX_API OrvexResult orvex_scene_info(size_t index, OrvexSceneInfo* info);

/* What a host shows and sends for a scene of the same table (same indices). */
typedef enum OrvexHandOver {
    ORVEX_HAND_OVER_NONE = 0,    /* the start scene: the host names the next scene instead */
    ORVEX_HAND_OVER_SESSION = 1, /* the session JSON {"userId", "token", "isDebug"} */
    ORVEX_HAND_OVER_MODEL = 2    /* a model description, as the gateway gives it */
} OrvexHandOver;
typedef struct OrvexSceneHosting {
    const char* title;      /* a person's name for the experience, as a launcher shows it (static) */
    OrvexHandOver handOver; /* what the hand-over entry point takes */
    int hidesHoldingPage;   /* 1: the scene sends "hideLoading" once its content is up; 0: never */
} OrvexSceneHosting;
/* ORVEX_ERROR_NOT_FOUND past the end. Needs no module. */
ORVEX_API OrvexResult orvex_scene_hosting(size_t index, OrvexSceneHosting* hosting);

/* The host contract: every name the module may call on the host app, by kind. Static texts; needs
 * no module. */
typedef enum OrvexContractList {
    ORVEX_CONTRACT_ACTIVITY_METHODS = 0, /* Android activity methods */
    ORVEX_CONTRACT_IOS_FUNCTIONS = 1,    /* iOS host functions */
    ORVEX_CONTRACT_IOS_LOG_NOTICES = 2   /* notifications an iOS host receives as the text of iOSLog */
} OrvexContractList;
ORVEX_API size_t orvex_contract_count(OrvexContractList list);
/* NULL past the end or for an unknown list. */
ORVEX_API const char* orvex_contract_name(OrvexContractList list, size_t index);

#ifdef __cplusplus
}
#endif

#endif /* ORVEX_H */
