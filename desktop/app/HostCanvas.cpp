/*
 * Draws tinted rectangles and single lines of text over whatever the window's framebuffer already
 * holds, as textured quads through one small shader. Callers work in window points with the origin
 * at the top left; a scale turns points into pixels, and fonts and text textures are made at pixel
 * size. Create needs a current GL context, and each frame runs Begin, then the drawing calls, then
 * End. Rendered texts, opened fonts and shortened strings are cached in Impl; a change of scale
 * empties all three, and End drops textures that have gone unused.
 */
#include "desktop/app/HostCanvas.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <optional>
#include <vector>

namespace desktop::app {

namespace {

// Maps points to clip space with y flipped: in a 1320 x 900 window, y = 0 gives 1 (top) and y =
// 900 gives -1 (bottom).
const char* VERTEX = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
uniform vec2 uSize;
out vec2 vUv;
void main() {
    vUv = aUv;
    gl_Position = vec4(aPos.x / uSize.x * 2.0 - 1.0, 1.0 - aPos.y / uSize.y * 2.0, 0.0, 1.0);
}
)";
// The texture supplies the shape and uColor the tint, so one program serves both white glyphs and
// plain fills. uTexture is never set and keeps its default 0, which is why Begin selects texture
// unit 0.
const char* FRAGMENT = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * uColor;
}
)";

// Compile errors are not checked here; they surface as a failed link in Create.
GLuint Compile(GLenum stage, const char* source) {
    GLuint s = glCreateShader(stage);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

struct FontFile {
    std::string path;
    int index = 0;
};

// The CJK font through the system's font configuration, as the module's UI finds it.
std::optional<FontFile> FindFont() {
    if (!FcInit()) return std::nullopt;
    // In order of preference: the second family is tried only when the first is not installed.
    for (const char* family : {"WenQuanYi Micro Hei", "Noto Sans CJK SC"}) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match) continue;
        FcChar8* file = nullptr;
        FcChar8* matchedFamily = nullptr;
        int index = 0;
        std::optional<FontFile> found;
        // Fontconfig answers with its nearest font even when the family is missing, so the match
        // counts only if its family name is exactly the one asked for.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
            std::string(reinterpret_cast<const char*>(matchedFamily)) == family) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            // The strings belong to the match pattern, so the path is copied before the pattern is
            // destroyed.
            found = FontFile{reinterpret_cast<const char*>(file), index};
        }
        FcPatternDestroy(match);
        if (found) return found;
    }
    return std::nullopt;
}

}  // namespace

struct HostCanvas::Impl {
    GLuint program = 0, vao = 0, vbo = 0, white = 0;
    GLint sizeLocation = -1, colorLocation = -1;
    FontFile fontFile;
    // A font that failed to open is kept as null, so it is not tried again until the scale
    // changes.
    std::map<int, TTF_Font*> fonts;  // by pixel size
    struct CachedText {
        GLuint texture = 0;
        int width = 0, height = 0;  // pixels
        int64_t lastUsed = 0;
    };
    // Keyed by text and pixel size; colour is left out because it is applied when drawing.
    std::map<std::pair<std::string, int>, CachedText> texts;
    // Keyed by text, size in points and width in whole points. The scale is not in the key, so
    // Begin must clear this when the scale changes.
    std::map<std::tuple<std::string, int, int>, std::string> cut;  // texts cut to a width
    int64_t frame = 0;
    float scale = 1.0f;
    int width = 0, height = 0;

    TTF_Font* Font(int size) {
        // Size 14 at scale 1.25 is 17.5, rounded to 18 pixels; nothing is opened below 6.
        const int pixels = std::max(6, static_cast<int>(std::lround(size * scale)));
        if (auto it = fonts.find(pixels); it != fonts.end()) return it->second;
        TTF_Font* f = TTF_OpenFontIndex(fontFile.path.c_str(), pixels, fontFile.index);
        fonts[pixels] = f;
        return f;
    }
    // Returns the cached texture or renders a new one, and null for empty text or any failure. The
    // pointer leads into the map and holds until End or a change of scale removes the entry.
    const CachedText* TextTexture(const std::string& text, int size) {
        if (text.empty()) return nullptr;
        auto key = std::make_pair(text, static_cast<int>(std::lround(size * scale)));
        if (auto it = texts.find(key); it != texts.end()) {
            it->second.lastUsed = frame;
            return &it->second;
        }
        TTF_Font* font = Font(size);
        if (!font) return nullptr;
        // Rendered in white so that the shader's multiplication yields exactly the requested
        // colour.
        SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!rendered) return nullptr;
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(rendered);
        if (!rgba) return nullptr;
        CachedText c;
        c.width = rgba->w;
        c.height = rgba->h;
        c.lastUsed = frame;
        glGenTextures(1, &c.texture);
        glBindTexture(GL_TEXTURE_2D, c.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Surface rows may be padded, so the row length comes from the pitch, in 4-byte pixels. It
        // is set back to 0 below because it would otherwise apply to later uploads in this
        // context.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, c.width, c.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // The default minifying filter expects mipmaps; with none uploaded the texture would be
        // incomplete and not sample properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        SDL_FreeSurface(rgba);
        return &texts.emplace(key, c).first->second;
    }
    // Relies on the program, vertex array, buffer and texture unit that Begin bound. Corners run
    // top left, top right, bottom left, bottom right for the strip; v = 0 is the first uploaded
    // row, so text stands upright without a flip.
    void Quad(GLuint texture, float x, float y, float w, float h, Rgba color) {
        const float v[] = {x, y, 0, 0, x + w, y, 1, 0, x, y + h, 0, 1, x + w, y + h, 1, 1};
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform4f(colorLocation, color.r, color.g, color.b, color.a);
        glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
};

HostCanvas::HostCanvas(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}

// The GL context must still be current here. Fonts are closed before TTF_Quit, and names still 0
// after a failed Create are ignored by GL.
HostCanvas::~HostCanvas() {
    for (auto& [key, t] : impl->texts) glDeleteTextures(1, &t.texture);
    for (auto& [size, f] : impl->fonts)
        if (f) TTF_CloseFont(f);
    glDeleteTextures(1, &impl->white);
    glDeleteBuffers(1, &impl->vbo);
    glDeleteVertexArrays(1, &impl->vao);
    glDeleteProgram(impl->program);
    TTF_Quit();
}

engine::Result<std::unique_ptr<HostCanvas>> HostCanvas::Create() {
    auto font = FindFont();
    if (!font) return engine::MakeError("no CJK font (WenQuanYi Micro Hei or Noto Sans CJK SC) is installed");
    if (TTF_Init() != 0) return engine::MakeError(std::string("SDL_ttf: ") + TTF_GetError());
    auto impl = std::make_unique<Impl>();
    impl->fontFile = *font;
    if (!impl->Font(14)) {
        // No HostCanvas exists yet whose destructor would do this.
        TTF_Quit();
        return engine::MakeError("the font " + font->path + " cannot be opened");
    }
    // Stays valid after the pointer is moved into the canvas below, since the object itself does
    // not move.
    Impl& c = *impl;
    const GLuint vs = Compile(GL_VERTEX_SHADER, VERTEX), fs = Compile(GL_FRAGMENT_SHADER, FRAGMENT);
    c.program = glCreateProgram();
    glAttachShader(c.program, vs);
    glAttachShader(c.program, fs);
    glLinkProgram(c.program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = GL_FALSE;
    glGetProgramiv(c.program, GL_LINK_STATUS, &linked);
    // Wrapped before the link check, so that the error return also releases the program, the font
    // and SDL_ttf.
    std::unique_ptr<HostCanvas> canvas(new HostCanvas(std::move(impl)));
    if (linked != GL_TRUE) return engine::MakeError("the host's drawing shaders do not build");
    c.sizeLocation = glGetUniformLocation(c.program, "uSize");
    c.colorLocation = glGetUniformLocation(c.program, "uColor");
    glGenVertexArrays(1, &c.vao);
    glGenBuffers(1, &c.vbo);
    glBindVertexArray(c.vao);
    glBindBuffer(GL_ARRAY_BUFFER, c.vbo);
    glEnableVertexAttribArray(0);
    // Each vertex is four floats: position at byte 0, texture coordinates at byte 8, 16 bytes in
    // all.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<const void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), reinterpret_cast<const void*>(2 * sizeof(float)));
    glBindVertexArray(0);
    glGenTextures(1, &c.white);
    glBindTexture(GL_TEXTURE_2D, c.white);
    // A single white pixel lets Fill share the text path: white times the colour is the colour.
    const unsigned char pixel[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return canvas;
}

void HostCanvas::Begin(int drawableWidth, int drawableHeight, float scale) {
    Impl& c = *impl;
    ++c.frame;
    c.width = drawableWidth;
    c.height = drawableHeight;
    if (scale != c.scale) {
        // New pixel sizes for every font and text (the window moved to another screen).
        for (auto& [key, t] : c.texts) glDeleteTextures(1, &t.texture);
        c.texts.clear();
        for (auto& [size, f] : c.fonts)
            if (f) TTF_CloseFont(f);
        c.fonts.clear();
        c.cut.clear();
        c.scale = scale;
    }
    // All the state the quads depend on is set anew each frame, as other drawing in the same
    // context may have changed it. Nothing is cleared, so earlier drawing stays visible beneath.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(c.program);
    // The size in points: 2640 x 1800 pixels at scale 2 become 1320 x 900.
    glUniform2f(c.sizeLocation, static_cast<float>(drawableWidth) / c.scale, static_cast<float>(drawableHeight) / c.scale);
    glBindVertexArray(c.vao);
    // The array buffer binding is not part of the vertex array, so it needs binding separately for
    // Quad's uploads.
    glBindBuffer(GL_ARRAY_BUFFER, c.vbo);
    glActiveTexture(GL_TEXTURE0);
}

void HostCanvas::Fill(float x, float y, float w, float h, Rgba color) { impl->Quad(impl->white, x, y, w, h, color); }

// Width in points, without making a texture; 0 for empty text or when the font fails.
float HostCanvas::Measure(const std::string& text, int size) {
    if (text.empty()) return 0.0f;
    TTF_Font* f = impl->Font(size);
    int w = 0, h = 0;
    if (!f || TTF_SizeUTF8(f, text.c_str(), &w, &h) != 0) return 0.0f;
    return static_cast<float>(w) / impl->scale;
}

float HostCanvas::LineHeight(int size) {
    TTF_Font* f = impl->Font(size);
    return f ? static_cast<float>(TTF_FontLineSkip(f)) / impl->scale : static_cast<float>(size);
}

// Draws one line with its top left corner at x, y and returns the width drawn in points, or 0 when
// nothing could be drawn.
float HostCanvas::Text(float x, float y, const std::string& text, int size, Rgba color, float maxWidth) {
    // Without a width of its own a text is still kept within the window: one texture per line
    // drawn, never one as wide as a whole gateway answer.
    if (maxWidth <= 0) maxWidth = std::max(1.0f, static_cast<float>(impl->width) / impl->scale);
    std::string shown = text;
    if (Measure(text, size) > maxWidth) {
        const auto key = std::make_tuple(text, size, static_cast<int>(maxWidth));
        if (auto it = impl->cut.find(key); it != impl->cut.end()) {
            shown = it->second;
        } else {
            // The longest run of whole UTF-8 characters that fits with the ellipsis. No character
            // is narrower than a fifth of the size, so the search looks at no more than fit.
            const size_t mostThatFit = static_cast<size_t>(maxWidth / std::max(1.0f, size * 0.2f)) + 2;
            std::vector<size_t> starts;
            // Continuation bytes have the form 10xxxxxx and are skipped, so a cut never splits a
            // character.
            for (size_t i = 0; i < text.size() && starts.size() <= mostThatFit; ++i)
                if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
            auto prefix = [&](size_t k) { return text.substr(0, k < starts.size() ? starts[k] : text.size()); };
            size_t lo = 0, hi = starts.size();
            while (lo < hi) {
                // Rounded up so that the loop ends: with lo = 3 and hi = 4, rounding down would
                // give 3 again and again.
                const size_t mid = (lo + hi + 1) / 2;
                if (Measure(prefix(mid) + "…", size) <= maxWidth)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            // With lo = 0 the ellipsis stands alone, even where it is itself wider than the limit.
            shown = prefix(lo) + "…";
            if (impl->cut.size() > 4000) impl->cut.clear();
            impl->cut.emplace(key, shown);
        }
    }
    const auto* t = impl->TextTexture(shown, size);
    if (!t) return 0.0f;
    const float w = static_cast<float>(t->width) / impl->scale, h = static_cast<float>(t->height) / impl->scale;
    // Snapped to whole pixels so that glyph texels meet screen pixels and stay sharp: x = 10.3 at
    // scale 1.5 is 15.45 pixels, drawn at 15, which is 10 points.
    impl->Quad(t->texture, std::round(x * impl->scale) / impl->scale, std::round(y * impl->scale) / impl->scale, w, h, color);
    return w;
}

void HostCanvas::End() {
    Impl& c = *impl;
    for (auto it = c.texts.begin(); it != c.texts.end();) {
        // A text last drawn in frame 100 survives through frame 220 and is deleted at the end of
        // 221.
        if (c.frame - it->second.lastUsed > 120) {
            glDeleteTextures(1, &it->second.texture);
            it = c.texts.erase(it);
        } else {
            ++it;
        }
    }
    glBindVertexArray(0);
}

}  // namespace desktop::app
