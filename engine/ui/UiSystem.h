#pragma once
// The UI system: the layout step, drawing order, hit tests and the event system that turns
// fingers into presses, clicks and drags (part of engine/ui/Ui.h).

#include <map>
#include <optional>
#include <vector>

#include "engine/core/Worker.h"
#include "engine/input/Input.h"
#include "engine/ui/Resources.h"
#include "engine/ui/Widgets.h"

namespace engine::ui {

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
    // How the element clips its children, and the nearest mask above it that clips by its picture's
    // shape (the renderer draws its children only inside that shape, which lies inside clipRect).
    MaskKind mask = MaskKind::None;
    const Object* pictureMask = nullptr;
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
    // Layout passes run so far: one per subtree laid out (see LayoutNow; a step on a screen where
    // nothing changed runs none).
    uint64_t LayoutPasses() const { return layoutPasses; }

    // Is the finger (a touch of this frame) over an element that catches fingers? Answered as
    // the event system saw it this frame, before any handler ran (so a tap that closed a panel
    // still counts as over the UI); for an unknown finger, false.
    bool IsPointerOverUI(int fingerId) const;
    // The topmost element that catches fingers at this screen point, or null.
    Object* Raycast(Vec2 screenPosition) const;

    // Every element of every canvas, in drawing order (inactive ones included).
    std::vector<ElementInfo> Elements() const;
    // The same into vectors the caller keeps between frames (both cleared first): what the
    // renderer uses, so that a steady frame allocates nothing once they have grown.
    void CollectElements(std::vector<ElementInfo>& out, std::vector<Canvas*>& canvases) const;
    // Root canvases in drawing order (active ones only).
    std::vector<Canvas*> Canvases() const;

    void OnFrame(FramePhase phase) override;
    void OnSceneUnload() override;

private:
    friend class Image;
    // An image shown again asks for the picture it let go while hidden: shared at once when
    // another image holds it, else decoded on a worker and put on the image by TakeShownPictures.
    void ShowPictureAgain(Image& image);
    // Puts the pictures decoded since on the images still waiting for them (waiting for decodes
    // not done yet): the first thing of the layout step.
    void TakeShownPictures();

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
    // Marks what changed since the last layout step and that no setter heard of: the canvases'
    // sizes, the UI font, the settings of fitters, lists, sliders and scroll areas (see LayoutNow).
    void NoticeLayoutChanges(const std::vector<Canvas*>& canvases);
    struct CanvasSize {
        Canvas* canvas;
        Vec2 size;
        float scale;
    };
    std::vector<CanvasSize> canvasSizes;  // of the shown canvases, as last laid out
    const Font* laidOutFont = nullptr;
    std::vector<uint64_t> inputsScratch;
    uint64_t layoutPasses = 0;
    // Decodes of pictures for images shown again, one per name, with the images waiting for it.
    struct ShownPicture {
        std::string name;
        WorkerResult<Result<PicturePtr>> decoding;
        std::vector<Handle<Image>> images;
    };
    std::vector<ShownPicture> shownPictures;
    // Whether each finger of this frame was over the UI (a handful of fingers: a list).
    std::vector<std::pair<int, bool>> overUi;
    // Kept between frames so that a finger held down allocates nothing.
    std::vector<Touch> frameTouches;
    mutable std::vector<Canvas*> raycastCanvases;
    mutable std::vector<ElementInfo> raycastElements;
    int64_t overUiFrame = -1;
    // Counts scene changes, so that event handling stops when a handler replaced the scene.
    uint64_t sceneGeneration = 0;
};

}  // namespace engine::ui
