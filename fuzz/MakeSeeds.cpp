// Writes the seed corpus of records_fuzz from the development gateway's own answers: a fresh
// database with the seeded data, every operation asked once with a signed request, each answer
// saved as one input (its record selector byte, then the envelope text), beside the host's
// records from the development settings.
//
//     build/fuzz/fuzz/fuzz_seeds fuzz/corpus/records_fuzz
//
// With --packages, writes the compressed seeds of package_fuzz and picture_fuzz instead: the plain
// package seeds encoded the ways content pipelines ship them (quantized, meshopt and Draco
// geometry, WebP pictures), so that fuzzing reaches every decoder the package reader uses.
//
//     build/fuzz/fuzz/fuzz_seeds --packages fuzz/corpus

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "devgateway/DevGateway.h"
#include "devgateway/Gateway.h"
#include "devgateway/Signature.h"
#include "devgateway/Store.h"
#include "engine/io/Io.h"
#include "tools/content/PackageEncoding.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The record selector of each operation's answer in RecordsFuzz.cpp.
enum Selector : unsigned char {
    // Only the first value is written out and the rest count up, so ROUND is 3 and ROUND_UPLOAD is
    // 13. These numbers are stored in the seed files, so a name put in the middle would shift the
    // later ones and make existing seeds select other records.
    MODEL_PAGE = 0,
    MODEL_DETAIL,
    GAME_DETAIL,
    ROUND,
    RANKING,
    SHARE,
    ASSIST_GROUP,
    SCENE_PAGE,
    SCENE_DETAIL,
    UNLOCK,
    QUESTIONS,
    SESSION,
    SHOWCASE_MODEL,
    ROUND_UPLOAD,
};

// Writes one input, replacing a file of the same name. The folder must already exist, as opening
// the stream does not create it.
void Save(const fs::path& dir, const std::string& name, Selector selector, const std::string& text) {
    std::ofstream out(dir / name, std::ios::binary);
    // A raw byte, not a digit: ROUND is written as the byte 3, and the text follows with no
    // separator.
    out.put(static_cast<char>(selector));
    out << text;
}

// Reads the plain seeds from the package_fuzz and picture_fuzz folders under corpus and writes the
// encoded ones beside them. The result is the program's exit code: the first failure prints the
// seed's name and ends with 1, leaving the seeds written before it in place.
int PackageSeeds(const fs::path& corpus) {
    using contentgen::GeometryEncoding;
    // An encoding field that is not named keeps its default. wish.glb appears three times so that
    // the same content is stored with each geometry encoding.
    const struct {
        const char* plain;
        const char* name;
        contentgen::PackageEncoding encoding;
    } seeds[] = {
        {"tray.glb", "tray.meshopt.glb", {.geometry = GeometryEncoding::Meshopt, .webp = true}},
        {"wish.glb", "wish.meshopt.glb", {.geometry = GeometryEncoding::Meshopt}},
        {"wish.glb", "wish.draco.glb", {.geometry = GeometryEncoding::Draco, .webp = true}},
        {"wish.glb", "wish.quantize.glb", {.geometry = GeometryEncoding::Quantize}},
    };
    for (const auto& seed : seeds) {
        auto plain = engine::io::ReadAllBytes((corpus / "package_fuzz" / seed.plain).string());
        // When reading failed, the failed result is passed on unchanged, so the one check below
        // covers both reading and encoding.
        auto encoded = plain ? contentgen::EncodePackage(plain.Value(), seed.encoding) : plain;
        // The write is tried only when there is something to write. If encoded holds a value
        // inside this branch, it was therefore the write that failed, and the message is chosen by
        // that.
        if (!encoded || !engine::io::WriteAllBytes((corpus / "package_fuzz" / seed.name).string(), encoded.Value())) {
            std::cerr << seed.name << ": " << (encoded ? "cannot be written" : encoded.ErrorMessage()) << "\n";
            return 1;
        }
    }
    // A WebP picture: the lossless form of a PNG seed, as packages carry them.
    auto png = engine::io::ReadAllBytes((corpus / "picture_fuzz" / "cover.png").string());
    // Each step has its own value type, so an error is rewrapped to move along: a missing
    // cover.png goes from png through pixels into webp and is printed below as the read error.
    auto pixels =
        png ? engine::io::DecodeImage(png.Value(), engine::io::PixelLayout::Rgba) : engine::Result<engine::io::Image>(png.GetError());
    auto webp = pixels ? contentgen::EncodeWebp(pixels.Value()) : engine::Result<std::vector<uint8_t>>(pixels.GetError());
    if (!webp || !engine::io::WriteAllBytes((corpus / "picture_fuzz" / "cover.webp").string(), webp.Value())) {
        std::cerr << "cover.webp: " << (webp ? "cannot be written" : webp.ErrorMessage()) << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--packages") return PackageSeeds(argv[2]);
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds OUT_DIR | fuzz_seeds --packages CORPUS_DIR\n";
        return 2;
    }
    const fs::path out = argv[1];
    // Save relies on this folder being there; one that already exists is kept with its files.
    fs::create_directories(out);
    const fs::path work = fs::temp_directory_path() / "orvex-fuzz-seeds";
    // The folder has a fixed name and a run that stops early leaves it behind, so it is emptied
    // first. Otherwise the store would open the database of that earlier run.
    fs::remove_all(work);
    fs::create_directories(work);

    auto settings = devgateway::LoadSettings(ORVEX_SOURCE_DIR "/config/development.json");
    if (!settings) {
        std::cerr << settings.ErrorMessage() << "\n";
        return 1;
    }
    auto store = devgateway::Store::Open((work / "seed.db").string(), settings->users);
    if (!store) {
        std::cerr << store.ErrorMessage() << "\n";
        return 1;
    }
    devgateway::Gateway gateway(*store.Value(), *settings, devgateway::SystemClockMs, "https://127.0.0.1:18443/content/");
    // The same file is read a second time as plain JSON, because the tokens, user ids and sample
    // description below are taken from it by key.
    const json config = json::parse(std::ifstream(ORVEX_SOURCE_DIR "/config/development.json"));
    // Each token goes with the userId of its own section: token with common, wwToken with world.
    const std::string token = config["consts"]["token"], wwToken = config["wwconst"]["token"];

    int nonce = 0;
    // Signs one request, hands it straight to the gateway object in this process and returns the
    // parsed answer. Error answers come back like any others, so callers look at "data" before
    // using it. An answer that is not JSON makes the parse throw.
    auto ask = [&](const std::string& api, const json& body, const std::string& userToken) {
        std::map<std::string, std::string> h = {{"x-gw-version", "2"},        {"x-ts", std::to_string(devgateway::SystemClockMs())},
                                                {"x-app", settings->appId},   {"x-api", api},
                                                {"x-app-version", "1.1.25"},  {"x-nonce", "seed-" + std::to_string(++nonce)},
                                                {"x-stage", "TEST"},          {"x-team-id", "0"},
                                                {"x-client", "ANDROID"},      {"x-token", userToken},
                                                {"x-sign-headers", "x-token"}};
        // The signature is computed from the values already in h, so it covers exactly what is
        // sent; asking the clock again could give another timestamp. The nonce differs for each
        // request: seed-1, seed-2 and so on.
        h["x-sign"] = devgateway::ExpectedSignature({.gwVersion = h["x-gw-version"],
                                                     .app = h["x-app"],
                                                     .secretKey = settings->appSecret,
                                                     .api = api,
                                                     .ts = h["x-ts"],
                                                     .nonce = h["x-nonce"],
                                                     .client = h["x-client"],
                                                     .token = userToken});
        auto answer = gateway.Handle(
            [&h](const std::string& name) -> std::optional<std::string> {
                // Looked up with find, since h[name] would add a missing header as an empty string
                // instead of reporting it as absent. Names must match exactly, in lower case.
                auto it = h.find(name);
                return it == h.end() ? std::nullopt : std::optional<std::string>(it->second);
            },
            body.dump());
        return json::parse(answer.body);
    };
    const json common = {{"id", nullptr},
                         {"userId", config["consts"]["userId"]},
                         {"gameId", "1612379834439192577"},
                         {"pn", 1},
                         {"ps", 10},
                         {"roundId", nullptr},
                         {"detail", nullptr},
                         {"type", 1}};
    // Works on its own copy of body, so common and world stay unchanged between requests. A field
    // in both is replaced: with(common, {{"type", 2}}) turns type 1 into 2 and keeps the rest.
    auto with = [&](json body, const json& fields) {
        for (const auto& [k, v] : fields.items()) body[k] = v;
        return body;
    };

    Save(out, "model-page", MODEL_PAGE, ask("engine.zolvane.model.page", with(common, {{"type", 2}}), token).dump());
    Save(out, "model-detail", MODEL_DETAIL, ask("engine.zolvane.model.detail", with(common, {{"id", "sc001"}}), token).dump());
    Save(out, "game-detail", GAME_DETAIL, ask("engine.zolvane.game.detail", with(common, {{"id", "1612379834439192577"}}), token).dump());
    // Kept in a variable because the request that ends the round needs the roundId from this
    // answer.
    const json started = ask("engine.zolvane.game.round.start", common, token);
    Save(out, "round-start", ROUND, started.dump());
    // Used twice: as a seed of its own and, turned into text, as the "detail" string of the
    // round-end request.
    const json upload = {
        {"collectBoxNum", 3}, {"collectBombBoxNum", 1}, {"collectAntiqueList", {1}}, {"collectGoldCoinNum", 120}, {"duration", 81.25}};
    Save(out, "round-upload", ROUND_UPLOAD, upload.dump());
    // Without a started round "data" may be null, and looking up a key in it would throw; the
    // round-end seed is then left out.
    if (started["data"].is_object())
        Save(out, "round-end", ROUND,
             ask("engine.zolvane.game.round.end",
                 with(common, {{"roundId", started["data"]["gameRound"]["roundId"]}, {"detail", upload.dump()}}), token)
                 .dump());
    // Built by hand, so there is a ROUND seed with null data whatever the gateway answered above.
    Save(out, "round-quota-used-up", ROUND, json{{"data", nullptr}, {"code", "110501"}, {"message", "今日寻宝次数已用完"}}.dump());
    Save(out, "ranking", RANKING, ask("engine.zolvane.game.ranking.page", common, token).dump());
    Save(out, "share", SHARE, ask("engine.zolvane.game.share", common, token).dump());
    Save(out, "assist-group", ASSIST_GROUP, ask("engine.zolvane.game.assistgroup.create", common, token).dump());
    const json world = {{"userId", config["wwconst"]["userId"]}, {"id", nullptr}, {"pn", 1}, {"ps", 10}};
    const json scenes = ask("engine.zolvane.worldscene.page", world, wwToken);
    Save(out, "scene-page", SCENE_PAGE, scenes.dump());
    // Both ids stay empty when a list has no entries; the requests below are still sent and their
    // answers saved.
    std::string sceneId, landmarkId;
    // The order of the tests matters: each makes the next lookup valid, and the last one guards
    // the index 0.
    if (scenes["data"].is_object() && scenes["data"]["items"].is_array() && !scenes["data"]["items"].empty())
        sceneId = scenes["data"]["items"][0]["sceneId"];
    const json scene = ask("engine.zolvane.worldscene.detail", with(world, {{"id", sceneId}}), wwToken);
    Save(out, "scene-detail", SCENE_DETAIL, scene.dump());
    // The last link of a chain: the page gives the scene, the scene's detail gives the landmark,
    // and the two landmark requests below use it.
    if (scene["data"].is_object() && scene["data"]["landmarkList"].is_array() && !scene["data"]["landmarkList"].empty())
        landmarkId = scene["data"]["landmarkList"][0]["landmarkId"];
    Save(out, "unlock", UNLOCK, ask("engine.zolvane.worldscene.landmark.discover", with(world, {{"id", landmarkId}}), wwToken).dump());
    // Shares the selector of the seed above, so the same record is also read from an error
    // envelope.
    Save(out, "unlock-error", UNLOCK, json{{"data", nullptr}, {"code", "404002"}, {"message", "地标不存在"}}.dump());
    Save(out, "questions", QUESTIONS,
         ask("engine.zolvane.worldscene.landmark.question.randomlist", with(world, {{"id", landmarkId}}), wwToken).dump());
    // This seed and the next come from the settings, not from an answer, so they have no envelope
    // around them.
    Save(out, "session", SESSION, json{{"userId", config["consts"]["userId"]}, {"token", token}, {"isDebug", true}}.dump());
    Save(out, "showcase-model", SHOWCASE_MODEL, config["showcase"]["sampleDescription"].dump());
    fs::remove_all(work);
    return 0;
}
