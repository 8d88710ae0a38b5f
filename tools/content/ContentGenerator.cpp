/*
 * Describes the content set as a list of jobs and writes it to disk on several threads.
 * ContentJobs pairs target paths with a closure that makes their bytes, so nothing is drawn or
 * synthesised while the list is built. GenerateContent filters that list, and its workers claim
 * jobs through a shared atomic index, run the closures, encode the packages and write the files
 * whose bytes differ from those on disk. Outcomes are merged under one mutex and sorted after the
 * threads are joined, so the report's order does not depend on timing.
 */
#include "tools/content/ContentGenerator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/io/Io.h"
#include "tools/content/Packages.h"
#include "tools/content/Pictures.h"
#include "tools/content/Sounds.h"

namespace contentgen {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using engine::Result;

namespace {

// Constant bit rates have to be ones the MP3 format defines, as 32, 40 and 48 are. Changing one
// changes the bytes of the files made with it, so the next run rewrites them.
constexpr int MUSIC_KBPS = 48;
constexpr int VOICE_KBPS = 32;
constexpr int EFFECT_KBPS = 40;
// PNG is lossless, so this level trades time for size and leaves the pixels alone, whereas the
// JPEG quality below alters the picture.
constexpr int PNG_LEVEL = 9;
constexpr int JPEG_QUALITY = 82;

using Maker = std::function<Result<Bytes>(const std::string& work, const std::string& stem)>;

// Wraps a drawing function so that it runs in the worker that takes the job. Encoding needs
// neither the scratch folder nor the stem, so both arguments are ignored.
Maker Png(std::function<engine::io::Image()> draw) {
    return [draw = std::move(draw)](const std::string&, const std::string&) { return engine::io::EncodePng(draw(), PNG_LEVEL); };
}

Maker Jpeg(std::function<engine::io::Image()> draw) {
    return [draw = std::move(draw)](const std::string&, const std::string&) { return EncodeJpeg(draw(), JPEG_QUALITY); };
}

// Unlike the picture makers, this one passes the scratch folder and stem on, because EncodeMp3
// takes them.
Maker Mp3(std::function<std::vector<float>()> synthesize, int kbps) {
    return [synthesize = std::move(synthesize), kbps](const std::string& work, const std::string& stem) {
        return EncodeMp3(synthesize(), kbps, work, stem);
    };
}

// For packages whose building can fail, for instance because sounds are encoded into them: a build
// error becomes the job's error and ToGlb is not reached.
Maker Glb(std::function<Result<engine::PackageBuilder>(const std::string& work, const std::string& stem)> build) {
    return [build = std::move(build)](const std::string& work, const std::string& stem) -> Result<Bytes> {
        auto builder = build(work, stem);
        ORVEX_TRY(builder);
        return builder.Value().ToGlb();
    };
}

// Adapts a builder that cannot fail to the form above. A lambda without parameters matches this
// overload alone, and the spelled-out return type is what turns the plain PackageBuilder into a
// Result.
Maker Glb(std::function<engine::PackageBuilder()> build) {
    return Glb([build = std::move(build)](const std::string&, const std::string&) -> Result<engine::PackageBuilder> { return build(); });
}

// A model's package under both platform names.
std::vector<std::string> Platforms(const std::string& stem) { return {stem + "_android.glb", stem + "_ios.glb"}; }

// The 32-bit FNV-1a hash, with multiplication wrapping modulo 2^32: "a" gives 0xE40C292C.
// std::hash would not do here, since its values may differ between libraries and the generated
// sounds would differ with them. Renaming an id changes its seed too.
std::uint32_t Seed(const std::string& text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

// The captures are copies, because the closure runs after this call has returned and its reference
// to name may have ended.
Maker MusicFor(const std::string& name, float rootHz, float bpm, float brightness) {
    return Mp3([=] { return Music({.seed = Seed(name), .rootHz = rootHz, .beatsPerMinute = bpm, .bars = 4, .brightness = brightness}); },
               MUSIC_KBPS);
}

struct LandmarkEntry {
    // Names the landmark's picture, narration and question files, while the suffix goes into the
    // scene plan.
    const char* landmarkId;
    const char* suffix;
    LandmarkLook look;
};

struct SceneEntry {
    const char* sceneId;
    const char* rootName;
    std::vector<LandmarkEntry> landmarks;
    std::vector<std::string> transmitPoints;
    std::uint32_t grass;
    std::uint32_t skyTop, skyBottom;
    float musicRoot;
};

// Built on the first call and kept for the rest of the program, so references to its entries stay
// valid while ContentJobs works through them.
const std::vector<SceneEntry>& Scenes() {
    static const std::vector<SceneEntry> scenes = {
        {"ws01",
         "EuropeanGarden",
         {{"lm0101", "eiffel", LandmarkLook::Eiffel},
          {"lm0102", "pisa", LandmarkLook::Pisa},
          {"lm0103", "colosseum", LandmarkLook::Colosseum},
          {"lm0104", "bigben", LandmarkLook::BigBen}},
         {"plaza", "north"},
         0x6FA85A,
         0x3F88D8,
         0xCFE6F7,
         196.0f},
        {"ws02",
         "WondersGarden",
         {{"lm0201", "tajmahal", LandmarkLook::TajMahal},
          {"lm0202", "pyramid", LandmarkLook::Pyramid},
          {"lm0203", "angkor", LandmarkLook::Angkor}},
         {"oasis", "gate"},
         0x8DB360,
         0x3A7BD5,
         0xF2D59B,
         174.6f},
    };
    return scenes;
}

// The further parks of the list (the development gateway's table of them matches): each is a park
// of its own (ground, sky and icon) that shows the landmarks of one of the two above and shares
// their music, pictures and narrations.
struct ExtraPark {
    const char* sceneId;
    const char* rootName;
    // Must equal the sceneId of an entry in Scenes(): ContentJobs dereferences the result of its
    // search without a test for no match.
    const char* landmarksOf;
    std::uint32_t grass;
    std::uint32_t skyTop, skyBottom;
};
constexpr ExtraPark EXTRA_PARKS[] = {
    {"ws03", "SeineGarden", "ws01", 0x7CB342, 0x5C9BE0, 0xE3F2FD},  {"ws04", "OasisGarden", "ws02", 0xAFB42B, 0xE0A040, 0xFFF3C4},
    {"ws05", "RomanGarden", "ws01", 0x689F38, 0x4F7FD0, 0xFBE9E7},  {"ws06", "NileGarden", "ws02", 0x9E9D24, 0xD9773A, 0xFFE0B2},
    {"ws07", "ThamesGarden", "ws01", 0x558B2F, 0x607D9B, 0xCFD8DC}, {"ws08", "GangesGarden", "ws02", 0x8BC34A, 0xF48FB1, 0xFFF8E1},
    {"ws09", "TuscanGarden", "ws01", 0x9CCC65, 0x42A5F5, 0xFFF9C4}, {"ws10", "JungleGarden", "ws02", 0x33691E, 0x26A69A, 0xC8E6C9},
    {"ws11", "MistGarden", "ws01", 0x7E9C6A, 0x90A4AE, 0xECEFF1},   {"ws12", "StarGarden", "ws02", 0x827717, 0x1A237E, 0x7986CB},
};

// The halls of the palace game (place01 … place08) and its antiques (antique01 … antique07).
constexpr int PLACE_COUNT = 8;
// File names count from 1 to these limits, while the drawing functions are given indexes from 0,
// so raising a count asks them for one more index.
constexpr int ANTIQUE_COUNT = 7;
// The coin values and bomb losses the palace game deals; every box carries a number effect for
// each of them.
const PalaceValues PALACE_VALUES = {{10, 20, 50}, {10, 30}};

// Pads numbers from 0 to 9 to two digits: 7 gives "07", 12 gives "12".
std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

// ContentJobs does not add these ids itself; a caller that wants their avatars puts them in the
// user list.
std::vector<std::string> RankingPlayerIds() {
    return {"u8jzPde0IgxLd6GncfBAe", "pfJBd0Kh8oOOL8dKLzdoc", "J2isAjIhKtJ0RlgLKOmxg", "JTeKdNnFRIBXuDL7DxtpY",
            "lSXpfKtHF4vUCsMehGAkW", "vj7FAc9QeWJKY40uvSwMF", "LZDe1f8rESQedUStPKR0C", "sTy4Qwb8DwkNhFdnXsiVp",
            "zz63FfkCzJr4i0B3JrTAw", "R4y9ojfljoQoaF1Llqsaj", "AIxNKu8iS2G8NPRVdD53X", "83RZJzzzzgEOzdmenCkhv"};
}

// Looks the keys up in the fixed order below. A missing section, a value of another type or an
// empty string is skipped, so success with an empty list is possible; an unreadable file or one
// that holds no JSON object is an error.
Result<std::vector<std::string>> ConfiguredUserIds(const std::string& configPath) {
    auto text = engine::io::ReadAllText(configPath);
    ORVEX_TRY(text);
    // With exceptions switched off, malformed text yields a discarded value, which is not an
    // object, so the next check covers both cases.
    const nlohmann::json config = nlohmann::json::parse(text.Value(), nullptr, false);
    if (!config.is_object()) return engine::MakeError("'" + configPath + "' is not a JSON object");
    std::vector<std::string> ids;
    for (const auto& [section, key] : {std::pair{"consts", "userId"}, std::pair{"consts", "testUserId"}, std::pair{"wwconst", "userId"}}) {
        const auto s = config.find(section);
        if (s == config.end() || !s->is_object()) continue;
        const auto v = s->find(key);
        if (v != s->end() && v->is_string() && !v->get<std::string>().empty()) ids.push_back(v->get<std::string>());
    }
    return ids;
}

// Jobs may run in any order and at the same time, so no closure may rely on another job's output,
// and no path should appear in two jobs. Closures capture by value because they outlive this
// call's locals.
std::vector<ContentJob> ContentJobs(const std::vector<std::string>& userIds) {
    std::vector<ContentJob> jobs;
    // Without a package encoding the bytes are written exactly as made, even when the run's
    // options force an encoding on packages.
    auto add = [&](std::vector<std::string> paths, Maker make) { jobs.push_back({std::move(paths), std::move(make), std::nullopt}); };
    // An asset package, plain or encoded as content pipelines ship them.
    auto addPackage = [&](std::vector<std::string> paths, Maker make, PackageEncoding encoding = {}) {
        // Even the default encoding leaves the optional set, and that marks the job as a package:
        // it goes through EncodePackage and can be overridden by the run's options.
        jobs.push_back({std::move(paths), std::move(make), encoding});
    };
    constexpr PackageEncoding MESHOPT_WEBP{.geometry = GeometryEncoding::Meshopt, .webp = true};
    constexpr PackageEncoding DRACO_WEBP{.geometry = GeometryEncoding::Draco, .webp = true};
    constexpr PackageEncoding QUANTIZED{.geometry = GeometryEncoding::Quantize};

    // Fireworks: three shows (fw002 counts down), their covers and music, wishes, firing sounds.
    const struct {
        const char* modelId;
        ShowLook look;
        bool music;
    } SHOWS[] = {{"fw001", ShowLook::GoldenDragon, true}, {"fw002", ShowLook::Countdown, true}, {"fw003", ShowLook::Blossom, false}};
    for (const auto& s : SHOWS) {
        const std::string stem = std::string("fireworks/") + s.modelId;
        // The blossom show comes Draco-compressed.
        addPackage(Platforms(stem), Glb([look = s.look] { return FireworkShow(look); }),
                   s.look == ShowLook::Blossom ? DRACO_WEBP : PackageEncoding{});
        add({stem + "_cover.png"}, Png([look = s.look] { return ShowCover(look); }));
        // The model id is the seed, so shows with the same root, tempo and brightness would still
        // be seeded apart.
        if (s.music) add({stem + "_music.mp3"}, MusicFor(s.modelId, s.look == ShowLook::Countdown ? 233.1f : 220.0f, 104, 0.7f));
    }
    const struct {
        const char* key;
        WishLook look;
    } WISHES[] = {{"wish_xinchun", WishLook::NewSpring}, {"wish_jixiang", WishLook::Fortune}};
    // The copied entry holds a pointer to its key, which stays valid in the closure because it
    // points at a string literal.
    for (const auto& w : WISHES) {
        const std::string stem = std::string("fireworks/wishes/") + w.key;
        // Over a firework rack the banner floats low, in front of the shells' path.
        addPackage(Platforms(stem), Glb([w] { return Wish(w.key, w.look, 0.35f); }));
        add({stem + "_cover.png"}, Png([look = w.look] { return WishCover(look); }));
    }
    add({"fireworks/Sound/Fireworks.mp3"}, Mp3([] { return FireworkBangs(6.0f); }, EFFECT_KBPS));
    add({"fireworks/Sound/Burn_Fireworks.mp3"}, Mp3([] { return BurningFuse(4.0f); }, EFFECT_KBPS));

    // Showcase: the carriage, its option pictures, the marble tray, a wish and action sounds.
    addPackage(Platforms("showcase/sc001"), Glb([](const std::string& work, const std::string& stem) -> Result<engine::PackageBuilder> {
                   // Both sounds go inside the model, so they are encoded before it is built, and
                   // a failure of either ends the job. The added suffixes keep their temporary
                   // files apart under the job's one stem.
                   auto intro = EncodeMp3(Speech(Seed("carriage_intro"), 2.5f, 190.0f), VOICE_KBPS, work, stem + "_intro");
                   ORVEX_TRY(intro);
                   auto chime = EncodeMp3(Chime(1.5f), EFFECT_KBPS, work, stem + "_chime");
                   ORVEX_TRY(chime);
                   return ShowcaseModel({.carriageIntro = std::move(intro).Value(), .lanternChime = std::move(chime).Value()});
               }));
    add({"showcase/sc001_cover.png"}, Png([] { return CarriageCover(); }));
    add({"showcase/sc001_music.mp3"}, MusicFor("sc001", 196.0f, 88, 0.4f));
    // Keys go into the paths as they stand, mixed case included, so changing the case of one names
    // a different file on a case-sensitive system.
    const struct {
        const char* key;
        OptionLook look;
    } OPTIONS[] = {{"point_front", OptionLook::CameraFront}, {"point_side", OptionLook::CameraSide}, {"Tray_red", OptionLook::TrayRed},
                   {"tray_marble", OptionLook::TrayMarble},  {"Run", OptionLook::ActionRun},         {"Turn", OptionLook::ActionTurn}};
    for (const auto& o : OPTIONS)
        add({std::string("showcase/options/") + o.key + "_cover.png"}, Png([look = o.look] { return OptionCover(look); }));
    // The marble tray comes meshopt-compressed with WebP pictures.
    addPackage(Platforms("showcase/options/tray_marble"), Glb([] { return MarbleTray(); }), MESHOPT_WEBP);
    // The fireworks set has this wish with 0.35 as the last argument. The different value makes
    // this a package of its own, not two more paths on that job.
    addPackage(Platforms("showcase/wishes/wish_xinchun"), Glb([] { return Wish("wish_xinchun", WishLook::NewSpring, 0.55f); }));
    add({"showcase/wishes/wish_xinchun_cover.png"}, Png([] { return WishCover(WishLook::NewSpring); }));
    add({"showcase/sounds/Run.mp3"}, Mp3([] { return Hoofbeats(3.0f); }, EFFECT_KBPS));
    add({"showcase/sounds/Turn.mp3"}, Mp3([] { return TurnWhoosh(3.0f); }, EFFECT_KBPS));

    // Treasure hunt: the palace, its share icon, music, hall and antique pictures.
    // The palace comes quantized.
    addPackage(Platforms("treasure/palace"), Glb([] { return Palace(PALACE_VALUES); }), QUANTIZED);
    add({"treasure/share_icon.png"}, Png([] { return ShareIcon(); }));
    add({"treasure/music/background.mp3"}, MusicFor("treasure", 261.6f, 112, 0.6f));
    // Two pictures per hall. With p = 3 and variant = 2 the path ends in place03_2.jpg and the
    // picture is HallPicture(2, 1).
    for (int p = 1; p <= PLACE_COUNT; ++p)
        for (int variant = 1; variant <= 2; ++variant)
            add({"treasure/places/place" + TwoDigits(p) + "_" + std::to_string(variant) + ".jpg"},
                Jpeg([p, variant] { return HallPicture(p - 1, variant - 1); }));
    for (int a = 1; a <= ANTIQUE_COUNT; ++a)
        add({"treasure/antiques/antique" + TwoDigits(a) + ".png"}, Png([a] { return AntiquePicture(a - 1); }));

    // World window: scene packages, icons, music, landmark pictures, narrations and questions.
    for (const SceneEntry& scene : Scenes()) {
        const std::string stem = std::string("world/") + scene.sceneId;
        // The plan and the list of looks must be complete before the closures below are made,
        // since these copy them at that moment.
        WorldPlan plan{.rootName = scene.rootName, .transmitPoints = scene.transmitPoints, .groundColour = scene.grass};
        std::vector<LandmarkLook> looks;
        for (const LandmarkEntry& l : scene.landmarks) {
            plan.landmarks.emplace_back(l.suffix, l.look);
            looks.push_back(l.look);
        }
        addPackage(Platforms(stem), Glb([plan] { return WorldScene(plan); }));
        add({stem + "_icon.png"}, Png([looks, s = scene] { return SceneIcon(looks, s.skyTop, s.skyBottom); }));
        add({stem + "_music.mp3"}, MusicFor(scene.sceneId, scene.musicRoot, 92, 0.5f));
        for (const LandmarkEntry& l : scene.landmarks) {
            const std::string id = l.landmarkId;
            add({"world/landmarks/" + id + ".jpg"}, Jpeg([look = l.look] { return LandmarkPicture(look); }));
            // The seed comes from the landmark's id and the questions' seeds from their own ids,
            // so adding or reordering landmarks leaves the existing recordings unchanged.
            add({"world/landmarks/" + id + "_desc.mp3"}, Mp3([id] { return Speech(Seed(id), 6.0f, 205.0f); }, VOICE_KBPS));
            for (char q = 'a'; q <= 'd'; ++q) {
                // Drops the "lm" and adds a letter: "lm0101" gives "q0101a" to "q0101d", four
                // recordings per landmark.
                const std::string qid = "q" + id.substr(2) + q;
                add({"world/questions/" + qid + ".mp3"}, Mp3([qid] { return Speech(Seed(qid), 2.5f, 225.0f); }, VOICE_KBPS));
            }
        }
    }
    for (const ExtraPark& park : EXTRA_PARKS) {
        // One side is made a std::string so that the texts are compared; comparing two char
        // pointers would compare addresses.
        const SceneEntry& base = *std::find_if(Scenes().begin(), Scenes().end(),
                                               [&](const SceneEntry& s) { return std::string(s.sceneId) == park.landmarksOf; });
        const std::string stem = std::string("world/") + park.sceneId;
        // Transmit points and landmarks come from the base scene, the name and ground colour from
        // the park. Only a package and an icon are added, because the base scene's jobs already
        // make the shared files.
        WorldPlan plan{.rootName = park.rootName, .transmitPoints = base.transmitPoints, .groundColour = park.grass};
        std::vector<LandmarkLook> looks;
        for (const LandmarkEntry& l : base.landmarks) {
            plan.landmarks.emplace_back(l.suffix, l.look);
            looks.push_back(l.look);
        }
        // Two of the further parks come compressed: ws03 with meshopt and WebP, ws04 with Draco.
        const std::string id = park.sceneId;
        addPackage(Platforms(stem), Glb([plan] { return WorldScene(plan); }),
                   id == "ws03"   ? MESHOPT_WEBP
                   : id == "ws04" ? DRACO_WEBP
                                  : PackageEncoding{});
        add({stem + "_icon.png"}, Png([looks, park] { return SceneIcon(looks, park.skyTop, park.skyBottom); }));
    }

    // The id becomes the file name unchanged, so it must be usable as one. An empty list simply
    // adds no avatars.
    for (const std::string& id : userIds) add({"users/" + id + ".png"}, Png([id] { return Avatar(id); }));
    return jobs;
}

// A failing job does not stop the others. Files written by then stay in place, but the caller
// receives just the error and no report.
Result<GenerateReport> GenerateContent(const GenerateOptions& options) {
    if (options.outDirectory.empty()) return engine::MakeError("no content folder given");
    ORVEX_TRY(engine::io::MakeDirectories(options.outDirectory));

    std::vector<ContentJob> jobs;
    for (ContentJob& job : ContentJobs(options.userIds)) {
        // A prefix is plain text, not a folder: "world/ws01" selects that scene's packages, icon
        // and music. One matching path selects the whole job, so "fireworks/fw001_ios" writes the
        // Android package as well.
        const bool wanted = options.only.empty() || std::any_of(job.paths.begin(), job.paths.end(), [&](const std::string& p) {
                                return std::any_of(options.only.begin(), options.only.end(),
                                                   [&](const std::string& prefix) { return p.rfind(prefix, 0) == 0; });
                            });
        if (wanted) jobs.push_back(std::move(job));
    }

    // A scratch folder for the encoder's temporary files, removed at the end of the run.
    std::string scratch = (fs::temp_directory_path() / "orvex-contentgen-XXXXXX").string();
    // mkdtemp creates the folder and replaces the X characters in the string itself, so each run
    // gets its own. A return added between here and remove_all would leave the folder behind.
    if (!mkdtemp(scratch.data())) return engine::MakeError("cannot create a scratch folder in " + fs::temp_directory_path().string());

    std::atomic<size_t> next{0};
    std::mutex lock;
    GenerateReport report;
    std::optional<engine::Error> failure;
    auto worker = [&] {
        // The atomic increment hands an index to one thread only, and the job list is not changed
        // while workers run, so reading it needs no lock. With three jobs and two threads, indexes
        // 0 to 2 are worked on and 3 and 4 end the loops.
        for (size_t i = next++; i < jobs.size(); i = next++) {
            const ContentJob& job = jobs[i];
            std::string stem = job.paths.front();
            // Makes a flat file name for the scratch folder: "world/ws01_android.glb" becomes
            // "world_ws01_android.glb". Jobs that use it must have first paths that still differ
            // after this replacement.
            std::replace(stem.begin(), stem.end(), '/', '_');
            auto bytes = job.make(scratch, stem);
            if (bytes && job.package) {
                // An encoding error takes the place of the bytes, so the single check below
                // reports failures of making and of encoding alike.
                auto encoded = EncodePackage(bytes.Value(), options.encoding ? *options.encoding : *job.package);
                if (encoded)
                    bytes = std::move(encoded);
                else
                    bytes = encoded.GetError();
            }
            std::vector<std::string> written, unchanged;
            std::optional<engine::Error> error;
            if (!bytes) error = engine::MakeError(job.paths.front() + ": " + bytes.ErrorMessage());
            // A job that already failed skips this loop, so no file is touched for it. Otherwise
            // the same bytes go to every path until one fails.
            for (size_t p = 0; !error && p < job.paths.size(); ++p) {
                const std::string path = engine::io::JoinPath(options.outDirectory, job.paths[p]);
                if (auto made = engine::io::MakeDirectories(fs::path(path).parent_path().string()); !made) {
                    error = made.GetError();
                    break;
                }
                // A missing or unreadable file counts as different and falls through to the write.
                // Equal bytes are not rewritten, which keeps the file's modification time.
                if (auto old = engine::io::ReadAllBytes(path); old && old.Value() == bytes.Value()) {
                    unchanged.push_back(job.paths[p]);
                    continue;
                }
                if (auto w = engine::io::WriteAllBytes(path, bytes.Value()); !w) {
                    error = engine::MakeError(job.paths[p] + ": " + w.ErrorMessage());
                    break;
                }
                written.push_back(job.paths[p]);
            }
            // Taken only to merge the outcome, so making, encoding and disk access run in
            // parallel. The first failure to get here is kept and later ones are dropped.
            std::lock_guard guard(lock);
            if (error && !failure) failure = error;
            report.written.insert(report.written.end(), written.begin(), written.end());
            report.unchanged.insert(report.unchanged.end(), unchanged.begin(), unchanged.end());
        }
    };
    // hardware_concurrency may return 0 when the count is unknown, and the lower bound of 1 covers
    // that. A negative job count is treated like 0.
    const int threads = std::max(1, options.jobs > 0 ? options.jobs : static_cast<int>(std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    // Counts from 1 because the calling thread works too: with four threads, three are started
    // here.
    for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    // The workers use this function's locals by reference, so all must be joined before anything
    // is read without the lock or returned.
    for (std::thread& t : pool) t.join();

    std::error_code ignored;
    // The error_code form does not throw, so a folder that cannot be removed does not spoil a
    // finished run.
    fs::remove_all(scratch, ignored);
    if (failure) return *failure;
    // Workers append in the order they finish; sorting gives the same lists whatever the thread
    // count.
    std::sort(report.written.begin(), report.written.end());
    std::sort(report.unchanged.begin(), report.unchanged.end());
    return report;
}

}  // namespace contentgen
