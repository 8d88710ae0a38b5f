/* Orvex AR: drawing the module, for hosts that show it (the desktop host app) or read its frames
 * (the headless player's screenshots, tests).
 *
 * Without a renderer the module runs the same but draws nothing: photos then hold the plain clear
 * colour. With one, every orvex_frame draws the frame (the camera image, the 3D scene, the UI on
 * top) into a target of the module's screen size; the module's photo capture reads that frame
 * back, and so do orvex_read_pixels and orvex_write_screenshot. Calls are made on the module's
 * main thread. Link the library orvex_api_render.
 */
#ifndef ORVEX_RENDER_H
#define ORVEX_RENDER_H

#include "orvex.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef enum OrvexRenderFlags {
    /* The renderer makes its own GL context without any window or display (EGL surfaceless):
     * OpenGL ES 3.0, as on a phone. */
    ORVEX_RENDER_OFFSCREEN = 1,
    /* The host's context (OpenGL ES 3.0 or later, or desktop GL 3.3 core or later), current on this
     * thread now and whenever the module draws or is destroyed; orvex_present copies the frame into
     * the host's window. With both flags: the current context when there is one, else an
     * off-screen one. */
    ORVEX_RENDER_WINDOW_CONTEXT = 2,
    /* Leaves out the simulated room (the camera image) behind AR scenes: the clear colour instead. */
    ORVEX_RENDER_NO_CAMERA_IMAGE = 4,
    /* The off-screen context is desktop OpenGL 3.3 core instead of OpenGL ES 3.0. */
    ORVEX_RENDER_DESKTOP_GL = 8
} OrvexRenderFlags;

/* Attaches the OpenGL renderer (replacing one attached before). ORVEX_ERROR_ARGUMENT for flags
 * without a context kind; ORVEX_ERROR_INTERNAL when no suitable GL context can be had (the reason
 * is in the engine log): the module then goes on without drawing. */
ORVEX_API OrvexResult orvex_attach_renderer(OrvexModule* module, unsigned flags);
/* Takes the renderer off (its GL objects are freed in its context: for a window context, keep it
 * current during the call). */
ORVEX_API OrvexResult orvex_detach_renderer(OrvexModule* module);
/* 1 when a renderer is attached. */
ORVEX_API int orvex_has_renderer(const OrvexModule* module);

/* The frame drawn last: 8-bit RGB, width * height * 3 bytes, top row first. With a null `rgb` only
 * the size is given; a `capacity` smaller than the frame gives ORVEX_ERROR_ARGUMENT (with the size
 * set). A renderer that has drawn nothing yet draws the current state first; without a renderer the
 * frame is the screen's size in the clear colour. */
ORVEX_API OrvexResult orvex_read_pixels(OrvexModule* module, uint8_t* rgb, size_t capacity, int* width, int* height);
/* Writes the frame drawn last as a PNG file (8-bit RGB). ORVEX_ERROR_INTERNAL when the file cannot
 * be written (logged). */
ORVEX_API OrvexResult orvex_write_screenshot(OrvexModule* module, const char* path);

/* Draws the frame drawn last into the current context's window framebuffer, filling the viewport
 * (window pixels, origin bottom-left), smoothly scaled. Needs a renderer in the window context;
 * leaves framebuffer 0 bound, other GL state is left as the renderer set it. */
ORVEX_API OrvexResult orvex_present(OrvexModule* module, int x, int y, int width, int height);

/* The GL driver in use ("renderer | version"); the text belongs to the caller (orvex_free_string).
 * NULL without a renderer. */
ORVEX_API char* orvex_renderer_name(OrvexModule* module);

#ifdef __cplusplus
}
#endif

#endif /* ORVEX_RENDER_H */
