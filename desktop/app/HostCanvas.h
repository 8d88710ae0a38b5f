#pragma once
// The desktop host's own drawing (its launcher, log panel, toasts and banners): filled rectangles
// and texts in the window, in window points with the origin at the top-left. Texts are rendered
// with SDL_ttf in the CJK font and kept as textures while they are in use.

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/core/Result.h"

namespace desktop::app {

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};

class HostCanvas {
public:
    ~HostCanvas();
    // Needs the window's GL context current.
    static engine::Result<std::unique_ptr<HostCanvas>> Create();

    // Starts drawing into framebuffer 0 of this size (pixels); `scale` pixels per window point.
    void Begin(int drawableWidth, int drawableHeight, float scale);
    void Fill(float x, float y, float w, float h, Rgba color);
    // Draws a line of text with its top-left corner at (x, y) and gives its width. A text wider
    // than maxWidth (when > 0; else the window's width) is cut and ends with "…".
    float Text(float x, float y, const std::string& text, int size, Rgba color, float maxWidth = 0);
    // Width of a line of text, measured by the font without rendering it.
    float Measure(const std::string& text, int size);
    // Height of a line of text of that size.
    float LineHeight(int size);
    // Drops texts not drawn for a while.
    void End();

private:
    struct Impl;
    explicit HostCanvas(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

}  // namespace desktop::app
