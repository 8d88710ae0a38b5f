// Pictures and fonts that come with the app, found by name under the resource root.

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/io/Io.h"
#include "engine/ui/Ui.h"

namespace engine::ui {

namespace {

// A resource name is a relative path of plain parts ("Fireworks/fireworks_btn").
bool IsResourceName(const std::string& name) {
    if (name.empty() || name.front() == '/') return false;
    // A NUL would end the path early once it reaches the file system as a C string.
    if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    // The test is <= so that a trailing slash is caught: for "a/" the last round starts at 2, the
    // string's size, and finds an empty part.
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
    // Opening is not enough: an empty file opens, and on some systems a directory does too, but
    // neither yields a first byte.
    return in.good() && in.peek() != std::ifstream::traits_type::eof();
}

}  // namespace

Result<PicturePtr> DecodePicture(std::span<const std::uint8_t> bytes, std::string name, PageBytes storage) {
    if (bytes.empty()) return Error{"picture '" + name + "' is empty"};
    auto decoded = io::DecodeImage(bytes, io::PixelLayout::Rgba, std::move(storage));
    if (!decoded) return Error{"picture '" + name + "' refused: " + decoded.ErrorMessage()};
    auto picture = std::make_shared<Picture>();
    // The name is moved only here, since both error messages above still need it.
    picture->name = std::move(name);
    picture->width = decoded.Value().width;
    picture->height = decoded.Value().height;
    picture->rgba = std::move(decoded.Value().pixels);
    return PicturePtr(std::move(picture));
}

Resources::Resources(Log& log) : log(log) {}

// Everything remembered belongs to the old settings, including the names found missing. Pictures
// still held elsewhere stay alive, but are no longer shared by name.
void Resources::Configure(const UiSettings& newSettings) {
    settings = newSettings;
    pictures.clear();
    fonts.clear();
    defaultFont.reset();
    defaultFontTried = false;
}

Result<PicturePtr> DecodePictureFile(const std::string& path, std::string name, PageBytes storage) {
    auto bytes = io::ReadAllBytes(path);
    // A file that cannot be read or is empty gives a null picture without an error; only bytes
    // that do not decode give an error. Remember logs on that difference.
    if (!bytes || bytes.Value().empty()) return PicturePtr();
    return DecodePicture(bytes.Value(), std::move(name), std::move(storage));
}

// Reads just the first 24 bytes to learn how much memory the pixels need. A file that is too
// short, of another format or over the pixel limit gets no reservation.
PageBytes PictureStorageFor(const std::string& path) {
    // The signature, then the IHDR chunk: length, type, width and height (big-endian).
    static constexpr std::uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::uint8_t head[24] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return {};
    if (!std::equal(std::begin(SIGNATURE), std::end(SIGNATURE), head) || std::memcmp(head + 12, "IHDR", 4) != 0) return {};
    // Each byte is widened to 32 unsigned bits before it is shifted, so a high top byte does not
    // run into a sign bit. The bytes 00 00 01 77 give 375.
    auto word = [&](int at) {
        return std::uint32_t(head[at]) << 24 | std::uint32_t(head[at + 1]) << 16 | std::uint32_t(head[at + 2]) << 8 |
               std::uint32_t(head[at + 3]);
    };
    const std::int64_t width = word(16), height = word(20);
    if (width <= 0 || height <= 0 || width * height > io::MaxImagePixels()) return {};
    PageBytes storage;
    // Four bytes for each pixel: 375 x 812 reserves 1,218,000 bytes. Only the capacity is set; the
    // size stays 0.
    storage.reserve(static_cast<size_t>(width * height * 4));
    return storage;
}

Resources::PictureLookup Resources::LookUpPicture(const std::string& name) {
    // A new name gets an entry here that is neither missing nor held, so it falls through to the
    // path below.
    PictureEntry& entry = pictures[name];
    if (entry.missing) return {.known = true};
    // Locking tests and takes hold in one step; the picture cannot be freed between the two.
    if (PicturePtr held = entry.picture.lock()) return {.known = true, .picture = std::move(held)};
    if (settings.resourceRoot.empty() || !IsResourceName(name)) {
        entry.missing = true;
        return {.known = true};
    }
    // Whether the file exists is not checked here; that shows when the caller decodes it and
    // reports to Remember.
    return {.path = settings.resourceRoot + "/" + name + ".png"};
}

void Resources::Remember(const std::string& name, const PicturePtr& picture, const std::string& error) {
    PictureEntry& entry = pictures[name];
    // A broken file is not a missing name: say so.
    if (!error.empty()) log.Warning("Picture " + settings.resourceRoot + "/" + name + ".png: " + error);
    // The entry holds the picture weakly, so the caller must keep its own pointer or the picture
    // is freed.
    entry.picture = picture;
    // Null marks the name missing, with or without an error, so the file is not tried, nor its
    // warning repeated, until Configure clears the entries.
    entry.missing = picture == nullptr;
}

bool Resources::IsShared(const PicturePtr& picture) const {
    if (!picture) return false;
    auto it = pictures.find(picture->name);
    // Neither pointer ordering before the other means they share one owner. A separate copy
    // decoded under the same name has another owner and is not shared.
    return it != pictures.end() && !it->second.picture.owner_before(picture) && !picture.owner_before(it->second.picture);
}

PicturePtr Resources::GetPicture(const std::string& name) {
    PictureLookup lookup = LookUpPicture(name);
    if (lookup.known) return lookup.picture;
    // Decodes on the calling thread, unlike ShowPictureAgain, which hands the same work to a
    // worker.
    auto decoded = DecodePictureFile(lookup.path, name);
    PicturePtr picture = decoded ? decoded.Value() : nullptr;
    Remember(name, picture, decoded ? std::string() : decoded.ErrorMessage());
    return picture;
}

// Leaves the entries untouched: a failed read is not remembered, and the next call tries the disk
// again.
std::vector<std::uint8_t> Resources::ReadPictureFile(const std::string& name) const {
    if (settings.resourceRoot.empty() || !IsResourceName(name)) return {};
    auto bytes = io::ReadAllBytes(settings.resourceRoot + "/" + name + ".png");
    if (!bytes) return {};
    return std::move(bytes.Value());
}

FontPtr Resources::GetFont(const std::string& name) {
    auto it = fonts.find(name);
    // A stored null is returned as well, so a name without a font is searched for once.
    if (it != fonts.end()) return it->second;
    FontPtr font;
    if (!settings.resourceRoot.empty() && IsResourceName(name)) {
        // The first extension that loads wins. A .ttf that fails to load is logged and the .otf is
        // still tried.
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
    // Set before the attempts, so that a failure counts too: later calls return null without
    // searching or logging again.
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
        // A family that is found but does not load is passed over silently for the next one.
        if (loaded) return defaultFont = loaded.Value();
    }
    log.Error(
        "UI font: no CJK font is installed (WenQuanYi Micro Hei or Noto Sans CJK SC); texts are measured "
        "with fixed advances");
    return nullptr;
}

// ---- Pictures of images shown again ----------------------------------------------------------

void UiSystem::ShowPictureAgain(Image& image) {
    // This refers to the image's own field, so it must not be read once releasedName is cleared.
    const std::string& name = image.releasedName;
    for (ShownPicture& pending : shownPictures)
        if (pending.name == name) {
            // The file is already being decoded for another image: this one joins the wait instead
            // of starting a second decoding.
            pending.images.push_back(image.HandleAs<Image>());
            return;
        }
    Resources::PictureLookup lookup = resources.LookUpPicture(name);
    if (lookup.known) {
        // The picture is null when the name is known to have none; the image then stays without
        // one, and its name is cleared all the same.
        image.picture = std::move(lookup.picture);
        image.releasedName.clear();
        return;
    }
    // The worker gets its own copies of path and name, because the image they came from may be
    // gone before it finishes.
    shownPictures.push_back({.name = name,
                             // The pixels' memory is made here, on the main thread that keeps
                             // the picture (see PictureStorageFor).
                             .decoding = RunOnWorker(engine.Workers(),
                                                     [path = lookup.path, name, storage = PictureStorageFor(lookup.path)]() mutable {
                                                         return DecodePictureFile(path, name, std::move(storage));
                                                     }),
                             .images = {image.HandleAs<Image>()}});
}

void UiSystem::TakeShownPictures() {
    if (shownPictures.empty()) return;
    std::vector<ShownPicture> taken;
    // Emptying the member first lets a request made while these are handed out start a new list
    // instead of changing the one being walked.
    taken.swap(shownPictures);
    for (ShownPicture& pending : taken) {
        Result<PicturePtr> decoded = pending.decoding.Take();
        const PicturePtr picture = decoded ? decoded.Value() : nullptr;
        // Shared under its name before any image takes it, so a later lookup finds this picture as
        // long as something holds it.
        resources.Remember(pending.name, picture, decoded ? std::string() : decoded.ErrorMessage());
        // An image hidden again, destroyed or given another picture meanwhile takes nothing (a
        // picture no image took is freed here).
        for (const Handle<Image>& handle : pending.images) {
            Image* image = handle.Get();
            // An image skipped here keeps its releasedName.
            if (!image || image->IsPendingDestroy() || !image->Owner().ActiveInHierarchy()) continue;
            if (image->picture || image->releasedName != pending.name) continue;
            // After a failed decoding this is null: the image stays empty and gives up its
            // released name.
            image->picture = picture;
            image->releasedName.clear();
        }
    }
}

}  // namespace engine::ui
