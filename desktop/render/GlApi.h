#pragma once
// The two GL APIs the renderer draws with: OpenGL ES 3.0 (what a phone gives it, and the default
// of the contexts the renderer makes itself) and desktop OpenGL 3.3 core (a desktop window). The
// renderer calls only what both have, and its shaders are one set of sources whose version line
// and precision are chosen for the context at run time.

namespace desktop::render {

enum class GlApi {
    Es3,   // OpenGL ES 3.0 or later: shaders "#version 300 es" with a precision line
    Gl33,  // OpenGL 3.3 core or later: shaders "#version 330 core"
};

// "es3" or "gl33": the names the player's --gl option takes.
const char* GlApiName(GlApi api);

}  // namespace desktop::render
