// Pictures and fonts that come with the app, found by name under the resource root.

#include <stb_image.h>

#include <fstream>

#include "engine/io/Io.h"
#include "engine/ui/Ui.h"

namespace engine::ui {

namespace {

constexpr int MAX_PICTURE_SIDE = 16384;

// A resource name is a relative path of plain parts ("Fireworks/fireworks_btn").
bool IsResourceName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part(name.data() + start, end - start);
        if (part.empty() || part == "..") return false;
        start = end + 1;
    }
    return true;
}

bool IsRegularFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in.good() && in.peek() != std::ifstream::traits_type::eof();
}

}  // namespace

Result<PicturePtr> DecodePicture(std::span<const std::uint8_t> bytes, std::string name) {
    if (bytes.empty()) return Error{"picture '" + name + "' is empty"};
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return Error{"picture '" + name + "' is too large"};
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &channels))
        return Error{"picture '" + name + "' is not a picture: " + std::string(stbi_failure_reason())};
    if (width <= 0 || height <= 0 || width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE)
        return Error{"picture '" + name + "' is " + std::to_string(width) + " x " + std::to_string(height) +
                     ", more than a picture may be"};
    stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
    if (!pixels) return Error{"picture '" + name + "' could not be decoded: " + std::string(stbi_failure_reason())};
    auto picture = std::make_shared<Picture>();
    picture->name = std::move(name);
    picture->width = width;
    picture->height = height;
    picture->rgba.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(pixels);
    return PicturePtr(std::move(picture));
}

Resources::Resources(Log& log) : log(log) {}

void Resources::Configure(const UiSettings& newSettings) {
    settings = newSettings;
    pictures.clear();
    fonts.clear();
    defaultFont.reset();
    defaultFontTried = false;
}

PicturePtr Resources::GetPicture(const std::string& name) {
    auto it = pictures.find(name);
    if (it != pictures.end()) return it->second;
    PicturePtr picture;
    if (!settings.resourceRoot.empty() && IsResourceName(name)) {
        const std::string path = settings.resourceRoot + "/" + name + ".png";
        auto bytes = io::ReadAllBytes(path);
        if (bytes && !bytes.Value().empty()) {
            auto decoded = DecodePicture(bytes.Value(), name);
            if (decoded)
                picture = decoded.Value();
            else  // a broken file is not a missing name: say so
                log.Warning("Picture " + path + ": " + decoded.ErrorMessage());
        }
    }
    pictures.emplace(name, picture);
    return picture;
}

FontPtr Resources::GetFont(const std::string& name) {
    auto it = fonts.find(name);
    if (it != fonts.end()) return it->second;
    FontPtr font;
    if (!settings.resourceRoot.empty() && IsResourceName(name)) {
        for (const char* extension : {".ttf", ".otf", ".ttc"}) {
            const std::string path = settings.resourceRoot + "/" + name + extension;
            if (!IsRegularFile(path)) continue;
            auto loaded = Font::Load(path, 0);
            if (loaded) {
                font = loaded.Value();
                break;
            }
            log.Warning("Font " + path + ": " + loaded.ErrorMessage());
        }
    }
    fonts.emplace(name, font);
    return font;
}

FontPtr Resources::DefaultFont() {
    if (defaultFontTried) return defaultFont;
    defaultFontTried = true;
    if (!settings.fontPath.empty()) {
        auto loaded = Font::Load(settings.fontPath, settings.fontFace);
        if (loaded) return defaultFont = loaded.Value();
        log.Error("UI font: " + loaded.ErrorMessage() + "; looking for a system font instead");
    }
    for (const char* family : {"WenQuanYi Micro Hei", "Noto Sans CJK SC"}) {
        auto location = FindSystemFont(family);
        if (!location) continue;
        auto loaded = Font::Load(location->path, location->faceIndex);
        if (loaded) return defaultFont = loaded.Value();
    }
    log.Error("UI font: no CJK font is installed (WenQuanYi Micro Hei or Noto Sans CJK SC); texts are measured "
              "with fixed advances");
    return nullptr;
}

}  // namespace engine::ui
