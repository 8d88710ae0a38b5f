#pragma once
// The engine's UI: elements laid out with layout rectangles on a canvas that scales to the screen,
// pictures and texts, buttons, sliders, scroll areas, masks, list layouts, content-size fitting,
// canvas groups, and the event system that turns fingers into presses, clicks and drags.
//
// Elements are ordinary scene objects under an object that carries a `Canvas`. An object is a UI
// element when it has a `RectTransform`; `CreateElement` makes one. All numbers of the layout are
// in the canvas's units (see `Canvas`); screen positions are pixels with the origin at the
// bottom-left corner and y up, as touches are.
//
//     engine::Object* canvas = engine::ui::CreateCanvas(engine, "Canvas");
//     engine::Object* box = engine::ui::CreateElement(engine, "toast", canvas);
//     engine::ui::EnsureRect(*box).Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0, 0}, {144, 44});
//     box->AddComponent<engine::ui::Image>()->SetPicture("bc_square_v");
//
// Drawing order is tree order, depth first: a parent before its children, later siblings over
// earlier ones; canvases by `sortingOrder`, then in tree order. The UI system (`UiSystem`) lays
// everything out once a frame in the layout step, and handles fingers before `Update`, so a click
// handler runs in the frame the finger lifts. docs/ui.md describes the rules in full.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Engine.h"

namespace engine::ui {

// RGBA, each 0 to 1, straight alpha.
using Color = Vec4;
inline constexpr Color COLOR_WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color COLOR_BLACK{0.0f, 0.0f, 0.0f, 1.0f};
// The colour a new text starts with: dark grey.
inline constexpr Color TEXT_DEFAULT_COLOR{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};

// The layer for UI objects that take part in layer-based filtering (buttons, bars).
inline constexpr int UI_LAYER = 5;

// "#RRGGBBAA", upper case, each channel rounded to the nearest byte.
std::string ColorToHex(const Color& color);

// ---- Geometry ------------------------------------------------------------------------------

// An axis-aligned rectangle: (x, y) is the lower-left corner.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + width, y + height}; }
    Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vec2 Size() const { return {width, height}; }
    // Edges count as inside.
    bool Contains(Vec2 point) const {
        return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height;
    }
};

// The nine positions of a text in its rectangle, or of a list layout's children in the list.
enum class Alignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};
// "UpperLeft" ... "LowerRight".
const char* AlignmentName(Alignment alignment);
// How far along each axis the aligned block sits: x 0 left, 0.5 centre, 1 right; y 0 upper,
// 0.5 middle, 1 lower (measured from the top, as list layouts and texts fill from the top).
Vec2 AlignmentFractions(Alignment alignment);

enum class Axis { Horizontal = 0, Vertical = 1 };

// ---- Pictures ------------------------------------------------------------------------------

// A decoded picture: `width * height` pixels of 8-bit RGBA (straight alpha), top row first.
// Shared and immutable once made.
struct Picture {
    // The resource name it was loaded by, or whatever its maker calls it (a URL for downloads).
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};
using PicturePtr = std::shared_ptr<const Picture>;

// Decodes PNG or JPEG bytes into a picture named `name`. Corrupt or unsupported data, or a
// picture larger than 16384 pixels on a side, gives an error.
Result<PicturePtr> DecodePicture(std::span<const std::uint8_t> bytes, std::string name);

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

// ---- Resources by name ---------------------------------------------------------------------

struct UiSettings {
    // Where pictures and fonts by name are looked up: picture "Fireworks/fireworks_btn" is the
    // file <resourceRoot>/Fireworks/fireworks_btn.png.
    std::string resourceRoot;
    // The UI font. Empty: found through the system's font configuration, preferring
    // "WenQuanYi Micro Hei", then "Noto Sans CJK SC".
    std::string fontPath;
    int fontFace = 0;
};

// Pictures and fonts that come with the app, by name. Lookups are cached for the life of the
// resources (a name is read from disk once, found or not).
class Resources {
public:
    explicit Resources(Log& log);
    void Configure(const UiSettings& settings);
    const UiSettings& Settings() const { return settings; }

    // The picture of that name, or null when there is none (nothing is logged: a missing picture
    // is an image without a picture). Names are relative: one with "..", a leading '/', a
    // backslash or a NUL names nothing.
    PicturePtr GetPicture(const std::string& name);
    // A font file <resourceRoot>/<name>.ttf, .otf or .ttc (face 0), or null.
    FontPtr GetFont(const std::string& name);
    // The UI font (see UiSettings). Null only when the machine has no usable font; the error is
    // logged once and texts then measure with fixed advances (see Text).
    FontPtr DefaultFont();

private:
    Log& log;
    UiSettings settings;
    std::map<std::string, PicturePtr> pictures;
    std::map<std::string, FontPtr> fonts;
    FontPtr defaultFont;
    bool defaultFontTried = false;
};

// ---- Events --------------------------------------------------------------------------------

// A list of callbacks. Invoke calls a snapshot, so a callback may add or remove listeners.
template <class... Args>
class UiEvent {
public:
    void AddListener(std::function<void(Args...)> fn) { listeners.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners.clear(); }
    size_t ListenerCount() const { return listeners.size(); }
    void Invoke(Args... args) const {
        auto snapshot = listeners;
        for (auto& fn : snapshot)
            if (fn) fn(args...);
    }

private:
    std::vector<std::function<void(Args...)>> listeners;
};

// What a finger event carries. The data is transient: do not keep a reference to it.
struct PointerEventData {
    int fingerId = 0;
    Vec2 position{0.0f};       // screen pixels, origin bottom-left
    Vec2 delta{0.0f};          // movement since the previous event of this finger, pixels
    Vec2 pressPosition{0.0f};  // where the finger came down
};

// Interfaces a component implements to receive finger events. An event goes to the components
// of the nearest object, from the element under the finger up through its parents, that has an
// active and enabled component implementing it; every such component of that object receives it.
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& event) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    // Sent to the object that received the press, wherever the finger is lifted.
    virtual void OnPointerUp(const PointerEventData& event) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    // Pressed and released over the same handler, with no drag taken over by someone else.
    virtual void OnPointerClick(const PointerEventData& event) = 0;
};
class BeginDragHandler {
public:
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& event) = 0;
};
class DragHandler {
public:
    virtual ~DragHandler() = default;
    // Sent for every movement of the finger while dragging (never for a finger at rest).
    virtual void OnDrag(const PointerEventData& event) = 0;
    // With the threshold a drag begins once the finger is DRAG_THRESHOLD_PIXELS from where it
    // came down; without it at the first movement.
    virtual bool UseDragThreshold() const { return true; }
};
class EndDragHandler {
public:
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& event) = 0;
};

inline constexpr float DRAG_THRESHOLD_PIXELS = 10.0f;

// ---- Elements ------------------------------------------------------------------------------

class Canvas;

// The layout rectangle of a UI element, relative to its parent element, in canvas units.
//  - anchorMin, anchorMax: fractions 0..1 of the parent's width and height; the lower-left and
//    upper-right anchors (equal for a point anchor);
//  - pivot: fractions 0..1 of the element's own size; its reference point (0,0 lower left);
//  - anchoredPosition: offset of the pivot from the anchor reference point (the point between the
//    anchors at the pivot's fractions); x right, y up; z is carried along;
//  - sizeDelta: width and height, added to the span between the anchors (so 0,0 with anchors
//    0,0 and 1,1 fills the parent).
// A new rectangle has point anchors and pivot at 0.5, 0.5, position 0, and size 100 x 100.
// The object's local scale scales the element (and its children) about its pivot; rotation is
// only drawn, never used for hit tests. The layout writes the object's local position (the pivot
// relative to the parent's pivot): move elements through the rectangle.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec3 anchoredPosition{0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};

    // Sets all five members in this order.
    void Set(Vec2 newAnchorMin, Vec2 newAnchorMax, Vec2 newPivot, Vec3 newAnchoredPosition, Vec2 newSizeDelta);

    // The computed width and height (own units, before scale).
    Vec2 Size() const;
    // The rectangle relative to the pivot, in own units: (-pivot * size, size).
    Rect LocalRect() const;
    // Where the element lies on its canvas, in canvas units from the canvas's lower-left corner.
    Rect CanvasRect() const;
    // The same in screen pixels.
    Rect ScreenRect() const;
    // The pivot on the screen, in pixels.
    Vec2 ScreenPosition() const;
    // Moves the element (through anchoredPosition) so that its pivot lies at this screen point;
    // z of anchoredPosition is kept.
    void SetScreenPosition(Vec2 pixels);
    // Gives the element this size along the axis with its current anchors (sizeDelta absorbs the
    // anchors' span).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // The size of the parent element's rectangle (the canvas size for a top-level element).
    Vec2 ParentSize() const;
    // The canvas this element belongs to (the topmost canvas above it), or null.
    Canvas* RootCanvas() const;

protected:
    void Awake() override;
};

// The RectTransform of an object, added when it has none.
RectTransform& EnsureRect(Object& object);
// A new UI element: an object with a RectTransform under `parent`, keeping its local values.
Object* CreateElement(Engine& engine, std::string name, Object* parent);

enum class ScaleMode {
    // One canvas unit is `scaleFactor` pixels.
    ConstantPixelSize,
    // scale = 2^((1 - match) * log2(screenW / refW) + match * log2(screenH / refH)).
    ScaleWithScreenSize,
};

// The default reference resolution: a portrait phone in points. With match 0.5 the scale is
// sqrt(screen area / reference area), the same in portrait and landscape, so an element keeps its
// size on the screen when the device turns.
inline constexpr Vec2 REFERENCE_RESOLUTION{375.0f, 812.0f};
inline constexpr float DEFAULT_MATCH_WIDTH_OR_HEIGHT = 0.5f;

// The root of a tree of UI elements, covering the whole screen. The canvas size in units is the
// screen size in pixels divided by the scale; both follow the platform's screen (size and
// orientation) at every use. A canvas under another canvas is an ordinary element of the outer
// one.
class Canvas : public Component {
public:
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution = REFERENCE_RESOLUTION;
    float matchWidthOrHeight = DEFAULT_MATCH_WIDTH_OR_HEIGHT;
    float scaleFactor = 1.0f;  // for ConstantPixelSize
    // Canvases draw in increasing order (and receive fingers in decreasing order).
    int sortingOrder = 0;

    // Pixels per canvas unit.
    float Scale() const;
    // Width and height in canvas units.
    Vec2 Size() const;
    Vec2 ScreenSize() const;
    Vec2 ScreenToCanvas(Vec2 pixels) const { return pixels / Scale(); }
    Vec2 CanvasToScreen(Vec2 units) const { return units * Scale(); }

protected:
    void Awake() override;
};

// An object with a Canvas and a RectTransform at the root of the scene (or under parent).
Object* CreateCanvas(Engine& engine, std::string name, Object* parent = nullptr);

// ---- Graphics ------------------------------------------------------------------------------

// Something drawn in the element's rectangle. Raycast targets catch fingers (also when fully
// transparent: a clear full-screen image is a tap catcher).
class Graphic : public Component {
public:
    Color color = COLOR_WHITE;
    bool raycastTarget = true;
    // A named drawing style the renderer applies to the graphic, or empty for the plain one.
    // "RoundRect" draws the graphic with rounded corners (a radius of one tenth of its shorter side).
    std::string material;

    RectTransform& GetRectTransform() const { return EnsureRect(Owner()); }

protected:
    void Awake() override;
};

// A picture by name, or a plain colour rectangle when it has no picture; the colour tints it.
class Image : public Graphic {
public:
    PicturePtr picture;
    // Draws the picture at its aspect ratio, centred in the rectangle.
    bool preserveAspect = false;

    // The app picture of that name; a missing name leaves the image without a picture.
    void SetPicture(const std::string& name);
    // The picture's name, or empty without a picture.
    std::string PictureName() const { return picture ? picture->name : std::string(); }
    // Makes the rectangle as large as the picture (one unit per pixel).
    void SetNativeSize();
};

// A picture handed over directly (downloaded pictures, photos).
class RawImage : public Graphic {
public:
    PicturePtr texture;
};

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
    Vec2 blockSize{0.0f};  // width of the widest line, height of all lines kept
    bool truncated = false;
};

// A text in the element's rectangle. Layout: lines break at "\n"; with Wrap, also before a word
// that would cross the right edge (between words at spaces, between any two CJK characters, or
// inside a word longer than the line); spaces at a break are dropped. With Truncate, lines below
// the rectangle's bottom edge are dropped, the first line is always kept. Line i's baseline lies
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
};

// Clips the element's children to its rectangle: outside it they are neither drawn nor hit.
// The element's own graphic is drawn only with showMaskGraphic (it still catches fingers).
class Mask : public Component {
public:
    bool showMaskGraphic = true;
};

// Clips the element's children to its rectangle; has no graphic of its own.
class RectMask2D : public Component {};

// Settings for a subtree: alpha multiplies down the tree; without interactable the buttons and
// sliders below take no clicks; without blocksRaycasts nothing below catches fingers.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// ---- Controls ------------------------------------------------------------------------------

// A control that can be switched off (interactable), here or through a canvas group above it.
class Selectable : public Component {
public:
    bool interactable = true;
    Handle<Graphic> targetGraphic;

    bool IsInteractable() const;
};

class Button : public Selectable, public PointerClickHandler {
public:
    UiEvent<> onClick;
    void OnPointerClick(const PointerEventData& event) override;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between minValue and maxValue, shown by a fill and a handle: the fill's anchors span
// from the start to the value's fraction, the handle's anchors sit at it. A press or drag on the
// slider sets the value from the finger's place along the handle's (or else the fill's) parent.
class Slider : public Selectable, public PointerDownHandler, public DragHandler {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;
    UiEvent<float> onValueChanged;

    float Value() const { return value; }
    // Clamped (and rounded with wholeNumbers); onValueChanged runs when it changes.
    void SetValue(float newValue);
    void SetValueWithoutNotify(float newValue);
    float NormalizedValue() const;
    void SetNormalizedValue(float fraction);
    // Places the fill and the handle for the value (also done by every layout step).
    void UpdateVisuals();

    void OnPointerDown(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    bool UseDragThreshold() const override { return false; }

private:
    void Set(float newValue, bool notify);
    void SetFromPointer(Vec2 screenPosition);
    float value = 0.0f;
};

// A standard slider under parent: "Background" (anchors (0, 0.25)-(1, 0.75)), "Fill Area" (the
// same anchors, inset 5 left and 15 right) with "Fill", and "Handle Slide Area" (inset 10 each
// side) with "Handle" (20 wide). The slider's rectangle is 160 x 20; pictures are left to the
// caller.
Slider* CreateSlider(Engine& engine, std::string name, Object* parent);

// A scroll area: the content element moves inside the viewport (the scroll area's own rectangle
// when no viewport is set) when dragged along the enabled axes, and always stays clamped: a
// content larger than the viewport covers it, a smaller one rests where its pivot puts it. There
// is no inertia: the content stops where the finger leaves it.
// Normalised position: x 0 shows the content's left edge, 1 its right edge; y 0 its bottom, 1 its
// top; 0 on an axis where the content is not larger than the viewport.
class ScrollRect : public Component, public BeginDragHandler, public DragHandler, public EndDragHandler {
public:
    Handle<RectTransform> content;
    Handle<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    UiEvent<Vec2> onValueChanged;

    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float x);
    void SetVerticalNormalizedPosition(float y);
    bool IsDragging() const { return dragging; }
    // Moves the content back inside the viewport (also done by every layout step).
    void Clamp();

    void OnBeginDrag(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnEndDrag(const PointerEventData& event) override;

private:
    void SetAxisNormalized(int axis, float fraction);
    void NotifyIfMoved();
    bool dragging = false;
    Vec2 dragStartPointer{0.0f};
    Vec2 dragStartContent{0.0f};
    Vec2 lastNotified{-1.0f};
};

// ---- Layout --------------------------------------------------------------------------------

struct Padding {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
};

// Places the element's children in a row or column. The children keep their own sizes (the
// layout never resizes them); their anchors become the list's top-left corner. Only active
// children with a RectTransform take part. The block of children (with padding and spacing) is
// aligned by childAlignment along both axes; each child is aligned across the list's direction.
class LayoutGroup : public Component {
public:
    Padding padding;
    float spacing = 0;
    Alignment childAlignment = Alignment::UpperLeft;

    // The size that just holds the children with padding and spacing.
    virtual Vec2 PreferredSize() const = 0;
    // Positions the children (run by the layout step).
    virtual void ArrangeChildren() = 0;

protected:
    std::vector<RectTransform*> LayoutChildren() const;
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    Vec2 PreferredSize() const override;
    void ArrangeChildren() override;
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    Vec2 PreferredSize() const override;
    void ArrangeChildren() override;
};

enum class FitMode { Unconstrained, MinSize, PreferredSize };

// Sizes the element to its content along each axis that is not Unconstrained: to a list layout's
// preferred size, else a text's (a text "as high as its text"), else its picture's. MinSize
// gives 0 for texts and pictures and the preferred size for list layouts.
class ContentSizeFitter : public Component {
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
};

// The preferred size of an element's content (as ContentSizeFitter uses it).
Vec2 PreferredSizeOf(const Object& element);

// ---- The UI system -------------------------------------------------------------------------

// One element as seen in drawing order, with its computed geometry.
struct ElementInfo {
    Object* object = nullptr;
    RectTransform* rect = nullptr;
    Canvas* canvas = nullptr;
    Rect canvasRect;
    Rect screenRect;
    bool activeInHierarchy = false;
    // Alpha of its graphic (1 without one) times the canvas groups' alphas above it; 0 for a mask
    // graphic that is not shown or a disabled graphic.
    float alpha = 1.0f;
    // Inside the masks above it (screen pixels); empty optional when no mask clips it.
    std::optional<Rect> clipRect;
    // Active, alpha > 0, and not wholly outside the masks above it.
    bool visible = false;
    // Catches fingers: active, with an enabled graphic that is a raycast target, and no canvas
    // group at or above it that lets fingers through.
    bool raycastTarget = false;
};

class UiSystem : public EngineSystem {
public:
    explicit UiSystem(Engine& engine);

    // Resource root and font; may be called again (cached pictures and fonts are dropped).
    void Configure(const UiSettings& settings);
    Resources& GetResources() { return resources; }

    // Layout step: fitters and list layouts, then sliders and scroll areas. Runs in
    // FramePhase::Layout; callable directly (tests, dumps).
    void LayoutNow();

    // Is the finger (a touch of this frame) over an element that catches fingers? Answered as
    // the event system saw it this frame, before any handler ran (so a tap that closed a panel
    // still counts as over the UI); for an unknown finger, false.
    bool IsPointerOverUI(int fingerId) const;
    // The topmost element that catches fingers at this screen point, or null.
    Object* Raycast(Vec2 screenPosition) const;

    // Every element of every canvas, in drawing order (inactive ones included).
    std::vector<ElementInfo> Elements() const;
    // Root canvases in drawing order (active ones only).
    std::vector<Canvas*> Canvases() const;

    void OnFrame(FramePhase phase) override;
    void OnSceneUnload() override;

private:
    struct PointerState {
        Handle<Object> pressTarget;  // got OnPointerDown (or is the click target)
        Handle<Object> clickTarget;
        Handle<Object> dragTarget;
        Vec2 pressPosition{0.0f};
        Vec2 lastPosition{0.0f};
        bool dragging = false;
        bool eligibleForClick = true;
        bool useDragThreshold = true;
    };

    void ProcessPointers();
    void Press(int fingerId, Vec2 position);
    void Move(int fingerId, Vec2 position);
    void Release(int fingerId, Vec2 position, bool canceled);

    Engine& engine;
    Resources resources;
    std::map<int, PointerState> pointers;
    std::map<int, bool> overUi;
    int64_t overUiFrame = -1;
    // Counts scene changes, so that event handling stops when a handler replaced the scene.
    uint64_t sceneGeneration = 0;
};

// ---- Dumps and look-ups for the headless player --------------------------------------------

// The UI as JSON: {"canvas": {"width", "height", "scale", "screenWidth", "screenHeight"},
// "elements": [...]}, elements in drawing order with path, name, parent, activeSelf, visible,
// rect and screenRect ({x, y, w, h}), image / rawImage ({picture, color}), text ({value, size,
// bold, align, color}, plus "fontSize" when best fit chose another size), button, slider (its
// value), scroll ({x, y}: the normalised position), layer.
// Numbers are rounded to 3 decimals so equal states dump byte-identical. docs/ui.md has details.
nlohmann::ordered_json DumpUi(Engine& engine);

// The first active element in drawing order whose path is `nameOrPath`, else whose name is; null
// when there is none.
Object* FindElement(Engine& engine, const std::string& nameOrPath);
// The centre of that element's rectangle in screen pixels.
std::optional<Vec2> ElementScreenCenter(Engine& engine, const std::string& nameOrPath);

}  // namespace engine::ui
