/*
 * Finds regular and bold Chinese-capable fonts through fontconfig and draws single lines of text
 * with FreeType. Create opens both faces once and the renderer keeps them. Measure and
 * DrawCentered each pass the text to Layout, which decodes the UTF-8, rasterises the glyphs at the
 * canvas's pixel scale and records the box their ink covers. Width and centring both come from
 * that ink box, not from the font's advances or line height.
 */
#include "tools/resources/Text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace resgen {

struct TextRenderer::Faces {
    FT_Library library = nullptr;
    FT_Face regular = nullptr;
    FT_Face bold = nullptr;
    std::string regularFile;
    std::string boldFile;

    // The faces go first, because closing the library also destroys faces still open in it. The
    // null checks let a partly filled object clean up when Create fails midway.
    ~Faces() {
        if (regular) FT_Done_Face(regular);
        if (bold) FT_Done_Face(bold);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {

struct FontLocation {
    std::string file;
    // Picks one face from a collection file that holds several.
    int index = 0;
};

engine::Result<FontLocation> FindFont(int weight) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return engine::MakeError("fontconfig: cannot load the configuration");
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Fontconfig returns the nearest font it has, not necessarily one that meets the request, so
    // coverage is checked separately. Both substitution calls above must run before matching.
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FontLocation location;
    bool found = false;
    if (match) {
        FcChar8* file = nullptr;
        int index = 0;
        FcCharSet* charset = nullptr;
        // The face must cover the labels' ideographs, not only Latin letters.
        const bool coversCjk =
            FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch && FcCharSetHasChar(charset, 0x5BFB);  // 寻
        if (coversCjk && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            // The file name belongs to `match`, so it is copied into a string before the pattern
            // is destroyed.
            location = {reinterpret_cast<const char*>(file), index};
            found = true;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    if (!found) return engine::MakeError("fontconfig: no sans-serif face with Chinese ideographs is installed");
    return location;
}

// Decodes UTF-8; malformed bytes become U+FFFD.
std::vector<char32_t> DecodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits tell how many continuation bytes follow: 0xE5 starts with 1110,
        // so two. A stray continuation byte matches no case and gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 extra bytes. For E5
        // AF BB, cp goes 0x5, 0x16F, 0x5BFB.
        char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + std::size_t(k) >= text.size()) {
                ok = false;
                break;
            }
            const auto next = static_cast<unsigned char>(text[i + std::size_t(k)]);
            if ((next & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Moves on by one byte only, so a valid character after a cut-off sequence survives:
            // E5 41 gives U+FFFD and then "A".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += std::size_t(extra) + 1;
    }
    return out;
}

struct GlyphBitmap {
    int left = 0;  // pixel x of the bitmap's left column, relative to the pen origin
    int top = 0;   // pixel y of the bitmap's top row, relative to the baseline (y down)
    int width = 0;
    int rows = 0;
    // One byte per pixel, 0 to 255, row after row with no padding.
    std::vector<std::uint8_t> coverage;
};

struct Line {
    std::vector<GlyphBitmap> glyphs;
    // The bounds start inside out so that the first inked glyph sets all four. Right and bottom
    // are exclusive, and a line without ink keeps inkRight below inkLeft, which callers test for.
    int inkLeft = INT_MAX;
    int inkTop = INT_MAX;
    int inkRight = INT_MIN;
    int inkBottom = INT_MIN;
    int advance = 0;
};

Line Layout(FT_Face face, std::string_view text, int pixelSize) {
    Line line;
    // A width of 0 means the same as the height.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
    int pen = 0;
    for (char32_t cp : DecodeUtf8(text)) {
        // A character that fails to load or render is left out and takes up no space.
        if (FT_Load_Char(face, FT_ULong(cp), FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING) != 0) continue;
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
        const FT_Bitmap& bm = face->glyph->bitmap;
        GlyphBitmap g;
        g.left = pen + face->glyph->bitmap_left;
        // FreeType measures bitmap_top upwards from the baseline, while rows here count downwards.
        g.top = -face->glyph->bitmap_top;
        g.width = int(bm.width);
        g.rows = int(bm.rows);
        g.coverage.resize(std::size_t(g.width) * std::size_t(g.rows));
        for (int y = 0; y < g.rows; ++y) {
            for (int x = 0; x < g.width; ++x) {
                // The pixels are copied because the next load reuses the face's glyph slot. Source
                // rows are `pitch` bytes apart, which may be more than the width.
                g.coverage[std::size_t(y) * std::size_t(g.width) + std::size_t(x)] = bm.buffer[y * bm.pitch + x];
            }
        }
        // A space has an empty bitmap: it moves the pen but must not stretch the ink box.
        if (g.width > 0 && g.rows > 0) {
            line.inkLeft = std::min(line.inkLeft, g.left);
            line.inkTop = std::min(line.inkTop, g.top);
            line.inkRight = std::max(line.inkRight, g.left + g.width);
            line.inkBottom = std::max(line.inkBottom, g.top + g.rows);
        }
        // Advances are in 64ths of a pixel, so 896 becomes 14; any fraction is dropped at each
        // glyph, keeping the pen on whole pixels.
        pen += int(face->glyph->advance.x >> 6);
        line.glyphs.push_back(std::move(g));
    }
    line.advance = pen;
    return line;
}

}  // namespace

engine::Result<std::unique_ptr<TextRenderer>> TextRenderer::Create() {
    auto regular = FindFont(FC_WEIGHT_REGULAR);
    if (!regular) return regular.GetError();
    auto bold = FindFont(FC_WEIGHT_BOLD);
    if (!bold) return bold.GetError();
    // Created before FreeType starts, so each early return below releases whatever has been opened
    // so far.
    auto faces = std::make_unique<Faces>();
    if (FT_Init_FreeType(&faces->library) != 0) return engine::MakeError("FreeType: cannot start");
    if (FT_New_Face(faces->library, regular->file.c_str(), regular->index, &faces->regular) != 0) {
        return engine::MakeError("FreeType: cannot open " + regular->file);
    }
    if (FT_New_Face(faces->library, bold->file.c_str(), bold->index, &faces->bold) != 0) {
        return engine::MakeError("FreeType: cannot open " + bold->file);
    }
    faces->regularFile = regular->file + " #" + std::to_string(regular->index);
    faces->boldFile = bold->file + " #" + std::to_string(bold->index);
    // The constructor is private, which std::make_unique couldn't call.
    return std::unique_ptr<TextRenderer>(new TextRenderer(std::move(faces)));
}

TextRenderer::TextRenderer(std::unique_ptr<Faces> faces) : faces(std::move(faces)) {}
// Defined here because destroying the unique_ptr needs the complete Faces type, which the header
// only declares.
TextRenderer::~TextRenderer() = default;

std::string TextRenderer::Describe() const { return faces->regularFile + ", " + faces->boldFile; }

float TextRenderer::Measure(const Canvas& canvas, std::string_view text, const TextStyle& style) {
    FT_Face face = style.weight == Weight::Bold ? faces->bold : faces->regular;
    // Design units become whole pixels, at least 1: size 14 at scale 2 gives 28.
    const Line line = Layout(face, text, std::max(1, int(std::lround(style.size * canvas.Scale()))));
    if (line.inkRight <= line.inkLeft) return 0;
    // Ink width, so spaces at either end add nothing.
    return float(line.inkRight - line.inkLeft) / canvas.Scale();
}

void TextRenderer::DrawCentered(Canvas& canvas, std::string_view text, Vec center, const TextStyle& style) {
    FT_Face face = style.weight == Weight::Bold ? faces->bold : faces->regular;
    const Line line = Layout(face, text, std::max(1, int(std::lround(style.size * canvas.Scale()))));
    if (line.inkRight <= line.inkLeft) return;
    const float s = canvas.Scale();
    // Whole-pixel placement keeps the glyph bitmaps unresampled.
    const int originX = int(std::lround(center.x * s - float(line.inkLeft + line.inkRight) / 2.0f));
    // This is the baseline's row. With center.y 20, scale 2 and ink from -20 to 2, it is 40 + 9 =
    // 49, so the ink spans 29 to 51, centred on 40.
    const int originY = int(std::lround(center.y * s - float(line.inkTop + line.inkBottom) / 2.0f));
    auto blit = [&](int dx, int dy, Rgba colour) {
        for (const GlyphBitmap& g : line.glyphs) {
            for (int y = 0; y < g.rows; ++y) {
                for (int x = 0; x < g.width; ++x) {
                    const std::uint8_t c = g.coverage[std::size_t(y) * std::size_t(g.width) + std::size_t(x)];
                    if (c == 0) continue;
                    canvas.Blend(originX + g.left + x + dx, originY + g.top + y + dy, colour, float(c) / 255.0f);
                }
            }
        }
    };
    // The shadow is drawn first so that the text covers it. Its offset is in design units and is
    // scaled like the size.
    if (style.shadow.a > 0) {
        blit(int(std::lround(style.shadowOffset.x * s)), int(std::lround(style.shadowOffset.y * s)), style.shadow);
    }
    blit(0, 0, style.colour);
}

}  // namespace resgen
