#pragma once
// Pictures and fonts that come with the app, by name (part of engine/ui/Ui.h).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Texts.h"

namespace engine::ui {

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

// Pictures and fonts that come with the app, by name. Fonts and missing names are remembered for
// the life of the resources (read from disk once, found or not). Pictures are shared while
// something holds them: every image showing "bg_game" shows the one decoded picture, and once
// the last of them is gone (a panel closed and destroyed) the picture is freed and decoded again
// when a panel asks for it next, so large panel backgrounds take memory only while they are used.
class Resources {
public:
    explicit Resources(Log& log);
    void Configure(const UiSettings& settings);
    const UiSettings& Settings() const { return settings; }

    // The picture of that name, or null when there is none (nothing is logged: a missing picture
    // is an image without a picture). Names are relative: one with "..", a leading '/', a
    // backslash or a NUL names nothing.
    PicturePtr GetPicture(const std::string& name);
    // The encoded file of picture `name` (its PNG bytes), read without decoding or caching it;
    // empty when there is none. For pictures decoded only while they are shown: the frames of an
    // animation keep their files and decode one frame at a time (DecodePicture).
    std::vector<std::uint8_t> ReadPictureFile(const std::string& name) const;
    // For pictures decoded off the main thread (an image shown again, see Image): the picture of
    // that name when it needs no decoding (`known`: it is held, or the name has none), else the
    // path of its file. The decoded picture is handed back through Remember.
    struct PictureLookup {
        bool known = false;
        PicturePtr picture;
        std::string path;
    };
    PictureLookup LookUpPicture(const std::string& name);
    // Shares a picture decoded from LookUpPicture's path under its name (null: the file did not
    // decode, and `error` says why; logged here, once).
    void Remember(const std::string& name, const PicturePtr& picture, const std::string& error = {});
    // Whether this is the picture the resources share under its name (so it can be decoded again
    // by name), as opposed to a downloaded or separately decoded one.
    bool IsShared(const PicturePtr& picture) const;
    // A font file <resourceRoot>/<name>.ttf, .otf or .ttc (face 0), or null.
    FontPtr GetFont(const std::string& name);
    // The UI font (see UiSettings). Null only when the machine has no usable font; the error is
    // logged once and texts then measure with fixed advances (see Text).
    FontPtr DefaultFont();

private:
    Log& log;
    UiSettings settings;
    // An expired entry is a picture no one holds any more; a null one a name without a picture.
    struct PictureEntry {
        std::weak_ptr<const Picture> picture;
        bool missing = false;
    };
    std::map<std::string, PictureEntry> pictures;
    std::map<std::string, FontPtr> fonts;
    FontPtr defaultFont;
    bool defaultFontTried = false;
};

}  // namespace engine::ui
