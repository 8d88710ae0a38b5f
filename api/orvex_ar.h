/* Orvex AR: the AR feed, for hosts that own the phone's AR runtime.
 *
 * On a phone the host app runs the platform's AR runtime (camera tracking, plane finding, light
 * estimation, the camera picture) and hands its results to the module every frame, before
 * orvex_frame. Calls are made on the module's main thread. Each call takes effect in the next
 * orvex_frame, in the order made; a call with bad input returns ORVEX_ERROR_ARGUMENT (or
 * ORVEX_ERROR_NOT_FOUND for an unknown plane), logs the reason in the engine log and changes
 * nothing.
 *
 * Hosts without a runtime (the desktop host, the headless player) leave the feed to the module's
 * simulated room (orvex.h, orvex_device.h), which makes the same calls. The first feed call of a
 * host ends the simulated room for the module's life: from then on the host is the runtime.
 *
 * Frames. The runtimes report poses in a right-handed frame, y up, metres, with the camera looking
 * down its -z, and so does this interface: pass their values as they are. The module converts them
 * to its own frame (left-handed, y up, the camera looking along +z) by flipping z:
 *   position (x, y, z)               -> (x, y, -z)
 *   rotation quaternion (x, y, z, w) -> (-x, -y, z, w)
 *   plane outline point (x, z)       -> (x, -z)
 *   projection P                     -> P * diag(1, 1, -1, 1)
 * So a camera at (0, 1.5, 0) turned by (x, y, z, w) = (-0.38268, 0, 0, 0.92388) (45 degrees about
 * x, looking forward and down) looks at the floor point (0, 0, -1.5) of the runtime, which the
 * module's scene dumps show as (0, 0, 1.5).
 */
#ifndef ORVEX_AR_H
#define ORVEX_AR_H

#include <stddef.h>
#include <stdint.h>

#include "orvex.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum OrvexArTracking {
    ORVEX_AR_TRACKING = 0,    /* the pose is good: ray casts hit planes, content can be placed */
    ORVEX_AR_LIMITED = 1,     /* a pose of doubtful quality: the camera follows it, ray casts hit nothing */
    ORVEX_AR_NOT_TRACKING = 2 /* no pose: the camera stays where it was last seen, ray casts hit nothing */
} OrvexArTracking;

/* Why tracking is limited. */
typedef enum OrvexArLimitedReason {
    ORVEX_AR_REASON_NONE = 0,
    ORVEX_AR_REASON_INITIALIZING = 1,
    ORVEX_AR_REASON_EXCESSIVE_MOTION = 2,
    ORVEX_AR_REASON_INSUFFICIENT_FEATURES = 3,
    ORVEX_AR_REASON_INSUFFICIENT_LIGHT = 4,
    ORVEX_AR_REASON_RELOCALIZING = 5
} OrvexArLimitedReason;

/* A pose in the runtime's frame: position in metres, rotation as a unit quaternion (x, y, z, w;
 * its length within 0.001 of 1). */
typedef struct OrvexArPose {
    float position[3];
    float rotation[4];
} OrvexArPose;

typedef enum OrvexArProjectionKind {
    ORVEX_AR_PROJECTION_NONE = 0,      /* the camera keeps the projection it had (at first: 60 degrees
                                           vertical over the screen) */
    ORVEX_AR_PROJECTION_MATRIX = 1,    /* `projection`: the runtime's view -> clip matrix for the
                                           screen as it is turned now (OpenGL clip space, depth -1..1),
                                           16 floats column by column */
    ORVEX_AR_PROJECTION_INTRINSICS = 2 /* `intrinsics`: the module makes the matrix (see below) */
} OrvexArProjectionKind;

/* The camera's intrinsics: focal lengths and principal point in pixels of the camera image
 * (origin at its top-left, y down), the image's size in its own orientation, and the clip
 * distances (0 < nearClip < farClip). The picture is taken as shown turned clockwise by the frame's
 * displayRotation and scaled to fill the screen, its overflow cut off evenly on both sides. */
typedef struct OrvexArIntrinsics {
    float fx, fy, cx, cy;
    int imageWidth, imageHeight;
    float nearClip, farClip;
} OrvexArIntrinsics;

typedef struct OrvexArFrame {
    double timestamp; /* the runtime's clock, seconds (kept in traces) */
    OrvexArTracking tracking;
    OrvexArLimitedReason limitedReason; /* with ORVEX_AR_LIMITED */
    OrvexArPose camera;                 /* ignored while not tracking */
    OrvexArProjectionKind projectionKind;
    float projection[16];
    OrvexArIntrinsics intrinsics;
    int displayRotation; /* 0, 90, 180 or 270: degrees clockwise the camera image is turned
                                           to stand upright on the screen */
} OrvexArFrame;

/* Fills a frame with: time 0, tracking, the camera at the origin looking down -z, no projection,
 * display rotation 0. */
ORVEX_API void orvex_ar_default_frame(OrvexArFrame* frame);
/* This frame's camera and tracking state. */
ORVEX_API OrvexResult orvex_ar_feed_frame(OrvexModule* module, const OrvexArFrame* frame);

typedef enum OrvexArAlignment {
    ORVEX_AR_HORIZONTAL_UP = 0,   /* a floor or a table top */
    ORVEX_AR_HORIZONTAL_DOWN = 1, /* a ceiling */
    ORVEX_AR_VERTICAL = 2         /* a wall */
} OrvexArAlignment;

/* A plane: its pose (the plane's normal is the pose's +y), the extents of its rectangle around the
 * pose along the plane's x and z (both above 0), and its outline: `outlineCount` points of (x, z)
 * pairs in the plane's own coordinates (`outline` holds 2 * outlineCount floats), a simple polygon
 * of at least three points that does not cross itself. With no outline (outlineCount 0) the plane
 * is the rectangle of its extents. Ray casts hit a plane only inside its outline. */
typedef struct OrvexArPlane {
    uint64_t id; /* the runtime's id, not 0 */
    OrvexArPose pose;
    float extentX, extentZ;
    const float* outline;
    size_t outlineCount;
    OrvexArAlignment alignment;
} OrvexArPlane;

/* Adds the plane, or updates the plane with its id (a grown outline, a refined pose). A fed plane
 * exists from the next frame: no detection delay on the module's side. */
ORVEX_API OrvexResult orvex_ar_feed_plane(OrvexModule* module, const OrvexArPlane* plane);
/* The runtime lost the plane. Content placed on it stays where it is. */
ORVEX_API OrvexResult orvex_ar_feed_plane_removed(OrvexModule* module, uint64_t id);
/* The runtime made one plane of two: `id` is gone and `intoId` (already fed) covers it. Content
 * placed on `id` now stands on `intoId`, where it was (no jump). Merging a plane into itself is an
 * argument error. */
ORVEX_API OrvexResult orvex_ar_feed_plane_merged(OrvexModule* module, uint64_t id, uint64_t intoId);

/* The light of the camera picture: the scene's lighting is scaled by `ambientIntensity` (1: as
 * designed; not negative) and tinted by the colour correction (linear RGB, 1 1 1: none). */
ORVEX_API OrvexResult orvex_ar_feed_light(OrvexModule* module, float ambientIntensity, float red, float green, float blue);

/* How the camera picture gets behind AR scenes. */
typedef enum OrvexArCameraPicture {
    /* The host draws the camera picture before orvex_frame into the framebuffer bound in its GL
     * context (the module's screen size, from the bottom-left corner). A renderer in the host's
     * context (ORVEX_RENDER_WINDOW_CONTEXT) starts an AR scene's frame from that picture, leaving
     * its colour as found (depth cleared only), and draws the scene over it. The default once a
     * host feeds. */
    ORVEX_AR_PICTURE_HOST_DRAWS = 0,
    /* Nothing behind AR scenes but the clear colour. */
    ORVEX_AR_PICTURE_NONE = 1,
    /* The simulated room (the default while the simulated room feeds the module). */
    ORVEX_AR_PICTURE_SIMULATED = 2,
    /* The host's texture (orvex_ar_set_camera_texture, which switches to this picture). Asking for
     * it before a texture was handed over is an argument error. */
    ORVEX_AR_PICTURE_TEXTURE = 3
} OrvexArCameraPicture;
/* ORVEX_ERROR_ARGUMENT (logged, nothing changed) for an unknown picture, or TEXTURE without a
 * texture. */
ORVEX_API OrvexResult orvex_ar_set_camera_picture(OrvexModule* module, OrvexArCameraPicture picture);

typedef enum OrvexArTextureKind {
    ORVEX_AR_TEXTURE_2D = 0,          /* a GL_TEXTURE_2D */
    ORVEX_AR_TEXTURE_EXTERNAL_OES = 1 /* a GL_TEXTURE_EXTERNAL_OES (Android's camera texture): needs a
                                         renderer attached in the host's OpenGL ES context that has
                                         GL_OES_EGL_image_external_essl3 */
} OrvexArTextureKind;

/* The host hands the camera picture as a GL texture of its context, and the renderer draws it as
 * the background of AR scenes: a full-screen pass before the scene, which writes no depth and
 * which the fed light does not relight (the texture's colours are shown as they are, as sRGB).
 * Call it again whenever the texture or the transform changes (every frame is fine); it takes
 * effect in the next orvex_frame and switches the picture to ORVEX_AR_PICTURE_TEXTURE.
 *
 * `uvTransform` maps a point of the screen to the texture: 9 floats, a 3x3 matrix M column by
 * column (uvTransform[0..2] is the first column). A screen point (u, v) in [0, 1]^2, origin at
 * the screen's bottom-left corner (u to the right, v up), shows the texture at
 *   (s, t, q) = M * (u, v, 1),   sampled at (s / q, t / q)
 * in GL texture coordinates (s = 0 at the start of the texture's rows, t = 0 at its first row).
 * Affine transforms (the runtimes' display transforms: rotation and aspect crop) have the last
 * row 0 0 1. The identity {1,0,0, 0,1,0, 0,0,1} puts the texture's first row at the bottom of the
 * screen; {0,1,0, -1,0,0, 1,0,1} (s = 1 - v, t = u) shows it turned a quarter clockwise.
 *
 * The texture is sampled with linear filtering and clamped at its edges (the renderer's own
 * sampler: the texture's parameters are not changed). It must stay valid until replaced or the
 * renderer is detached. Only a renderer in the host's context (ORVEX_RENDER_WINDOW_CONTEXT)
 * draws it; an off-screen renderer shows the clear colour instead.
 *
 * ORVEX_ERROR_ARGUMENT for texture 0, an unknown kind or a transform entry that is not finite;
 * ORVEX_ERROR_NOT_FOUND for an external texture when the attached renderer cannot sample one (no
 * renderer, an off-screen or desktop GL one, or no GL_OES_EGL_image_external_essl3). Either way
 * one line in the engine log says why and nothing changes. Part of orvex_api_render (with
 * orvex_render.h). A renderer attached later in place of the one that took an external texture
 * draws it when it can sample it, and shows the clear colour when it cannot. */
ORVEX_API OrvexResult orvex_ar_set_camera_texture(OrvexModule* module, unsigned textureId, OrvexArTextureKind kind,
                                                  const float uvTransform[9]);

/* 1 while the current scene looks for planes (it has a plane manager switched on): a host may run
 * its runtime's plane finding only then. */
ORVEX_API int orvex_ar_plane_detection_wanted(const OrvexModule* module);

/* Traces (format in docs/scenarios.md, "AR traces"). */
/* Feeds one line of a trace (a frame, a tracking change, a plane, a removal, a merge, a light),
 * as the calls above would. */
ORVEX_API OrvexResult orvex_ar_feed_trace_line(OrvexModule* module, const char* line);
/* Writes every feed the module takes from now on (the host's or the simulated room's) as trace
 * lines to `path` (replaced), each stamped with the game time of the frame it acts in; a NULL path
 * stops. ORVEX_ERROR_INTERNAL when the file cannot be opened. */
ORVEX_API OrvexResult orvex_ar_record_trace(OrvexModule* module, const char* path);

#ifdef __cplusplus
}
#endif

#endif /* ORVEX_AR_H */
