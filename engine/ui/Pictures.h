#pragma once
// Decoded pictures, and the graphics that draw in an element's rectangle: images, raw images,
// masks, canvas groups (part of engine/ui/Ui.h).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/PageMemory.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

// ---- Pictures ------------------------------------------------------------------------------

// A decoded picture: `width * height` pixels of 8-bit RGBA (straight alpha), top row first.
// Shared and immutable once made. The pixels of a large picture are pages of their own, given back
// to the system when the last holder lets go (engine/core/PageMemory.h).
struct Picture {
    // The resource name it was loaded by, or whatever its maker calls it (a URL for downloads).
    std::string name;
    int width = 0;
    int height = 0;
    PageBytes rgba;
};
using PicturePtr = std::shared_ptr<const Picture>;

// Decodes PNG or JPEG bytes into a picture named `name` (engine::io::DecodeImage). Corrupt or
// unsupported data, or a picture over the engine's pixel limit, gives an error.
// The pixels go into `storage` when it holds them (see engine::io::DecodeImage).
Result<PicturePtr> DecodePicture(std::span<const std::uint8_t> bytes, std::string name, PageBytes storage = {});
// Reads and decodes the picture file at `path`: a null picture when there is no such file (or
// it is empty), an error when it does not decode. Touches nothing else: safe on a worker.
Result<PicturePtr> DecodePictureFile(const std::string& path, std::string name, PageBytes storage = {});
// Room for the pixels of the PNG file at `path` as RGBA, judged from its header (nothing for a
// file that is not a readable PNG or is over the pixel limit): made on the thread that will own
// the picture, for a decode on a worker.
PageBytes PictureStorageFor(const std::string& path);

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
//
// While its element is hidden, an image lets go of a picture that comes with the app (one the
// resources share by name), so a panel built once and hidden (a start screen under the game, a
// loading overlay) takes no memory for its pictures; `picture` then reads null. When the element
// is shown again the picture is decoded on a worker and is back on the image by the layout step
// of that frame, before anything is drawn or measured (the layout step waits for the decode if it
// is not done: the frame that shows the element shows its picture). A picture given while the
// element is hidden replaces the one let go. Downloaded and decoded pictures (not the resources')
// stay on the image.
class Image : public Graphic {
public:
    PicturePtr picture;
    // Draws the picture at its aspect ratio, centred in the rectangle.
    bool preserveAspect = false;

    // The app picture of that name; a missing name leaves the image without a picture.
    void SetPicture(const std::string& name);
    // The picture's name (also of a picture let go while hidden), or empty without a picture.
    std::string PictureName() const { return picture ? picture->name : releasedName; }
    // The name of the picture let go while hidden, or empty.
    const std::string& ReleasedPictureName() const { return releasedName; }
    // Lets go of the picture while the element is hidden, as the image does itself with the app's
    // shared pictures: for a picture decoded separately from an app picture file of the same name
    // (a frame of an animation). Shown again, the image has the app's picture of that name.
    void LetGoOfPicture();
    // Makes the rectangle as large as the picture (one unit per pixel).
    void SetNativeSize();

protected:
    void OnActiveInHierarchyChanged() override;

private:
    friend class UiSystem;
    // The name of the app picture let go while the element is hidden, to be shown again with it;
    // empty when there is none.
    std::string releasedName;
};

// A picture handed over directly (downloaded pictures, photos), or what a camera draws into a
// render texture (a map), which then takes the picture's place.
class RawImage : public Graphic {
public:
    PicturePtr texture;
    render::RenderTexturePtr renderTexture;
};

// Clips the element's children to its graphic: outside it they are neither drawn nor hit.
// When the element's image (or raw image) has a picture, the children are drawn only where the
// picture is at least half opaque, so a round picture ("bc_circle") clips them round; without a
// picture, to the rectangle. Fingers are tested against the rectangle either way. Masks inside
// masks clip to what all of them let through. The element's own graphic is drawn only with
// showMaskGraphic (it still catches fingers).
class Mask : public Component {
public:
    bool showMaskGraphic = true;
};

// Clips the element's children to its rectangle; has no graphic of its own.
class RectMask2D : public Component {};

// How an element clips its children.
enum class MaskKind {
    None,       // it does not
    Rectangle,  // to its rectangle (a mask without a picture, a RectMask2D)
    Picture,    // to its picture's shape (a mask whose graphic has a picture)
};
MaskKind MaskKindOf(const Object& element);
// The picture a Picture mask clips by (null for other kinds).
PicturePtr MaskPicture(const Object& element);
// "rect" or "picture" (the UI dump's names; "none" for None).
const char* MaskKindName(MaskKind kind);

// Settings for a subtree: alpha multiplies down the tree; without interactable the buttons and
// sliders below take no clicks; without blocksRaycasts nothing below catches fingers.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

}  // namespace engine::ui
