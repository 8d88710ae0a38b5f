// Texts: real font metrics, wrapping, best fit, rich text and alignment.

#include "UiTestSupport.h"

namespace engine::ui::test {
namespace {

class TextTest : public UiTest {
protected:
    Text* MakeText(const std::string& value, Vec2 size, int fontSize = 14) {
        Object* o = Box("text", {0, 0, size.x, size.y});
        auto* t = o->AddComponent<Text>();
        t->text = value;
        t->fontSize = fontSize;
        return t;
    }
    FontPtr UiFont() { return Ui().GetResources().DefaultFont(); }

    // The characters of each laid-out line, as UTF-8.
    static std::vector<std::string> Lines(const TextLayout& layout) {
        std::vector<std::string> out;
        for (const TextLine& line : layout.lines) {
            std::u32string s;
            for (size_t i = 0; i < line.glyphCount; ++i) s.push_back(layout.glyphs[line.firstGlyph + i].codepoint);
            std::string utf8;
            for (char32_t c : s) {
                if (c < 0x80)
                    utf8.push_back(static_cast<char>(c));
                else if (c < 0x800)
                    utf8 += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
                else
                    utf8 += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                             static_cast<char>(0x80 | (c & 0x3F))};
            }
            out.push_back(utf8);
        }
        return out;
    }
};

TEST_F(TextTest, UiFontIsACjkFontWithRealMetrics) {
    FontPtr font = UiFont();
    ASSERT_TRUE(font) << "no CJK font installed";
    EXPECT_TRUE(font->FamilyName() == "WenQuanYi Micro Hei" || font->FamilyName() == "Noto Sans CJK SC") << font->FamilyName();
    EXPECT_TRUE(font->HasGlyph(U'寻'));
    // Ideographs are one em wide; Latin letters narrower; lines taller than the em.
    EXPECT_NEAR(font->Advance(U'寻', 14), 14.0f, 1e-3f);
    EXPECT_LT(font->Advance(U'a', 14), 14.0f);
    EXPECT_GT(font->LineHeight(14), 14.0f);
    EXPECT_NEAR(font->Ascender(14) - font->Descender(14), font->LineHeight(14), 1.0f);
    const GlyphBitmap regular = font->Rasterize(U'寻', 28, false);
    const GlyphBitmap bold = font->Rasterize(U'寻', 28, true);
    EXPECT_GT(regular.width, 10);
    EXPECT_GT(bold.width, regular.width);
}

// Four ideographs measure 56 and two measure 28. Bold must not change the width, or a label sized
// for the regular face would start to wrap.
TEST_F(TextTest, PreferredWidthGrowsWithTheTextAndBoldKeepsIt) {
    Text* t = MakeText("寻宝", {300, 40});
    const float two = t->PreferredWidth();
    t->text = "寻宝攻略";
    EXPECT_NEAR(t->PreferredWidth(), 2 * two, 1e-3f);
    EXPECT_NEAR(t->PreferredWidth(), 4 * UiFont()->Advance(U'寻', 14), 1e-3f);
    t->fontStyle = FontStyle::Bold;
    EXPECT_NEAR(t->PreferredWidth(), 2 * two, 1e-3f);
    t->text = "Zanthe 12";
    float sum = 0;
    for (char32_t c : std::u32string(U"Zanthe 12")) sum += UiFont()->Advance(c, 14);
    EXPECT_NEAR(t->PreferredWidth(), sum, 0.5f);  // kerning, if the face has any, is small
    // An empty text takes no height at all, not the height of one blank line.
    t->text = "";
    EXPECT_EQ(t->PreferredWidth(), 0.0f);
    EXPECT_EQ(t->PreferredHeight(), 0.0f);
}

TEST_F(TextTest, WrapsAtTheRectangleWidth) {
    // Three ideographs of 14 fit in 50; ten make four lines.
    Text* t = MakeText("一二三四五六七八九十", {50, 200});
    const TextLayout& layout = t->Layout();
    EXPECT_EQ(Lines(layout), (std::vector<std::string>{"一二三", "四五六", "七八九", "十"}));
    EXPECT_NEAR(t->PreferredHeight(), 4 * UiFont()->LineHeight(14), 1e-3f);
    EXPECT_NEAR(t->PreferredWidth(), 140.0f, 1e-3f);  // unwrapped

    // Latin words break at spaces, and the space at the break is dropped.
    const float w = UiFont()->Advance(U'a', 14);
    t->text = "aaa aaa aaa";
    EnsureRect(t->Owner()).SetSizeDelta({7.5f * w + UiFont()->Advance(U' ', 14), EnsureRect(t->Owner()).sizeDelta.y});
    EXPECT_EQ(Lines(t->Layout()), (std::vector<std::string>{"aaa aaa", "aaa"}));
    // A word longer than the line is broken inside.
    t->text = "aaaaaaaaaa";
    EnsureRect(t->Owner()).SetSizeDelta({4.5f * w, EnsureRect(t->Owner()).sizeDelta.y});
    EXPECT_EQ(Lines(t->Layout()), (std::vector<std::string>{"aaaa", "aaaa", "aa"}));
    t->text = "  aaaaaa";  // leading spaces do not make an empty first line
    EXPECT_EQ(Lines(t->Layout()).front().find('a'), 2u);
    // Explicit line breaks, with leading spaces kept; overflow does not wrap.
    t->text = "ab\n  cd";
    t->horizontalOverflow = HorizontalWrapMode::Overflow;
    EXPECT_EQ(Lines(t->Layout()), (std::vector<std::string>{"ab", "  cd"}));
}

// Three ideographs of 14 are exactly 42, the width of the box. A line that just fills the width
// has to count as fitting, so rounding in the sum must not push the last character down.
TEST_F(TextTest, LabelExactlyAsWideAsItsTextStaysOnOneLine) {
    Text* t = MakeText("乾清宫", {42, 33});
    t->fontStyle = FontStyle::Bold;
    t->alignment = Alignment::MiddleCenter;
    EXPECT_EQ(Lines(t->Layout()), (std::vector<std::string>{"乾清宫"}));
}

// Lines break where Chinese text breaks: never before closing punctuation, never after opening
// punctuation, between words in Latin text, never at a no-break space. Widths are in ems of 14
// (ideographs and full-width punctuation advance one em), plus a little.
struct BreakCase {
    const char* name;
    std::string text;
    float ems;
    std::vector<std::string> lines;
};

TEST_F(TextTest, LinesBreakAsChineseTextDoes) {
    ASSERT_NEAR(UiFont()->Advance(U'，', 14), 14.0f, 1e-3f);
    // Latin widths as the font measures them, in ems.
    const auto ems = [&](std::u32string_view s) {
        float w = 0;
        for (char32_t c : s) w += UiFont()->Advance(c, 14);
        return w / 14.0f;
    };
    const std::vector<BreakCase> cases = {
        {"comma never starts a line", "一二三，四五", 3.1f, {"一二", "三，四", "五"}},
        {"full stop and ellipsis stay with their word", "一二三。四五六……", 3.1f, {"一二", "三。四", "五", "六……"}},
        {"colon", "规则：一二", 2.1f, {"规", "则：", "一二"}},
        {"opening bracket never ends a line", "一二【三】", 3.1f, {"一二", "【三】"}},
        {"closing bracket never starts a line", "一【二】三", 3.1f, {"一", "【二】", "三"}},
        {"corner quotes", "他说「好」了", 3.1f, {"他说", "「好」", "了"}},
        {"Latin breaks between words", "hello world again", ems(U"hello world") + 0.1f, {"hello world", "again"}},
        {"no-break space holds its words", "aa aa\u00A0aa", std::max(ems(U"aa aa"), ems(U"aa\u00A0aa")) + 0.05f, {"aa", "aa\u00A0aa"}},
        {"Latin inside Chinese", "共有three个", 2 + ems(U"three") + 0.1f, {"共有three", "个"}},
    };
    for (const BreakCase& c : cases) {
        Text* t = MakeText(c.text, {c.ems * 14.0f, 400});
        EXPECT_EQ(Lines(t->Layout()), c.lines) << c.name;
        EXPECT_FALSE(t->Layout().cut) << c.name;
    }
}

TEST_F(TextTest, ALabelTooNarrowForItsTextIsSetSmallerNotCut) {
    // The wish button's label: 42 units of text in a box 36 wide and one line high.
    Text* t = MakeText("祝福语", {36, 20});
    t->alignment = Alignment::MiddleCenter;
    EXPECT_EQ(Lines(t->Layout()), (std::vector<std::string>{"祝福语"}));
    EXPECT_EQ(t->Layout().fontSize, 12);
    EXPECT_FALSE(t->Layout().cut);
    EXPECT_NEAR(t->PreferredWidth(), 42.0f, 1e-3f);  // preferred sizes keep fontSize

    // A label is never wrapped onto a line it has no room for: a title of three in a box of two
    // is one line, smaller.
    t->text = "一二三";
    EnsureRect(t->Owner()).SetSizeDelta({31, 1.5f * UiFont()->LineHeight(14)});
    EXPECT_EQ(Lines(t->Layout()), (std::vector<std::string>{"一二三"}));
    EXPECT_EQ(t->Layout().fontSize, 10);

    // A taller text shrinks until all its lines fit the height.
    t->text = "一二三四五六七八";
    EnsureRect(t->Owner()).SetSizeDelta({30, 2.5f * UiFont()->LineHeight(14)});
    EXPECT_LT(t->Layout().fontSize, 14);
    EXPECT_EQ(t->Layout().glyphs.size(), 8u);
    EXPECT_GT(t->Layout().lines.size(), 1u);
    EXPECT_LE(t->Layout().blockSize.y, 2.5f * UiFont()->LineHeight(14) + 0.01f);
    EXPECT_FALSE(t->Layout().cut);

    // Overflow settings are laid out as they say: no shrinking, lines below the rectangle.
    t->verticalOverflow = VerticalWrapMode::Overflow;
    EXPECT_EQ(t->Layout().fontSize, 14);
    EXPECT_EQ(Lines(t->Layout()), (std::vector<std::string>{"一二", "三四", "五六", "七八"}));
    EXPECT_FALSE(t->Layout().cut);
}

TEST_F(TextTest, TextTooLargeEvenAtTheSmallestSizeIsShownWholeAndSaysCut) {
    // A label keeps its one line, reaching out of its rectangle by its alignment.
    Text* t = MakeText("一二三四五六七八九十", {30, 20});
    t->alignment = Alignment::MiddleCenter;
    const TextLayout& label = t->Layout();
    EXPECT_EQ(label.fontSize, 10);
    EXPECT_EQ(Lines(label), (std::vector<std::string>{"一二三四五六七八九十"}));
    EXPECT_NEAR(label.lines[0].x, (30 - 100) / 2.0f, 1e-3f);
    EXPECT_TRUE(label.cut);

    // A taller text runs on below its rectangle with every line.
    t->text = "一二三四五六七八九十一二三四五六七八九十";
    EnsureRect(t->Owner()).SetSizeDelta({30, 2.5f * UiFont()->LineHeight(14)});
    const TextLayout& tall = t->Layout();
    EXPECT_EQ(tall.fontSize, 10);
    EXPECT_EQ(tall.glyphs.size(), 20u);
    EXPECT_EQ(tall.lines.size(), 7u);
    EXPECT_TRUE(tall.cut);
}

TEST_F(TextTest, BestFitChoosesTheLargestSizeThatFits) {
    Text* t = MakeText("2147483647", {60, 20});
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = 6;
    t->resizeTextMaxSize = 40;
    const TextLayout& layout = t->Layout();
    const int used = layout.fontSize;
    EXPECT_LT(used, 14);
    EXPECT_GE(used, 6);
    EXPECT_EQ(layout.lines.size(), 1u);
    EXPECT_LE(layout.blockSize.x, 60.01f);
    EXPECT_LE(layout.blockSize.y, 20.01f);
    // One size larger would not fit on one line in the width.
    float wider = 0;
    for (char32_t c : std::u32string(U"2147483647")) wider += UiFont()->Advance(c, static_cast<float>(used + 1));
    const bool nextFitsHeight = UiFont()->LineHeight(static_cast<float>(used + 1)) <= 20.01f;
    EXPECT_TRUE(wider > 60.01f || !nextFitsHeight);
    // A short text grows up to what the height allows.
    t->text = "1";
    int largest = 6;
    for (int s = 6; s <= 40; ++s)
        if (UiFont()->LineHeight(static_cast<float>(s)) <= 20.01f && UiFont()->Advance(U'1', static_cast<float>(s)) <= 60.01f) largest = s;
    EXPECT_EQ(t->Layout().fontSize, largest);
    // Preferred sizes keep using fontSize.
    EXPECT_NEAR(t->PreferredWidth(), UiFont()->Advance(U'1', 14), 1e-3f);
}

// Tags must vanish before measuring, so the tagged text is as wide as the same words typed
// plainly.
TEST_F(TextTest, RichTextColourSpansAreAppliedAndNotMeasured) {
    Text* t = MakeText("获得<color=#B71106>12</color>金币", {300, 40});
    t->color = COLOR_BLACK;
    EXPECT_EQ(t->PlainText(), "获得12金币");
    Text* plain = MakeText("获得12金币", {300, 40});
    EXPECT_NEAR(t->PreferredWidth(), plain->PreferredWidth(), 1e-4f);

    const TextLayout& layout = t->Layout();
    // Glyph indexes count visible characters only: 0 and 1 are 获得, 2 and 3 the coloured digits, 4
    // and 5 金币. Index 4 shows that the closing tag brings back the text's own colour.
    ASSERT_EQ(layout.glyphs.size(), 6u);
    const Color red{0xB7 / 255.0f, 0x11 / 255.0f, 0x06 / 255.0f, 1.0f};
    EXPECT_EQ(layout.glyphs[0].color, COLOR_BLACK);
    EXPECT_EQ(layout.glyphs[2].codepoint, U'1');
    EXPECT_EQ(layout.glyphs[2].color, red);
    EXPECT_EQ(layout.glyphs[3].color, red);
    EXPECT_EQ(layout.glyphs[4].color, COLOR_BLACK);

    t->text = "<color=#FFFFFF33>a</color><b>b</b>";
    EXPECT_EQ(t->PlainText(), "ab");
    // Eight hex digits carry the alpha last: 0x33 is 51, and 51 / 255 is 0.2.
    EXPECT_NEAR(t->Layout().glyphs[0].color.a, 51 / 255.0f, 1e-6f);
    EXPECT_FALSE(t->Layout().glyphs[0].bold);
    EXPECT_TRUE(t->Layout().glyphs[1].bold);

    // Malformed tags are text; without rich text every tag is text.
    t->text = "<color=#12>x</color>";
    // Two hex digits do not make a colour, so the opening tag stays as text, and its closing tag
    // stays with it.
    EXPECT_EQ(t->PlainText(), "<color=#12>x</color>");
    t->text = "<b>x";
    t->richText = false;
    EXPECT_EQ(t->PlainText(), "<b>x");
}

struct AlignCase {
    Alignment alignment;
    float xFraction;  // of the free width left of the line
    float yFraction;  // of the free height above the block
};

class TextAlignment : public TextTest, public ::testing::WithParamInterface<AlignCase> {};

// Two ideographs are 28 wide, leaving 72 free, so MiddleCenter starts the line at x = 36.
TEST_P(TextAlignment, LineIsPlacedByTheAlignment) {
    const AlignCase& c = GetParam();
    Text* t = MakeText("寻宝", {100, 50});
    t->alignment = c.alignment;
    const TextLayout& layout = t->Layout();
    ASSERT_EQ(layout.lines.size(), 1u);
    const float lineHeight = UiFont()->LineHeight(14);
    EXPECT_NEAR(layout.lines[0].x, (100 - 28) * c.xFraction, 1e-3f);
    // Layout y runs upwards from the bottom of the box. A fraction of 0 puts the top of the block
    // at 50, and 1 puts it one line height above the bottom. The baseline then lies one ascender
    // below that top.
    const float top = 50 - (50 - lineHeight) * c.yFraction;
    EXPECT_NEAR(layout.lines[0].baseline, top - UiFont()->Ascender(14), 1e-3f);
    EXPECT_NEAR(layout.glyphs[1].position.x, layout.lines[0].x + 14, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Nine, TextAlignment,
                         ::testing::Values(AlignCase{Alignment::UpperLeft, 0, 0}, AlignCase{Alignment::UpperRight, 1, 0},
                                           AlignCase{Alignment::MiddleCenter, 0.5f, 0.5f}, AlignCase{Alignment::MiddleLeft, 0, 0.5f},
                                           AlignCase{Alignment::LowerCenter, 0.5f, 1}, AlignCase{Alignment::LowerRight, 1, 1}),
                         [](const auto& info) { return std::string(AlignmentName(info.param.alignment)); });

}  // namespace
}  // namespace engine::ui::test
