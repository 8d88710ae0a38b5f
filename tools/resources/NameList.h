#pragma once
// The list of app resources: every picture and sound the screens load by name, with the size
// it is drawn at and the look that draws it (tools/resources/names.txt).
//
// One resource a line, fields separated by tabs:
//   kind   "picture" or "sound"
//   name   the resource name as the screens ask for it; may hold a folder part, blanks and
//          parentheses ("Fireworks/fireworks_btn", "count_down_ (7)")
//   size   pictures: W x H in UI units and the pixel scale, "36x36@3" (a 108 × 108 PNG);
//          sounds: the clip's length in seconds, "0.5s"
//   look   the drawing or synthesis recipe: a keyword and optional words ("spinner 3/14")
//   use    free text: where the resource is shown or heard
// Blank lines and lines starting with '#' are skipped.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace resgen {

enum class Kind { Picture, Sound };

struct Resource {
    Kind kind = Kind::Picture;
    std::string name;
    float width = 0;    // pictures: UI units
    float height = 0;   // pictures: UI units
    float scale = 1;    // pictures: pixels per UI unit
    float seconds = 0;  // sounds
    std::string look;   // keyword
    std::vector<std::string> lookArgs;
    std::string use;
    int line = 0;

    int PixelWidth() const;
    int PixelHeight() const;
    // "<name>.png" or "<name>.mp3", relative to the resource folder.
    std::string FileName() const;
};

// Parses the list's text; `origin` names it in error messages. Refused: a malformed line, an
// unknown kind, a name that could leave the resource folder ("..", a leading '/', a
// backslash) and a name listed twice.
engine::Result<std::vector<Resource>> ParseNameList(std::string_view text, std::string_view origin);
engine::Result<std::vector<Resource>> LoadNameList(const std::string& path);

}  // namespace resgen
