#pragma once
// Pictures of the sample content: a small canvas (filled shapes, supersampled for smooth
// edges), JPEG encoding, and the drawings themselves — list covers, option and wish pictures,
// avatars, hall, antique and landmark pictures, scene icons, and the number textures of the
// palace's coin boxes. Plain float arithmetic on one thread: a drawing gives the same bytes on
// every run.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/io/Io.h"
#include "engine/math/EngineMath.h"

namespace contentgen {

// A straight-alpha sRGB colour, channels 0..1.
struct Rgba {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;
};

Rgba Hex(std::uint32_t rgb, float alpha = 1.0f);
Rgba Mix(const Rgba& a, const Rgba& b, float t);

// Drawing coordinates are output pixels from the top-left corner; the canvas keeps
// `supersample`² samples per pixel and averages them when the picture is taken.
class Canvas {
public:
    Canvas(int width, int height, int supersample = 2);

    int Width() const { return width; }
    int Height() const { return height; }

    void Fill(const Rgba& colour);
    // A vertical gradient over rows y0..y1; rows above and below take the end colours.
    void Gradient(const Rgba& top, const Rgba& bottom, float y0, float y1);
    void Rect(float x0, float y0, float x1, float y1, const Rgba& colour);
    void Circle(float cx, float cy, float radius, const Rgba& colour);
    void Ellipse(float cx, float cy, float rx, float ry, const Rgba& colour);
    // A closed polygon, filled by the even-odd rule.
    void Polygon(const std::vector<engine::Vec2>& points, const Rgba& colour);
    void Line(engine::Vec2 a, engine::Vec2 b, float width, const Rgba& colour);
    // A star of `points` tips between the two radii, the first tip pointing up.
    void Star(float cx, float cy, int points, float outer, float inner, const Rgba& colour, float degrees = -90);

    // RGB (3 channels) or RGBA (4) pixels, averaged down to the output size.
    engine::io::Image Take(int channels) const;

private:
    void Blend(int sx, int sy, const Rgba& colour);
    int width;
    int height;
    int ss;
    std::vector<float> samples;  // premultiplied RGBA per sample
};

// Baseline JPEG at `quality` (1..100) of an RGB image.
engine::Result<std::vector<std::uint8_t>> EncodeJpeg(const engine::io::Image& image, int quality = 85);

// ---- The drawings ------------------------------------------------------------------------------

enum class ShowLook { GoldenDragon, Countdown, Blossom };
enum class OptionLook { CameraFront, CameraSide, TrayRed, TrayMarble, ActionRun, ActionTurn };
enum class WishLook { NewSpring, Fortune };
enum class LandmarkLook { Eiffel, Pisa, Colosseum, BigBen, TajMahal, Pyramid, Angkor };

engine::io::Image ShowCover(ShowLook look);           // 256 × 256
engine::io::Image CarriageCover();                    // 256 × 256
engine::io::Image OptionCover(OptionLook look);       // 160 × 160
engine::io::Image WishCover(WishLook look);           // 160 × 160
engine::io::Image Avatar(const std::string& userId);  // 128 × 128, colours drawn from the id
engine::io::Image ShareIcon();                        // 128 × 128
// Hall `index` 0..7, `variant` 0 (by day) or 1 (at dusk); 640 × 360.
engine::io::Image HallPicture(int index, int variant);
// Antique `index` 0..6 on a transparent ground; 256 × 256.
engine::io::Image AntiquePicture(int index);
engine::io::Image LandmarkPicture(LandmarkLook look);  // 1280 × 720
// A scene's picture on the selection screen, showing its landmarks; 340 × 335.
engine::io::Image SceneIcon(const std::vector<LandmarkLook>& landmarks, std::uint32_t skyTop, std::uint32_t skyBottom);
// "+10", "-30" … in segment digits on a transparent ground; 128 × 64.
engine::io::Image NumberPicture(const std::string& text, std::uint32_t rgb);
// A banner face for the wish packages; 256 × 64.
engine::io::Image BannerPicture(WishLook look);

}  // namespace contentgen
