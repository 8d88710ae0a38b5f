#include "desktop/render/UiPass.h"

#include <algorithm>
#include <cmath>

namespace desktop::render {

using engine::Vec2;
using engine::Vec4;
namespace ui = engine::ui;

namespace {

// The material name of graphics drawn with rounded corners.
constexpr const char* ROUND_RECT = "RoundRect";

const char* UI_VERTEX = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
void main() {
    vUv = aUv;
    vColor = aColor;
    vShape = aShape;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Colours are premultiplied by alpha, and so are the textures (pictures on upload; the glyph atlas
// by its swizzle), so the edges of scaled pictures and glyphs blend without dark fringes.
const char* UI_FRAGMENT = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
uniform sampler2D uTexture;
uniform float uAlphaClip;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
    // Drawing a mask's picture into the stencil: only where it is opaque enough.
    if (fragColor.a < uAlphaClip) discard;
    // The "RoundRect" style: vShape holds the point relative to the quad's centre and the quad's
    // half size (pixels); the corners are cut to a radius of a tenth of the shorter side, with a
    // one-pixel soft edge. Plain quads carry a zero half size.
    if (vShape.z > 0.0 && vShape.w > 0.0) {
        float radius = 0.2 * min(vShape.z, vShape.w);
        vec2 q = abs(vShape.xy) - (vShape.zw - vec2(radius));
        float outside = length(max(q, vec2(0.0))) - radius;
        fragColor *= clamp(0.5 - outside, 0.0, 1.0);
    }
}
)";

// The first enabled graphic of the element: the one the UI counts as drawn.
const ui::Graphic* DrawnGraphic(const engine::Object& object) {
    for (const auto& c : object.Components()) {
        if (c->IsPendingDestroy() || !c->IsEnabled()) continue;
        if (auto* g = dynamic_cast<const ui::Graphic*>(c.get())) return g;
    }
    return nullptr;
}

Vec4 Premultiplied(const Vec4& color, float alpha) {
    const float a = std::clamp(alpha, 0.0f, 1.0f);
    return {std::clamp(color.r, 0.0f, 1.0f) * a, std::clamp(color.g, 0.0f, 1.0f) * a, std::clamp(color.b, 0.0f, 1.0f) * a, a};
}

bool IsIdentity(const engine::Quat& q) { return std::abs(q.x) < 1e-6f && std::abs(q.y) < 1e-6f && std::abs(q.z) < 1e-6f; }

const engine::Object* CanvasObject(const ui::ElementInfo& info) { return info.canvas ? &info.canvas->Owner() : nullptr; }

}  // namespace

// ---- GlyphAtlas ---------------------------------------------------------------------------------

void GlyphAtlas::Init() {
    texture = gl::NewTexture();
    glBindTexture(GL_TEXTURE_2D, texture.Get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, SIZE, SIZE, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    gl::SetSampling(GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE);
    // The white block plain colours use, in the corner above the rows glyphs are packed in.
    const std::uint8_t full[WHITE * WHITE] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, WHITE, WHITE, GL_RED, GL_UNSIGNED_BYTE, full);
    // Coverage is white with that much alpha, premultiplied: every channel reads the red one (set
    // channel by channel, as OpenGL ES has no four-channel swizzle).
    for (GLenum channel : {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A})
        glTexParameteri(GL_TEXTURE_2D, channel, GL_RED);
}

const GlyphAtlas::Glyph* GlyphAtlas::Get(const ui::FontPtr& font, char32_t codepoint, int pixelSize, bool bold) {
    const Key key{font.get(), codepoint, pixelSize, bold};
    if (auto it = glyphs.find(key); it != glyphs.end()) return &it->second;

    const ui::GlyphBitmap bitmap = font->Rasterize(codepoint, pixelSize, bold);
    Glyph glyph;
    glyph.left = bitmap.left;
    glyph.top = bitmap.top;
    // A glyph that could never fit (or has no pixels, like a space) is kept as an empty one.
    const bool drawable = bitmap.width > 0 && bitmap.height > 0 && bitmap.width <= SIZE - 2 && bitmap.height <= SIZE - 2 &&
                          bitmap.coverage.size() >= static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height);
    if (drawable) {
        if (penX + bitmap.width + 1 > SIZE) {
            penX = 1;
            penY += rowHeight + 1;
            rowHeight = 0;
        }
        if (penY + bitmap.height + 1 > SIZE) return nullptr;
        glBindTexture(GL_TEXTURE_2D, texture.Get());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, penX, penY, bitmap.width, bitmap.height, GL_RED, GL_UNSIGNED_BYTE, bitmap.coverage.data());
        glyph.width = bitmap.width;
        glyph.height = bitmap.height;
        glyph.u0 = static_cast<float>(penX) / SIZE;
        glyph.v0 = static_cast<float>(penY) / SIZE;
        glyph.u1 = static_cast<float>(penX + bitmap.width) / SIZE;
        glyph.v1 = static_cast<float>(penY + bitmap.height) / SIZE;
        penX += bitmap.width + 1;
        rowHeight = std::max(rowHeight, bitmap.height);
    }
    fonts.emplace(font.get(), font);
    return &glyphs.emplace(key, glyph).first->second;
}

void GlyphAtlas::Reset() {
    glyphs.clear();
    fonts.clear();
    penX = 1;
    penY = WHITE + 1;
    rowHeight = 0;
}

// ---- UiPass -------------------------------------------------------------------------------------

engine::Result<void> UiPass::Init(GlApi api) {
    auto built = gl::BuildProgram(api, UI_VERTEX, UI_FRAGMENT, "ui");
    if (!built) return built.GetError();
    program = gl::Program(*built);
    screenLocation = glGetUniformLocation(program.Get(), "uScreen");
    alphaClipLocation = glGetUniformLocation(program.Get(), "uAlphaClip");

    vao = gl::NewVertexArray();
    buffer = gl::NewBuffer();
    glBindVertexArray(vao.Get());
    glBindBuffer(GL_ARRAY_BUFFER, buffer.Get());
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, sx)));
    glBindVertexArray(0);

    atlas.Init();
    return {};
}

void UiPass::Draw(engine::Engine& engine, int width, int height, GpuCache& cache) {
    auto* system = engine.FindSystem<ui::UiSystem>();
    if (!system) return;
    system->CollectElements(elements, canvases);
    screenWidth = width;
    screenHeight = height;

    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program.Get());
    glUniform2f(screenLocation, static_cast<float>(width), static_cast<float>(height));
    glActiveTexture(GL_TEXTURE0);
    vertices.clear();
    runs.clear();
    masks.clear();
    stencilLevel = 0;
    scissor.reset();

    for (const ui::ElementInfo& info : elements) {
        // Inactive elements draw nothing and open no mask (everything below them is inactive too).
        if (!info.object || !info.activeInHierarchy) continue;
        // Close the masks by picture this element lies outside of.
        while (!masks.empty() && masks.back().object != info.pictureMask) CloseMask();

        std::optional<ScissorBox> box;
        bool clippedAway = false;
        if (info.clipRect) {
            const long x0 = std::max(0L, std::lround(info.clipRect->x));
            const long y0 = std::max(0L, std::lround(info.clipRect->y));
            const long x1 = std::min<long>(width, std::lround(info.clipRect->x + info.clipRect->width));
            const long y1 = std::min<long>(height, std::lround(info.clipRect->y + info.clipRect->height));
            clippedAway = x1 <= x0 || y1 <= y0;
            if (!clippedAway)
                box = ScissorBox{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
        }
        if (clippedAway) {
            // Wholly clipped away, and so is everything below it; a mask still takes its place
            // among the open ones, so that the masks around it close when they should.
            if (info.mask == ui::MaskKind::Picture) masks.push_back(OpenedMask{.object = info.object});
            continue;
        }
        scissor = box;

        const ui::Graphic* graphic = info.visible ? DrawnGraphic(*info.object) : nullptr;
        if (graphic) {
            const Placement placement = PlacementOf(info);
            if (auto* text = dynamic_cast<const ui::Text*>(graphic)) {
                DrawText(info, *text, placement);
            } else if (auto* image = dynamic_cast<const ui::Image*>(graphic)) {
                DrawImage(info, *image, image->picture, image->preserveAspect, placement, cache);
            } else if (auto* raw = dynamic_cast<const ui::RawImage*>(graphic)) {
                if (!raw->texture && raw->renderTexture)
                    DrawTarget(info, *raw, placement, cache);
                else
                    DrawImage(info, *raw, raw->texture, false, placement, cache);
            }
        }
        // A mask by picture opens whether its own graphic is shown or not.
        if (info.mask == ui::MaskKind::Picture) OpenMask(info, cache);
    }
    while (!masks.empty()) CloseMask();
    Submit();
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindVertexArray(0);
}

UiPass::Placement UiPass::PlacementOf(const ui::ElementInfo& info) {
    Placement placement;
    const engine::Object* canvas = CanvasObject(info);
    for (const engine::Object* o = info.object; o && o != canvas; o = o->Parent()) {
        const engine::Quat q = o->LocalRotation();
        if (IsIdentity(q)) continue;
        const auto* rect = o->GetComponent<ui::RectTransform>();
        if (!rect) continue;
        // Rotation about the element's pivot, seen on the screen plane (x right, y up).
        const glm::mat3 r = glm::mat3_cast(q);
        const glm::mat2 r2(r[0][0], r[0][1], r[1][0], r[1][1]);
        const Vec2 pivot = rect->ScreenPosition();
        const Vec2 t = pivot - r2 * pivot;
        const glm::mat3 a(glm::vec3(r2[0], 0.0f), glm::vec3(r2[1], 0.0f), glm::vec3(t, 1.0f));
        placement.m = a * placement.m;
        placement.rotated = true;
    }
    return placement;
}

UiPass::ImageQuad UiPass::QuadOfImage(const ui::ElementInfo& info, const ui::PicturePtr& picture, bool preserveAspect,
                                      GpuCache& cache) const {
    ImageQuad q;
    ui::Rect r = info.screenRect;
    q.texture = picture ? cache.Picture(picture) : 0;
    if (q.texture && preserveAspect && r.width > 0 && r.height > 0) {
        const float pictureAspect = static_cast<float>(picture->width) / static_cast<float>(picture->height);
        if (r.width / r.height > pictureAspect) {
            const float w = r.height * pictureAspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            const float h = r.width / pictureAspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    q.lo = r.Min();
    q.hi = r.Max();
    if (!q.texture) {
        // A plain colour: the atlas's white texel.
        q.texture = atlas.TextureId();
        q.uvTopLeft = q.uvBottomRight = atlas.WhiteUv();
        return q;
    }
    // A negative scale on the way down from the canvas mirrors the picture.
    const engine::Object* canvas = CanvasObject(info);
    for (const engine::Object* o = info.object; o && o != canvas; o = o->Parent()) {
        if (o->LocalScale().x < 0) std::swap(q.uvTopLeft.x, q.uvBottomRight.x);
        if (o->LocalScale().y < 0) std::swap(q.uvTopLeft.y, q.uvBottomRight.y);
    }
    return q;
}

void UiPass::DrawImage(const ui::ElementInfo& info, const ui::Graphic& graphic, const ui::PicturePtr& picture, bool preserveAspect,
                       const Placement& placement, GpuCache& cache) {
    const ImageQuad q = QuadOfImage(info, picture, preserveAspect, cache);
    Quad(q.texture, q.lo, q.hi, q.uvTopLeft, q.uvBottomRight, Premultiplied(graphic.color, info.alpha), placement,
         graphic.material == ROUND_RECT ? QuadShape::RoundedCorners : QuadShape::Plain);
}

void UiPass::DrawTarget(const ui::ElementInfo& info, const ui::RawImage& raw, const Placement& placement, GpuCache& cache) {
    // What a camera drew into the texture this frame; before any camera has, the plain colour.
    GLuint texture = cache.TargetTexture(raw.renderTexture);
    // A drawn target's rows start at the bottom of the picture.
    Vec2 uv0(0.0f, 1.0f), uv1(1.0f, 0.0f);
    if (!texture) {
        texture = atlas.TextureId();
        uv0 = uv1 = atlas.WhiteUv();
    }
    Quad(texture, info.screenRect.Min(), info.screenRect.Max(), uv0, uv1, Premultiplied(raw.color, info.alpha), placement);
}

void UiPass::DrawText(const ui::ElementInfo& info, const ui::Text& text, const Placement& placement) {
    const ui::FontPtr font = text.UsedFont();
    if (!font || text.color.a <= 0.0f) return;
    const ui::TextLayout& layout = text.Layout();
    if (layout.glyphs.empty()) return;
    // Canvas groups above the text; the glyphs carry their own colours (rich-text spans).
    const float groupAlpha = info.alpha / text.color.a;

    // Pixels per unit of the text's own layout: the canvas scale times the scales down to it.
    Vec2 scale(info.canvas ? info.canvas->Scale() : 1.0f);
    const engine::Object* canvas = CanvasObject(info);
    for (const engine::Object* o = info.object; o && o != canvas; o = o->Parent()) scale *= Vec2(o->LocalScale().x, o->LocalScale().y);
    scale = glm::abs(scale);
    const int pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(layout.fontSize) * scale.y)));
    // Very large glyphs are rasterised at a bounded size and drawn enlarged.
    const int rasterSize = std::min(pixelSize, 256);
    const float k = static_cast<float>(pixelSize) / static_cast<float>(rasterSize);

    const Vec2 origin = info.screenRect.Min();
    for (const ui::PlacedGlyph& g : layout.glyphs) {
        Vec2 pen = origin + g.position * scale;
        if (!placement.rotated) pen = glm::round(pen);
        const GlyphAtlas::Glyph* glyph = atlas.Get(font, g.codepoint, rasterSize, g.bold);
        if (!glyph) {
            // The atlas is full: draw what uses it, then start it over.
            Submit();
            atlas.Reset();
            glyph = atlas.Get(font, g.codepoint, rasterSize, g.bold);
            if (!glyph) continue;
        }
        if (glyph->width == 0 || glyph->height == 0) continue;
        const Vec2 lo = pen + Vec2(static_cast<float>(glyph->left), static_cast<float>(glyph->top - glyph->height)) * k;
        const Vec2 hi = pen + Vec2(static_cast<float>(glyph->left + glyph->width), static_cast<float>(glyph->top)) * k;
        Quad(atlas.TextureId(), lo, hi, {glyph->u0, glyph->v0}, {glyph->u1, glyph->v1}, Premultiplied(g.color, g.color.a * groupAlpha),
             placement);
    }
}

void UiPass::Quad(GLuint texture, Vec2 lo, Vec2 hi, Vec2 uvTopLeft, Vec2 uvBottomRight, const Vec4& c, const Placement& placement,
                  QuadShape shape, RunKind kind) {
    const int stencil = stencilLevel;
    if (runs.empty() || kind != RunKind::Color || runs.back().kind != RunKind::Color || runs.back().texture != texture ||
        runs.back().scissor != scissor || runs.back().stencil != stencil)
        runs.push_back(Run{.kind = kind,
                           .texture = texture,
                           .scissor = scissor,
                           .stencil = stencil,
                           .first = static_cast<GLint>(vertices.size()),
                           .count = 0});
    const Vec2 p00 = placement.Apply({lo.x, lo.y});  // bottom-left
    const Vec2 p10 = placement.Apply({hi.x, lo.y});
    const Vec2 p11 = placement.Apply({hi.x, hi.y});
    const Vec2 p01 = placement.Apply({lo.x, hi.y});
    const Vec2 half = shape == QuadShape::RoundedCorners ? (hi - lo) * 0.5f : Vec2(0.0f);
    const Vertex bl{p00.x, p00.y, uvTopLeft.x, uvBottomRight.y, c.r, c.g, c.b, c.a, -half.x, -half.y, half.x, half.y};
    const Vertex br{p10.x, p10.y, uvBottomRight.x, uvBottomRight.y, c.r, c.g, c.b, c.a, half.x, -half.y, half.x, half.y};
    const Vertex tr{p11.x, p11.y, uvBottomRight.x, uvTopLeft.y, c.r, c.g, c.b, c.a, half.x, half.y, half.x, half.y};
    const Vertex tl{p01.x, p01.y, uvTopLeft.x, uvTopLeft.y, c.r, c.g, c.b, c.a, -half.x, half.y, half.x, half.y};
    for (const Vertex& v : {bl, br, tr, bl, tr, tl}) vertices.push_back(v);
    runs.back().count += 6;
}

void UiPass::OpenMask(const ui::ElementInfo& info, GpuCache& cache) {
    OpenedMask& opened = masks.emplace_back();
    opened.object = info.object;
    // The stencil holds 8 bits: deeper masks than that clip to their rectangles only.
    if (stencilLevel >= 255) return;
    const ImageQuad q = QuadOfImage(info, ui::MaskPicture(*info.object), false, cache);
    Quad(q.texture, q.lo, q.hi, q.uvTopLeft, q.uvBottomRight, Vec4(1.0f), PlacementOf(info), QuadShape::Plain, RunKind::OpenMask);
    opened.drawn = true;
    opened.texture = q.texture;
    std::copy(vertices.end() - 6, vertices.end(), opened.quad);
    ++stencilLevel;
}

void UiPass::CloseMask() {
    const OpenedMask top = masks.back();
    masks.pop_back();
    if (!top.drawn) return;
    // The same quad lowers the stencil where it raised it: only pixels holding this mask's level
    // change, whatever the scissor, so none is needed.
    runs.push_back(Run{.kind = RunKind::CloseMask,
                       .texture = top.texture,
                       .scissor = std::nullopt,
                       .stencil = stencilLevel,
                       .first = static_cast<GLint>(vertices.size()),
                       .count = 6});
    for (const Vertex& v : top.quad) vertices.push_back(v);
    --stencilLevel;
}

void UiPass::Submit() {
    if (runs.empty()) return;
    // The whole queue in one upload into the kept buffer, which grows (doubling) and never shrinks.
    glBindVertexArray(vao.Get());
    glBindBuffer(GL_ARRAY_BUFFER, buffer.Get());
    gl::WriteStream(GL_ARRAY_BUFFER, vertices.data(), vertices.size() * sizeof(Vertex), bufferBytes, 64 * 1024);

    GLuint boundTexture = 0;
    std::optional<ScissorBox> setScissor;
    bool scissorOn = false;
    glDisable(GL_SCISSOR_TEST);
    for (const Run& run : runs) {
        if (run.scissor != setScissor || (run.scissor.has_value() != scissorOn)) {
            if (run.scissor) {
                if (!scissorOn) glEnable(GL_SCISSOR_TEST);
                glScissor(run.scissor->x, run.scissor->y, run.scissor->w, run.scissor->h);
            } else if (scissorOn) {
                glDisable(GL_SCISSOR_TEST);
            }
            scissorOn = run.scissor.has_value();
            setScissor = run.scissor;
        }
        if (run.texture != boundTexture) {
            glBindTexture(GL_TEXTURE_2D, run.texture);
            boundTexture = run.texture;
        }
        switch (run.kind) {
            case RunKind::Color:
                if (run.stencil > 0) {
                    glEnable(GL_STENCIL_TEST);
                    glStencilFunc(GL_EQUAL, run.stencil, 0xFF);
                    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
                } else {
                    glDisable(GL_STENCIL_TEST);
                }
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                glUniform1f(alphaClipLocation, 0.0f);
                break;
            case RunKind::OpenMask:
            case RunKind::CloseMask:
                // Only the stencil changes: where the picture is at least half opaque (the fragments
                // below that are discarded) and inside the masks already open.
                glEnable(GL_STENCIL_TEST);
                glStencilFunc(GL_EQUAL, run.stencil, 0xFF);
                glStencilOp(GL_KEEP, GL_KEEP, run.kind == RunKind::OpenMask ? GL_INCR : GL_DECR);
                glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
                glUniform1f(alphaClipLocation, 0.5f);
                break;
        }
        glDrawArrays(GL_TRIANGLES, run.first, run.count);
    }
    vertices.clear();
    runs.clear();
}

}  // namespace desktop::render
