// Fonts: FreeType faces measured in font units and scaled linearly, so layouts do not depend on
// any pixel grid; glyphs are rendered at pixel sizes for the renderer. System fonts are found
// through fontconfig.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H

#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "engine/ui/Ui.h"

namespace engine::ui {

// Opens font faces, answers layout questions from them and renders glyphs. Load fills an Impl,
// which owns the library and face for the life of the Font. Advance, Kerning, HasGlyph and
// Rasterize get their glyph index through Lookup, which fills a cache even from const calls, and
// Rasterize also changes the size and glyph slot of the face. None of this takes a lock, so one
// Font must not be used from two threads at once. FindSystemFont stands apart: under its own mutex
// it turns a family name into the path and face index that Load takes.
struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string path;
    std::string family;
    int faceIndex = 0;
    float unitsPerEm = 1000;

    struct Glyph {
        FT_UInt index = 0;
        long advance = 0;  // font units
    };
    // Entries are never dropped, and references to them survive later insertions, so Lookup can
    // return one.
    mutable std::unordered_map<char32_t, Glyph> glyphs;

    // The face goes first, because closing the library also frees its faces. The null checks cover
    // a Load that failed halfway.
    ~Impl() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    const Glyph& Lookup(char32_t cp) const {
        auto it = glyphs.find(cp);
        if (it != glyphs.end()) return it->second;
        Glyph g;
        // An unmapped character gives index 0, the font's missing-glyph shape. It is cached like
        // the others, so its advance is that of this shape.
        g.index = FT_Get_Char_Index(face, cp);
        FT_Fixed advance = 0;
        // Without scaling the advance comes in font units; if the call fails it stays 0.
        if (FT_Get_Advance(face, g.index, FT_LOAD_NO_SCALE, &advance) == 0) g.advance = advance;
        return glyphs.emplace(cp, g).first->second;
    }
};

Font::Font(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}
Font::~Font() = default;

Result<std::shared_ptr<const Font>> Font::Load(const std::string& path, int faceIndex) {
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0) return Error{"font library could not be started"};
    if (FT_New_Face(impl->library, path.c_str(), faceIndex, &impl->face) != 0)
        return Error{"font '" + path + "' face " + std::to_string(faceIndex) + " could not be opened"};
    // Rejecting 0 units per em here keeps the divisions in the metric methods defined.
    if (!FT_IS_SCALABLE(impl->face) || impl->face->units_per_EM == 0) return Error{"font '" + path + "' has no outlines"};
    impl->path = path;
    impl->faceIndex = faceIndex;
    impl->family = impl->face->family_name ? impl->face->family_name : "";
    impl->unitsPerEm = static_cast<float>(impl->face->units_per_EM);
    return std::shared_ptr<const Font>(new Font(std::move(impl)));
}

const std::string& Font::FamilyName() const { return impl->family; }
const std::string& Font::Path() const { return impl->path; }
int Font::FaceIndex() const { return impl->faceIndex; }

// An advance of 1024 in a face of 2048 units per em gives 10 at size 20.
float Font::Advance(char32_t codepoint, float size) const {
    return static_cast<float>(impl->Lookup(codepoint).advance) * size / impl->unitsPerEm;
}

float Font::Kerning(char32_t left, char32_t right, float size) const {
    if (!FT_HAS_KERNING(impl->face)) return 0;
    FT_Vector k{0, 0};
    if (FT_Get_Kerning(impl->face, impl->Lookup(left).index, impl->Lookup(right).index, FT_KERNING_UNSCALED, &k) != 0) return 0;
    return static_cast<float>(k.x) * size / impl->unitsPerEm;
}

float Font::Ascender(float size) const { return static_cast<float>(impl->face->ascender) * size / impl->unitsPerEm; }

float Font::Descender(float size) const { return static_cast<float>(impl->face->descender) * size / impl->unitsPerEm; }

// With height 0, ascender 800, descender -200 and 1000 units per em, size 20 gives 20.
float Font::LineHeight(float size) const {
    const float units = static_cast<float>(impl->face->height);
    // Some faces leave the line height at 0; ascender minus descender is the least it can be.
    const float fallback = static_cast<float>(impl->face->ascender - impl->face->descender);
    return std::max(units, fallback) * size / impl->unitsPerEm;
}

bool Font::HasGlyph(char32_t codepoint) const { return impl->Lookup(codepoint).index != 0; }

// Any failure returns an empty bitmap. The pixel size set on the face does not disturb the
// metrics, which are read unscaled.
GlyphBitmap Font::Rasterize(char32_t codepoint, int pixelSize, bool bold) const {
    GlyphBitmap out;
    if (pixelSize <= 0) return out;
    FT_Face face = impl->face;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return out;
    // Embedded bitmaps are skipped so that the slot holds an outline, which bold needs.
    if (FT_Load_Glyph(face, impl->Lookup(codepoint).index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) return out;
    FT_GlyphSlot slot = face->glyph;
    if (bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // 1/24 em, in 26.6 pixels.
        const FT_Pos strength = static_cast<FT_Pos>(pixelSize) * 64 / 24;
        // Must precede rendering, as it works on the outline. At 24 pixels the strength is 64, one
        // whole pixel. Advance takes no account of it.
        FT_Outline_Embolden(&slot->outline, strength);
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return out;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    // The slot's bitmap is overwritten by the next glyph loaded, so the coverage is copied out,
    // rows packed without padding.
    out.coverage.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    const int pitch = bitmap.pitch;
    for (int row = 0; row < out.height; ++row) {
        // A negative pitch stores the bottom row first: with 3 rows and pitch -8, row 0 is read
        // from byte 16. Output is top row first either way.
        const unsigned char* src = pitch >= 0 ? bitmap.buffer + row * pitch : bitmap.buffer + (out.height - 1 - row) * (-pitch);
        std::copy(src, src + out.width, out.coverage.begin() + static_cast<ptrdiff_t>(row) * out.width);
    }
    return out;
}

// ---- System fonts -----------------------------------------------------------------------------

namespace {

Result<FontLocation> QueryFontconfig(const std::string& family) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return Error{"font configuration could not be loaded"};
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
    // Both substitutions must run before the match. They may add other families to the pattern,
    // hence the check of the result's name below.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    Result<FontLocation> out = Error{"no font of the family '" + family + "' is installed"};
    if (match) {
        // fontconfig always offers something; only a face of the asked family will do.
        bool sameFamily = false;
        FcChar8* name = nullptr;
        // A face can carry several family names; one equal to the request, ignoring case, is
        // enough. A generic alias that resolves to a differently named family therefore counts as
        // not installed.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
            if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) sameFamily = true;
        FcChar8* file = nullptr;
        int index = 0;
        if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            // The file string belongs to the match, so the path is taken before the match is
            // destroyed.
            out = FontLocation{.path = reinterpret_cast<const char*>(file), .faceIndex = index};
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return out;
}

}  // namespace

Result<FontLocation> FindSystemFont(const std::string& family) {
    // Loading the font configuration takes a while; the installed fonts do not change while the
    // program runs, so each family is looked up once.
    static std::mutex mutex;
    static std::unordered_map<std::string, Result<FontLocation>> found;
    std::lock_guard lock(mutex);
    auto it = found.find(family);
    // The lock is held during the query, so a second caller waits instead of loading the
    // configuration again. Failures are kept too: a family once not found stays so until the
    // program restarts.
    if (it == found.end()) it = found.emplace(family, QueryFontconfig(family)).first;
    return it->second;
}

}  // namespace engine::ui
