#pragma once
// Draws the UI over the frame: every visible element in the UI's drawing order, as one stream of
// textured quads in screen pixels (origin bottom-left, as the UI's screen rectangles are), uploaded
// once and drawn as runs that share a texture, a scissor box and a stencil level. Rectangle masks
// clip by scissor; masks by picture by the stencil.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "desktop/render/GlApi.h"
#include "desktop/render/GpuCache.h"
#include "engine/ui/Ui.h"

namespace desktop::render {

// Glyphs rasterised by the font and packed into one single-channel texture, in rows.
class GlyphAtlas {
public:
    static constexpr int SIZE = 2048;
    static constexpr int WHITE = 4;  // side of the white block in the top-left corner

    struct Glyph {
        int width = 0, height = 0, left = 0, top = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };

    void Init();
    GLuint TextureId() const { return texture.Get(); }
    // A texel of full coverage (white, opaque through the swizzle): plain colour quads sample it,
    // so that they and the glyphs share one texture and one run.
    engine::Vec2 WhiteUv() const { return {0.5f * WHITE / SIZE, 0.5f * WHITE / SIZE}; }
    // The glyph, rasterised on first use. Null when the atlas has no room left: the caller draws
    // what it has queued, calls Reset and asks again.
    const Glyph* Get(const engine::ui::FontPtr& font, char32_t codepoint, int pixelSize, bool bold);
    void Reset();

private:
    using Key = std::tuple<const engine::ui::Font*, char32_t, int, bool>;
    gl::Texture texture;
    std::map<Key, Glyph> glyphs;
    // Keeps every font with glyphs here alive, so its address cannot be reused by another font.
    std::map<const engine::ui::Font*, engine::ui::FontPtr> fonts;
    int penX = 1, penY = WHITE + 1, rowHeight = 0;
};

class UiPass {
public:
    engine::Result<void> Init(GlApi api);
    // Draws into the bound target, which has a stencil buffer cleared to 0 (masks by picture use it).
    void Draw(engine::Engine& engine, int width, int height, GpuCache& cache);

private:
    // (sx, sy) is the corner relative to the quad's centre and (hw, hh) the quad's half size, both in
    // pixels, for quads with rounded corners; zero for plain ones.
    struct Vertex {
        float x, y, u, v, r, g, b, a;
        float sx = 0, sy = 0, hw = 0, hh = 0;
    };
    enum class QuadShape { Plain, RoundedCorners };
    struct ScissorBox {
        int x, y, w, h;
        bool operator==(const ScissorBox&) const = default;
    };
    // Maps an element's unrotated screen points to where they are drawn (rotations of the element
    // and its parents about their pivots).
    struct Placement {
        bool rotated = false;
        glm::mat3 m{1.0f};
        engine::Vec2 Apply(engine::Vec2 p) const {
            if (!rotated) return p;
            const glm::vec3 q = m * glm::vec3(p, 1.0f);
            return {q.x, q.y};
        }
    };
    // A picture's quad as an element draws it.
    struct ImageQuad {
        GLuint texture = 0;
        engine::Vec2 lo{0.0f}, hi{0.0f}, uvTopLeft{0.0f}, uvBottomRight{1.0f};
    };

    // The frame's UI is one stream of quads in one vertex buffer, uploaded once, drawn as runs.
    // A run is drawn one way: plain, or into the stencil buffer for a mask by picture.
    enum class RunKind : std::uint8_t {
        Color,      // drawn where the stencil holds `stencil` (every pixel while no mask is open)
        OpenMask,   // raises the stencil from `stencil` to `stencil` + 1 where the picture is opaque
        CloseMask,  // lowers it back from `stencil` where it was raised
    };
    struct Run {
        RunKind kind = RunKind::Color;
        GLuint texture = 0;
        std::optional<ScissorBox> scissor;
        int stencil = 0;
        GLint first = 0;
        GLsizei count = 0;
    };
    // A mask by picture whose children are being drawn: its quad, kept to close it again.
    struct OpenedMask {
        const engine::Object* object = nullptr;
        bool drawn = false;  // false for a mask wholly clipped away or too deep for the stencil
        GLuint texture = 0;
        Vertex quad[6];
    };

    static Placement PlacementOf(const engine::ui::ElementInfo& info);
    ImageQuad QuadOfImage(const engine::ui::ElementInfo& info, const engine::ui::PicturePtr& picture, bool preserveAspect,
                          GpuCache& cache) const;
    void DrawImage(const engine::ui::ElementInfo& info, const engine::ui::Graphic& graphic, const engine::ui::PicturePtr& picture,
                   bool preserveAspect, const Placement& placement, GpuCache& cache);
    // A raw image showing a render texture.
    void DrawTarget(const engine::ui::ElementInfo& info, const engine::ui::RawImage& raw, const Placement& placement, GpuCache& cache);
    void DrawText(const engine::ui::ElementInfo& info, const engine::ui::Text& text, const Placement& placement);
    // Queues one quad: corners in unrotated screen pixels, uv (0, 0) at the top-left.
    void Quad(GLuint texture, engine::Vec2 lo, engine::Vec2 hi, engine::Vec2 uvTopLeft, engine::Vec2 uvBottomRight,
              const engine::Vec4& premultiplied, const Placement& placement, QuadShape shape = QuadShape::Plain,
              RunKind kind = RunKind::Color);
    // The masks by picture that clip an element: opens the element's own mask (after its graphic is
    // queued), or closes those the next element is no longer inside.
    void OpenMask(const engine::ui::ElementInfo& info, GpuCache& cache);
    void CloseMask();
    // Draws every queued run and empties the queue (the open masks stay open).
    void Submit();

    gl::Program program;
    GLint screenLocation = -1, alphaClipLocation = -1;
    gl::VertexArray vao;
    gl::Buffer buffer;
    size_t bufferBytes = 0;
    GlyphAtlas atlas;

    // Kept between frames, so that a steady frame allocates nothing.
    std::vector<engine::ui::ElementInfo> elements;
    std::vector<engine::ui::Canvas*> canvases;
    std::vector<Vertex> vertices;
    std::vector<Run> runs;
    std::vector<OpenedMask> masks;

    std::optional<ScissorBox> scissor;
    int stencilLevel = 0;  // masks by picture drawn into the stencil and still open
    int screenWidth = 0, screenHeight = 0;
};

}  // namespace desktop::render
