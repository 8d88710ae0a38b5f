#pragma once
// The looks of the app's pictures: one drawing per look keyword of the name list.

#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "tools/resources/NameList.h"
#include "tools/resources/Raster.h"
#include "tools/resources/Text.h"

namespace resgen {

// Draws `picture` (a Kind::Picture entry) on a new canvas of its size and scale. An unknown
// look keyword or malformed look words give an error naming the list line.
engine::Result<Canvas> DrawPicture(const Resource& picture, TextRenderer& text);

// The look keywords DrawPicture knows, for checking a list before drawing it.
std::vector<std::string> PictureLooks();

}  // namespace resgen
