#pragma once
// Draws the UI over the frame: every visible element in the UI's drawing order, as batches of
// textured quads in screen pixels (origin bottom-left, as the UI's screen rectangles are).

#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "desktop/render/GpuCache.h"
#include "engine/ui/Ui.h"

namespace desktop::render {

// Glyphs rasterised by the font and packed into one single-channel texture, in rows.
class GlyphAtlas {
public:
    static constexpr int SIZE = 2048;

    struct Glyph {
        int width = 0, height = 0, left = 0, top = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    };

    void Init();
    GLuint TextureId() const { return texture.Get(); }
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
    int penX = 1, penY = 1, rowHeight = 0;
};

class UiPass {
public:
    engine::Result<void> Init();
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

    static Placement PlacementOf(const engine::ui::ElementInfo& info);
    void DrawImage(const engine::ui::ElementInfo& info, const engine::ui::Graphic& graphic,
                   const engine::ui::PicturePtr& picture, bool preserveAspect, const Placement& placement, GpuCache& cache);
    // A raw image showing a render texture.
    void DrawTarget(const engine::ui::ElementInfo& info, const engine::ui::RawImage& raw, const Placement& placement,
                    GpuCache& cache);
    void DrawText(const engine::ui::ElementInfo& info, const engine::ui::Text& text, const Placement& placement);
    // Queues one quad: corners in unrotated screen pixels, uv (0, 0) at the top-left.
    void Quad(GLuint texture, engine::Vec2 lo, engine::Vec2 hi, engine::Vec2 uvTopLeft, engine::Vec2 uvBottomRight,
              const engine::Vec4& premultiplied, const Placement& placement, QuadShape shape = QuadShape::Plain);
    void SetScissor(std::optional<ScissorBox> box);
    void Flush();

    gl::Program program;
    GLint screenLocation = -1;
    gl::VertexArray vao;
    gl::Buffer buffer;
    gl::Texture white;
    GlyphAtlas atlas;

    std::vector<Vertex> vertices;
    GLuint batchTexture = 0;
    std::optional<ScissorBox> scissor;
    int screenWidth = 0, screenHeight = 0;
};

}  // namespace desktop::render
