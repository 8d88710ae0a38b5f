#pragma once
// Labels drawn into pictures: a CJK sans-serif face found through fontconfig, rasterised by
// FreeType at the canvas's pixel scale.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Result.h"
#include "tools/resources/Raster.h"

namespace resgen {

enum class Weight { Regular, Bold };

struct TextStyle {
    float size = 14;  // em size in design units
    Rgba colour{1, 1, 1, 1};
    Weight weight = Weight::Bold;
    // Drawn once more underneath, offset by `shadowOffset`, when its alpha is above 0.
    Rgba shadow{0, 0, 0, 0};
    Vec shadowOffset{0, 1};
};

class TextRenderer {
public:
    // Looks the regular and bold faces up through fontconfig (Simplified Chinese coverage).
    static engine::Result<std::unique_ptr<TextRenderer>> Create();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Draws UTF-8 `text` on one line, centred horizontally and vertically (on the digits'
    // and ideographs' visual middle) at `center`.
    void DrawCentered(Canvas& canvas, std::string_view text, Vec center, const TextStyle& style);
    // Width of the line in design units at the canvas's scale.
    float Measure(const Canvas& canvas, std::string_view text, const TextStyle& style);

    // The font files in use, for the generator's report.
    std::string Describe() const;

private:
    struct Faces;
    explicit TextRenderer(std::unique_ptr<Faces> faces);
    std::unique_ptr<Faces> faces;
};

}  // namespace resgen
