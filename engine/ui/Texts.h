#pragma once
// Fonts (FreeType faces found through fontconfig or by file), text layout and the text graphic
// (part of engine/ui/Ui.h).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Pictures.h"

namespace engine::ui {

// ---- Fonts ---------------------------------------------------------------------------------

// One glyph drawn for the screen: an 8-bit coverage mask. `left` and `top` place the mask's
// top-left corner relative to the pen position on the baseline (y up), in pixels.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<std::uint8_t> coverage;
};

// A font face (TrueType, OpenType, or one face of a collection). Metrics scale linearly with the
// size: a size of s canvas units makes the em s units tall. Bold does not change any metric: it
// thickens the outlines when glyphs are drawn (by 1/24 em), so a label lays out the same in both
// styles.
class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Opens face `faceIndex` of the font file at `path`.
    static Result<std::shared_ptr<const Font>> Load(const std::string& path, int faceIndex = 0);

    const std::string& FamilyName() const;
    const std::string& Path() const;
    int FaceIndex() const;

    // Horizontal advance of a character, in units at the given size. Characters the face lacks
    // advance by its missing-glyph box.
    float Advance(char32_t codepoint, float size) const;
    // Kerning adjustment between two characters (usually 0: CJK faces carry no kerning table).
    float Kerning(char32_t left, char32_t right, float size) const;
    // Above the baseline (positive) and below it (negative).
    float Ascender(float size) const;
    float Descender(float size) const;
    // Distance from one baseline to the next at line spacing 1.
    float LineHeight(float size) const;
    bool HasGlyph(char32_t codepoint) const;
    // Renders a glyph at a pixel size, for the renderer.
    GlyphBitmap Rasterize(char32_t codepoint, int pixelSize, bool bold) const;

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};
using FontPtr = std::shared_ptr<const Font>;

// Finds a font file for a family through the system's font configuration. Gives the file and the
// face index, or an error when nothing of that family is installed.
struct FontLocation {
    std::string path;
    int faceIndex = 0;
};
Result<FontLocation> FindSystemFont(const std::string& family);

enum class FontStyle { Normal, Bold };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

// One character placed by the text layout. `position` is the pen position on the baseline, in
// units relative to the lower-left corner of the element's rectangle.
struct PlacedGlyph {
    char32_t codepoint = 0;
    Vec2 position{0.0f};
    float advance = 0;
    Color color{1.0f};
    bool bold = false;
};
struct TextLine {
    size_t firstGlyph = 0;
    size_t glyphCount = 0;
    float x = 0;         // left edge of the line, from the rectangle's left
    float baseline = 0;  // from the rectangle's bottom
    float width = 0;     // without trailing spaces
};
// A text laid out in its rectangle. Valid until the text or its rectangle changes.
struct TextLayout {
    int fontSize = 0;  // the size used (after best fit)
    float lineHeight = 0;
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;
    Vec2 blockSize{0.0f};  // width of the widest line, height of all lines
    // The text does not fit its rectangle even at its smallest size, so part of it lies outside
    // the rectangle (where its overflow settings would keep it inside). No character is ever
    // dropped.
    bool cut = false;
};

// A text in the element's rectangle. Layout: lines break at "\n"; with Wrap, also at the last
// break opportunity before a character that would cross the right edge, by the Unicode
// line-breaking rules for Chinese text (between ideographs and between words; never before
// closing punctuation, after opening punctuation or at a no-break space), or inside a word longer
// than the line; spaces at a break are dropped. A text is never cut: with Truncate, one whose
// lines do not fit the rectangle's height (or, wrapped, its width) is set at the largest whole
// size down to resizeTextMinSize at which they do. A label (a Truncate text without best fit in a
// rectangle lower than two lines at fontSize) is never wrapped: it stays one line and shrinks to
// the width. When no size fits, a label's line reaches out of its rectangle by its alignment and
// a taller text runs on below it, and the layout says `cut`. Line i's baseline lies
// ascender + i * lineHeight * lineSpacing below the top of the text block; the block is aligned
// in the rectangle by `alignment`, each line horizontally within it.
//
// Best fit: the largest whole size from bestFitMaxSize down to bestFitMinSize at which all lines
// fit the rectangle in width and height (bestFitMinSize when none does); fontSize is then unused
// by the drawing, but preferred sizes still use it.
//
// Rich text: "<color=#RRGGBB>", "<color=#RRGGBBAA>" ... "</color>" and "<b>" ... "</b>" spans
// (nestable); the tags are not drawn nor measured. A malformed tag is ordinary text; an unclosed
// span lasts to the end.
class Text : public Graphic {
public:
    Text() { color = TEXT_DEFAULT_COLOR; }

    // Null: the UI font.
    FontPtr font;
    std::string text;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    Alignment alignment = Alignment::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.0f;
    bool richText = true;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    // The text without rich-text tags.
    std::string PlainText() const;
    // The layout in the element's current rectangle.
    const TextLayout& Layout() const;
    // Width of the widest line without wrapping, at fontSize.
    float PreferredWidth() const;
    // Height of all lines at fontSize, wrapped at the rectangle's current width when wrapping is
    // on; 0 for an empty text.
    float PreferredHeight() const;
    // The font used for measuring (font, else the UI font; null when the machine has none).
    FontPtr UsedFont() const;

private:
    struct Cache {
        bool valid = false;
        std::string text;
        const Font* font = nullptr;
        int fontSize = 0;
        FontStyle style = FontStyle::Normal;
        Alignment alignment = Alignment::UpperLeft;
        HorizontalWrapMode horizontal = HorizontalWrapMode::Wrap;
        VerticalWrapMode vertical = VerticalWrapMode::Truncate;
        float lineSpacing = 1;
        bool richText = true;
        bool bestFit = false;
        int minSize = 0, maxSize = 0;
        Color color{0.0f};
        Vec2 rectSize{0.0f};
        TextLayout layout;
    };
    mutable Cache cache;
    struct PreferredCache {
        bool valid = false;
        std::string text;
        const Font* font = nullptr;
        int fontSize = 0;
        bool richText = true;
        float lineSpacing = 1;
        float wrapWidth = -1;  // < 0: not wrapped
        float value = 0;
        bool Matches(const Text& t, const Font* f, float wrap) const;
    };
    mutable PreferredCache preferredWidth, preferredHeight;
};

}  // namespace engine::ui
