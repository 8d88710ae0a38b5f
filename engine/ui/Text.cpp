// Texts: rich-text parsing, line breaking, best fit and the placement of every glyph.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <mutex>

#include <linebreak.h>

#include "engine/ui/UiInternal.h"

namespace engine::ui {

namespace detail {

// Never fails: a byte that does not begin a well-formed sequence becomes U+FFFD and decoding goes
// on with the next byte. There is at most one character per byte, so the reserved size is enough.
std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int length = 0;
        char32_t cp = 0;
        // The high bits of the first byte give the sequence length. A stray continuation byte
        // (0x80 to 0xBF) or a byte from 0xF8 up matches no case and leaves length at 0, which is
        // refused below.
        if (b < 0x80) {
            length = 1;
            cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            length = 2;
            cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3;
            cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4;
            cp = b & 0x07;
        }
        // The length test comes before the continuation bytes are read, so a sequence cut off by
        // the end of the string is not read past it.
        bool ok = length > 0 && i + static_cast<size_t>(length) <= s.size();
        for (int k = 1; ok && k < length; ++k) {
            const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) ok = false;
            // Each continuation byte adds six bits. For E4 BD A0, cp goes from 0x4 to 0x13D to
            // 0x4F60.
            cp = (cp << 6) | (c & 0x3F);
        }
        static constexpr char32_t MIN_FOR_LENGTH[5] = {0, 0, 0x80, 0x800, 0x10000};
        // Refuses characters written with more bytes than they need (C0 80 decodes to 0, below the
        // minimum 0x80 for two bytes), values beyond Unicode, and surrogates.
        if (ok && (cp < MIN_FOR_LENGTH[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            // Only one byte is skipped, so a good character after a broken start survives: E4 41
            // gives U+FFFD and then "A".
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(length);
    }
    return out;
}

// The reverse of DecodeUtf8. The value is not checked here; characters that come out of DecodeUtf8
// are already valid.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA" (optionally in quotes).
std::optional<Color> ParseTagColor(std::string value) {
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    if (value.empty() || value[0] != '#') return std::nullopt;
    value.erase(0, 1);
    if (value.size() != 6 && value.size() != 8) return std::nullopt;
    // Alpha stays 1 when only six digits are given.
    float channels[4] = {1, 1, 1, 1};
    for (size_t k = 0; k < value.size() / 2; ++k) {
        const int hi = HexDigit(value[2 * k]);
        const int lo = HexDigit(value[2 * k + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // Two hex digits make one channel: "80" is 8 * 16 + 0 = 128, which gives about 0.502.
        channels[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace

// Walks the characters once with a stack of colours and a count of open bold spans, and stamps the
// current state on each character kept. The base colour lies at the bottom of the stack and is
// never popped, so colors.back() is always valid.
std::vector<StyledChar> ParseText(const std::string& text, bool richText, const Color& base, bool bold) {
    const std::u32string cps = DecodeUtf8(text);
    std::vector<StyledChar> out;
    out.reserve(cps.size());
    std::vector<Color> colors{base};
    int boldDepth = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        if (richText && cps[i] == U'<') {
            const size_t close = cps.find(U'>', i + 1);
            if (close != std::u32string::npos) {
                std::string tag;
                bool ascii = true;
                for (size_t k = i + 1; k < close; ++k) {
                    // The cast below keeps only the low byte, so U+0162 would turn into "b" and
                    // pass for a tag. The flag prevents that.
                    if (cps[k] >= 0x80) ascii = false;
                    tag.push_back(static_cast<char>(cps[k]));
                }
                std::string lower = tag;
                for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                bool consumed = false;
                if (!ascii) {
                } else if (lower == "/color") {
                    // A closing tag without an open span is not consumed and shows up as ordinary
                    // text.
                    if (colors.size() > 1) {
                        colors.pop_back();
                        consumed = true;
                    }
                } else if (lower == "b") {
                    ++boldDepth;
                    consumed = true;
                } else if (lower == "/b") {
                    if (boldDepth > 0) {
                        --boldDepth;
                        consumed = true;
                    }
                } else if (lower.rfind("color=", 0) == 0) {
                    // The value starts after the six characters of "color=". If it does not parse,
                    // nothing is pushed and the tag stays visible.
                    if (auto c = ParseTagColor(tag.substr(6))) {
                        colors.push_back(*c);
                        consumed = true;
                    }
                }
                if (consumed) {
                    // The loop's own increment then steps past the ">".
                    i = close;
                    continue;
                }
            }
        }
        // An unconsumed "<" is emitted alone and the scan resumes right after it, so a real tag
        // may still follow: "<<b>x" gives "<" and a bold "x".
        out.push_back({cps[i], colors.back(), bold || boldDepth > 0});
    }
    return out;
}

}  // namespace detail

namespace {

using detail::StyledChar;

// Slack in canvas units for comparisons against the rectangle, so that rounding in summed advances
// does not wrap or drop text that fits exactly.
constexpr float FIT_EPSILON = 0.01f;

bool IsSpace(char32_t cp) { return cp == U' ' || cp == U'\t' || cp == 0x3000; }

// Characters between which a line may break without a space.
bool IsCjk(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x2FFFF);
}

// Metrics of the font at one size, with fixed stand-ins when the machine has no font.
struct Metrics {
    const Font* font;
    float size;

    float Advance(char32_t cp) const {
        if (font) return font->Advance(cp, size);
        // Spaces are tested first because U+3000 is also in the IsCjk range. At size 20 a space
        // advances 6, a CJK character 20 and any other character 11.
        if (IsSpace(cp)) return size * 0.3f;
        return IsCjk(cp) ? size : size * 0.55f;
    }
    float Kerning(char32_t a, char32_t b) const { return font ? font->Kerning(a, b, size) : 0.0f; }
    float Ascender() const { return font ? font->Ascender(size) : size * 0.85f; }
    float LineHeight() const { return font ? font->LineHeight(size) : size * 1.15f; }
};

// chars and xs run in parallel and have the same length. penX is the position after the last
// character, trailing spaces included; width is only filled in by Finish.
struct BuiltLine {
    std::vector<size_t> chars;  // indexes into the styled characters
    std::vector<float> xs;      // pen position of each, from the line's start
    float penX = 0;
    float width = 0;  // without trailing spaces
};

// Recomputes positions from zero after characters were moved or removed, since offsets and the
// kerning with a former neighbour no longer hold. It leaves width alone, so Finish has to follow
// once the line is complete.
void Relayout(BuiltLine& line, const std::vector<StyledChar>& chars, const Metrics& m) {
    line.xs.clear();
    line.penX = 0;
    char32_t previous = 0;
    for (size_t index : line.chars) {
        const char32_t cp = chars[index].cp;
        if (previous) line.penX += m.Kerning(previous, cp);
        line.xs.push_back(line.penX);
        line.penX += m.Advance(cp);
        previous = cp;
    }
}

// Reads xs, so positions must be up to date. Trailing spaces stay in the line but not in its
// width; a line of nothing but spaces has width 0.
void Finish(BuiltLine& line, const std::vector<StyledChar>& chars, const Metrics& m) {
    size_t end = line.chars.size();
    while (end > 0 && IsSpace(chars[line.chars[end - 1]].cp)) --end;
    line.width = end == 0 ? 0.0f : line.xs[end - 1] + m.Advance(chars[line.chars[end - 1]].cp);
}

// Where a line may break, after each character, by the Unicode line-breaking rules for Chinese
// text: between ideographs, after spaces, never before closing punctuation (，。、」】）…) nor
// after opening punctuation (「【（…), never at a no-break space.
std::vector<char> BreakOpportunities(const std::vector<StyledChar>& chars) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { init_linebreak(); });
    std::vector<utf32_t> cps(chars.size());
    for (size_t i = 0; i < chars.size(); ++i) cps[i] = static_cast<utf32_t>(chars[i].cp);
    std::vector<char> breaks(chars.size(), LINEBREAK_NOBREAK);
    if (!cps.empty()) set_linebreaks_utf32(cps.data(), cps.size(), "zh", breaks.data());
    return breaks;
}

// Breaks the characters into lines; wrapWidth < 0 breaks only at "\n". `breaks` are the break
// opportunities of the characters (BreakOpportunities).
std::vector<BuiltLine> BreakLines(const std::vector<StyledChar>& chars, const std::vector<char>& breaks, const Metrics& m,
                                  float wrapWidth) {
    std::vector<BuiltLine> lines;
    if (chars.empty()) return lines;
    BuiltLine current;
    bool afterWrap = false;
    for (size_t index = 0; index < chars.size(); ++index) {
        const char32_t cp = chars[index].cp;
        if (cp == U'\r') continue;
        if (cp == U'\n') {
            Finish(current, chars, m);
            lines.push_back(std::move(current));
            current = BuiltLine{};
            afterWrap = false;
            continue;
        }
        // A character that would cross the right edge starts a new line: the line breaks at its
        // last break opportunity, which may carry the end of the line over with it (a comma
        // never starts a line, so the ideograph before it moves along). A line without any
        // opportunity (a long word) is broken before the character. The check is repeated
        // because the moved part may itself still be too long.
        while (wrapWidth >= 0 && !IsSpace(cp) && !current.chars.empty()) {
            const char32_t previous = chars[current.chars.back()].cp;
            const float end = current.penX + m.Kerning(previous, cp) + m.Advance(cp);
            if (end <= wrapWidth + FIT_EPSILON) break;
            size_t at = 0;
            for (size_t k = current.chars.size(); k > 0; --k)
                if (breaks[current.chars[k - 1]] == LINEBREAK_ALLOWBREAK) {
                    at = k;
                    break;
                }
            // Nothing but spaces would stay on this line: break the word here instead.
            bool onlySpaces = true;
            for (size_t k = 0; k < at && onlySpaces; ++k) onlySpaces = IsSpace(chars[current.chars[k]].cp);
            if (onlySpaces) at = current.chars.size();
            BuiltLine next;
            next.chars.assign(current.chars.begin() + static_cast<ptrdiff_t>(at), current.chars.end());
            current.chars.resize(at);
            while (!current.chars.empty() && IsSpace(chars[current.chars.back()].cp)) current.chars.pop_back();
            Relayout(current, chars, m);
            Finish(current, chars, m);
            lines.push_back(std::move(current));
            size_t skip = 0;
            while (skip < next.chars.size() && IsSpace(chars[next.chars[skip]].cp)) ++skip;
            next.chars.erase(next.chars.begin(), next.chars.begin() + static_cast<ptrdiff_t>(skip));
            current = std::move(next);
            Relayout(current, chars, m);
            afterWrap = true;
        }
        // Spaces at a wrap are dropped; spaces after a "\n" are kept.
        if (IsSpace(cp) && current.chars.empty() && afterWrap) continue;
        if (!IsSpace(cp)) afterWrap = false;
        const char32_t previous = current.chars.empty() ? 0 : chars[current.chars.back()].cp;
        if (previous) current.penX += m.Kerning(previous, cp);
        current.chars.push_back(index);
        current.xs.push_back(current.penX);
        current.penX += m.Advance(cp);
    }
    Finish(current, chars, m);
    lines.push_back(std::move(current));
    return lines;
}

// The spacing factor applies only between lines, not to the first one: three lines of height 20 at
// spacing 1.5 take 20 + 2 * 30 = 80.
float BlockHeight(size_t lineCount, float lineHeight, float lineSpacing) {
    if (lineCount == 0) return 0;
    return lineHeight + static_cast<float>(lineCount - 1) * lineHeight * lineSpacing;
}

float WidestLine(const std::vector<BuiltLine>& lines) {
    float w = 0;
    for (const auto& l : lines) w = std::max(w, l.width);
    return w;
}

}  // namespace

FontPtr Text::UsedFont() const {
    if (font) return font;
    return GetEngine().System<UiSystem>().GetResources().DefaultFont();
}

std::string Text::PlainText() const {
    std::string out;
    // Colour and boldness do not matter here, as only the code points are used. Malformed bytes in
    // the text come back as U+FFFD.
    for (const StyledChar& c : detail::ParseText(text, richText, color, false)) detail::AppendUtf8(out, c.cp);
    return out;
}

// Preferred sizes are asked for by every layout step of a fitted text: they are measured again
// only when what they depend on changed.
bool Text::PreferredCache::Matches(const Text& t, const Font* f, float wrap) const {
    return valid && font == f && fontSize == t.fontSize && richText == t.richText && lineSpacing == t.lineSpacing && wrapWidth == wrap &&
           text == t.text;
}

float Text::PreferredWidth() const {
    const FontPtr f = UsedFont();
    if (!preferredWidth.Matches(*this, f.get(), -1.0f)) {
        const Metrics m{f.get(), static_cast<float>(fontSize)};
        const auto chars = detail::ParseText(text, richText, color, fontStyle == FontStyle::Bold);
        preferredWidth = {.valid = true,
                          .text = text,
                          .font = f.get(),
                          .fontSize = fontSize,
                          .richText = richText,
                          .lineSpacing = lineSpacing,
                          .wrapWidth = -1.0f,
                          .value = WidestLine(BreakLines(chars, BreakOpportunities(chars), m, -1.0f))};
    }
    return preferredWidth.value;
}

float Text::PreferredHeight() const {
    const FontPtr f = UsedFont();
    const float wrap = horizontalOverflow == HorizontalWrapMode::Wrap ? std::max(0.0f, GetRectTransform().Size().x) : -1.0f;
    if (!preferredHeight.Matches(*this, f.get(), wrap)) {
        const Metrics m{f.get(), static_cast<float>(fontSize)};
        const auto chars = detail::ParseText(text, richText, color, fontStyle == FontStyle::Bold);
        preferredHeight = {.valid = true,
                           .text = text,
                           .font = f.get(),
                           .fontSize = fontSize,
                           .richText = richText,
                           .lineSpacing = lineSpacing,
                           .wrapWidth = wrap,
                           .value = BlockHeight(BreakLines(chars, BreakOpportunities(chars), m, wrap).size(), m.LineHeight(), lineSpacing)};
    }
    return preferredHeight.value;
}

const TextLayout& Text::Layout() const {
    const FontPtr f = UsedFont();
    const Vec2 rectSize = GetRectTransform().Size();
    Cache& c = cache;
    if (c.valid && c.text == text && c.font == f.get() && c.fontSize == fontSize && c.style == fontStyle && c.alignment == alignment &&
        c.horizontal == horizontalOverflow && c.vertical == verticalOverflow && c.lineSpacing == lineSpacing && c.richText == richText &&
        c.bestFit == resizeTextForBestFit && c.minSize == resizeTextMinSize && c.maxSize == resizeTextMaxSize && c.color == color &&
        c.rectSize == rectSize)
        return c.layout;

    c = Cache{.valid = true,
              .text = text,
              .font = f.get(),
              .fontSize = fontSize,
              .style = fontStyle,
              .alignment = alignment,
              .horizontal = horizontalOverflow,
              .vertical = verticalOverflow,
              .lineSpacing = lineSpacing,
              .richText = richText,
              .bestFit = resizeTextForBestFit,
              .minSize = resizeTextMinSize,
              .maxSize = resizeTextMaxSize,
              .color = color,
              .rectSize = rectSize};

    const auto chars = detail::ParseText(text, richText, color, fontStyle == FontStyle::Bold);
    const std::vector<char> breaks = BreakOpportunities(chars);
    const auto lineHeightAt = [&](int s) { return Metrics{f.get(), static_cast<float>(s)}.LineHeight(); };
    // A label (a Truncate text in a rectangle lower than two lines at its size) is one line: it is
    // never wrapped onto a line it has no room for, it shrinks to its width instead.
    const bool label = !resizeTextForBestFit && verticalOverflow == VerticalWrapMode::Truncate &&
                       BlockHeight(2, lineHeightAt(std::max(1, fontSize)), lineSpacing) > rectSize.y + FIT_EPSILON;
    const float wrap = horizontalOverflow == HorizontalWrapMode::Wrap && !label ? std::max(0.0f, rectSize.x) : -1.0f;
    const auto breakAt = [&](int s, float width) { return BreakLines(chars, breaks, Metrics{f.get(), static_cast<float>(s)}, width); };
    // The lines stay inside the rectangle where the text's overflow settings keep them: below
    // it only with a vertical Overflow (a single line always counts as inside: it is never
    // dropped), beside it only with a horizontal Overflow.
    const auto staysInside = [&](const std::vector<BuiltLine>& candidate, int s) {
        const bool height = verticalOverflow == VerticalWrapMode::Overflow || candidate.size() <= 1 ||
                            BlockHeight(candidate.size(), lineHeightAt(s), lineSpacing) <= rectSize.y + FIT_EPSILON;
        const bool width = horizontalOverflow == HorizontalWrapMode::Overflow || WidestLine(candidate) <= rectSize.x + FIT_EPSILON;
        return height && width;
    };

    int size = fontSize;
    std::vector<BuiltLine> lines;
    bool inside = true;
    if (resizeTextForBestFit) {
        const int high = std::max(resizeTextMinSize, resizeTextMaxSize);
        const int low = std::max(1, std::min(resizeTextMinSize, resizeTextMaxSize));
        size = low;
        for (int s = high; s >= low; --s) {
            auto candidate = breakAt(s, wrap);
            const bool fits = BlockHeight(candidate.size(), lineHeightAt(s), lineSpacing) <= rectSize.y + FIT_EPSILON &&
                              WidestLine(candidate) <= rectSize.x + FIT_EPSILON;
            if (fits || s == low) {
                size = s;
                inside = fits || staysInside(candidate, s);
                lines = std::move(candidate);
                break;
            }
        }
    } else {
        // A text is never cut: one that does not stay inside its rectangle at its size is set at
        // the largest whole size down to resizeTextMinSize at which it does.
        const int low = std::max(1, std::min(fontSize, resizeTextMinSize));
        for (int s = std::max(1, fontSize); s >= low; --s) {
            auto candidate = breakAt(s, wrap);
            inside = staysInside(candidate, s);
            if (inside || s == low) {
                size = s;
                lines = std::move(candidate);
                break;
            }
        }
    }
    // Still too large at the smallest size: every character is shown all the same, a label's line
    // reaching out of its rectangle by its alignment, a taller text running on below it. A best-fit
    // text too large even at its minimum keeps its one line the same way.
    if (!inside && wrap >= 0 && BlockHeight(2, lineHeightAt(size), lineSpacing) > rectSize.y + FIT_EPSILON) lines = breakAt(size, -1.0f);

    const Metrics m{f.get(), static_cast<float>(size)};
    const float lineHeight = m.LineHeight();

    TextLayout& out = c.layout;
    out.fontSize = size;
    out.lineHeight = lineHeight;
    out.cut = !inside;
    const float blockHeight = BlockHeight(lines.size(), lineHeight, lineSpacing);
    out.blockSize = {WidestLine(lines), blockHeight};
    const Vec2 align = AlignmentFractions(alignment);
    const float blockTop = rectSize.y - (rectSize.y - blockHeight) * align.y;
    const float ascender = m.Ascender();
    for (size_t i = 0; i < lines.size(); ++i) {
        const BuiltLine& line = lines[i];
        TextLine placed;
        placed.firstGlyph = out.glyphs.size();
        placed.glyphCount = line.chars.size();
        placed.width = line.width;
        placed.x = (rectSize.x - line.width) * align.x;
        placed.baseline = blockTop - ascender - static_cast<float>(i) * lineHeight * lineSpacing;
        for (size_t k = 0; k < line.chars.size(); ++k) {
            const StyledChar& sc = chars[line.chars[k]];
            out.glyphs.push_back({.codepoint = sc.cp,
                                  .position = {placed.x + line.xs[k], placed.baseline},
                                  .advance = m.Advance(sc.cp),
                                  .color = sc.color,
                                  .bold = sc.bold});
        }
        out.lines.push_back(placed);
    }
    return out;
}

}  // namespace engine::ui
