// The world window scene: the main camera and the map camera, the explorer (a walking figure with
// a physics body, an animator with the bool "Move", its footsteps and its landmark triggers), the main screen layer with
// the two touch areas of the joysticks and the mini and big maps, the side layer of free mode, the
// world screen, the explorer camera and the scene controller. The park itself comes from the
// chosen package and is created by the controller.
//
// Scene settings (docs/configuration.md, section "world"): the test switch `isTest` and the
// development sample `sampleDescription`.
//
// The camera starts 3 above and 6 behind the explorer, looking down 20 degrees: that fixes the
// third-person height, distance and pitch. The map camera looks straight down on the park from 40
// above; its pose is the overview the start fly-in begins from.

#include <memory>

#include "engine/anim/Animation.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"
#include "module/ModuleInstance.h"
#include "module/content/ImageLoader.h"
#include "module/content/OnlineAudioPlayer.h"
#include "module/host/UiHelpers.h"
#include "module/scenes/SceneBuilders.h"
#include "module/world/MapCameraController.h"
#include "module/world/MovementJoystick.h"
#include "module/world/TriggerController.h"
#include "module/world/WWCanvasController.h"
#include "module/world/MapModelController.h"
#include "module/world/RoteTo.h"
#include "module/world/WWPlacement.h"

namespace orvex::scenes {

namespace {

using engine::Object;
using engine::Vec2;
using engine::Vec3;
namespace ui = engine::ui;

constexpr Vec3 CAMERA_OFFSET{0.0f, 3.0f, -6.0f};
constexpr float CAMERA_PITCH = 20.0f;
constexpr float MAP_CAMERA_HEIGHT = 40.0f;
constexpr float MAP_HALF_VIEW = 22.0f;
constexpr int MAP_PIXELS = 512;

struct WorldSettings {
    bool isTest = false;
    std::string sampleDescription;
};

WorldSettings ReadSettings(const DeploymentSettings& deployment) {
    WorldSettings out;
    const nlohmann::json& raw = deployment.raw;
    if (!raw.is_object() || !raw.contains("world") || !raw["world"].is_object()) return out;
    const nlohmann::json& section = raw["world"];
    if (section.contains("isTest") && section["isTest"].is_boolean()) out.isTest = section["isTest"].get<bool>();
    if (section.contains("sampleDescription") && section["sampleDescription"].is_object())
        out.sampleDescription = section["sampleDescription"].dump();
    return out;
}

std::shared_ptr<const engine::Mesh> Box(Vec3 size, uint32_t rgb) {
    engine::Material material{.name = "Explorer",
                              .baseColor = {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                                            static_cast<float>(rgb & 0xFF) / 255.0f, 1.0f}};
    return std::make_shared<const engine::Mesh>(engine::MakeBoxMesh(size, material));
}

// A leg swings about its hip.
engine::NodeCurves Swing(const std::string& path, float degrees) {
    return {.path = path,
            .rotation = engine::QuatCurve{
                .times = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f},
                .values = {engine::EulerToQuat({0, 0, 0}), engine::EulerToQuat({degrees, 0, 0}), engine::EulerToQuat({0, 0, 0}),
                           engine::EulerToQuat({-degrees, 0, 0}), engine::EulerToQuat({0, 0, 0})}}};
}

// The explorer: a figure 1.8 high with its origin at its feet, a box collider around it and a
// body that falls once it is put at the start point. "Walk" swings the legs and arms; "Idle"
// stands still.
Object* BuildExplorer(engine::Engine& engine) {
    Object* explorer = engine.CreateObject("Explorer");
    explorer->AddComponent<engine::Collider>(engine::ColliderDef{.center = {0, 0.9f, 0}, .size = {0.5f, 1.8f, 0.4f}});
    explorer->AddComponent<engine::Rigidbody>(engine::RigidbodyDef{.useGravity = false});
    auto part = [&](const std::string& name, Object* parent, Vec3 at, Vec3 size, Vec3 meshOffset, uint32_t rgb) {
        Object* o = engine.CreateObject(name, parent);
        o->SetLocalPosition(at);
        Object* shape = engine.CreateObject(name + "Shape", o);
        shape->SetLocalPosition(meshOffset);
        shape->AddComponent<engine::MeshRenderer>(engine::MeshRendererDef{.mesh = Box(size, rgb)});
        return o;
    };
    part("Torso", explorer, {0, 1.2f, 0}, {0.5f, 0.7f, 0.3f}, {0, 0, 0}, 0xE65100);
    part("Head", explorer, {0, 1.7f, 0}, {0.3f, 0.3f, 0.3f}, {0, 0, 0}, 0xFFCC80);
    part("LegLeft", explorer, {-0.13f, 0.85f, 0}, {0.18f, 0.85f, 0.2f}, {0, -0.42f, 0}, 0x283593);
    part("LegRight", explorer, {0.13f, 0.85f, 0}, {0.18f, 0.85f, 0.2f}, {0, -0.42f, 0}, 0x283593);
    part("ArmLeft", explorer, {-0.34f, 1.5f, 0}, {0.14f, 0.6f, 0.16f}, {0, -0.3f, 0}, 0xE65100);
    part("ArmRight", explorer, {0.34f, 1.5f, 0}, {0.14f, 0.6f, 0.16f}, {0, -0.3f, 0}, 0xE65100);

    auto walk = std::make_shared<engine::AnimationClip>();
    walk->name = "Walk";
    walk->wrapMode = engine::WrapMode::Loop;
    walk->curves = {Swing("LegLeft", 30), Swing("LegRight", -30), Swing("ArmLeft", -25), Swing("ArmRight", 25)};
    walk->length = walk->ComputeLength();
    auto idle = std::make_shared<engine::AnimationClip>();
    idle->name = "Idle";
    idle->wrapMode = engine::WrapMode::Loop;
    for (const char* limb : {"LegLeft", "LegRight", "ArmLeft", "ArmRight"}) idle->curves.push_back(Swing(limb, 0));
    idle->length = idle->ComputeLength();
    explorer->AddComponent<engine::Animation>(engine::AnimationDef{.clips = {idle, walk}, .defaultClip = "Idle"});
    explorer->AddComponent<engine::Animator>(
        engine::AnimatorDef{.bools = {{.name = "Move", .defaultValue = false, .clipWhenTrue = "Walk", .clipWhenFalse = "Idle"}}});
    return explorer;
}

// A full-layer touch catcher: clear, but it takes the fingers that fall on it.
Object* TouchArea(engine::Engine& engine, const std::string& name, Object& parent, Vec2 anchorMin, Vec2 anchorMax) {
    Object* area = MakeElement(engine, name, &parent);
    ObjLayout(*area, anchorMin, anchorMax, {0.5f, 0.5f}, {0, 0, 0}, {0, 0});
    area->AddComponent<ui::Image>()->color = {0, 0, 0, 0};
    return area;
}

}  // namespace

void BuildWorldWindow(engine::Engine& engine) {
    const WorldSettings settings = ReadSettings(Mod(engine).Deployment());
    const ui::FontPtr font = SceneFont(engine);

    Object* explorer = BuildExplorer(engine);
    Object* camera = engine.CreateObject("Main Camera");
    camera->tag = "MainCamera";
    camera->AddComponent<engine::Camera>(engine::CameraDef{.clearFlags = engine::CameraClearFlags::Skybox});
    camera->SetPosition(explorer->Position() + CAMERA_OFFSET);
    camera->SetEulerAngles({CAMERA_PITCH, 0, 0});

    Object* mapCamera = engine.CreateObject("MapCamera");
    mapCamera->SetPosition({0, MAP_CAMERA_HEIGHT, 0});
    mapCamera->SetEulerAngles({90, 0, 0});
    // The map camera draws only into the map picture that the mini map and the big map show.
    const engine::render::RenderTexturePtr mapPicture = engine::render::MakeRenderTexture("WorldMap", MAP_PIXELS, MAP_PIXELS);
    mapCamera->AddComponent<engine::Camera>(engine::CameraDef{.orthographic = true,
                                                              .orthographicSize = MAP_HALF_VIEW,
                                                              .depth = -1,
                                                              .clearFlags = engine::CameraClearFlags::SolidColor,
                                                              .backgroundColor = {0.55f, 0.72f, 0.5f, 1.0f},
                                                              .targetTexture = mapPicture});

    // The main layer: the two joystick areas (left third walks, the rest turns the view) and the
    // maps. The world screen builds its parts on top of them.
    Object* mainCanvas = ui::CreateCanvas(engine, "MainCanvas");
    Object* moveArea = TouchArea(engine, "MoveArea", *mainCanvas, {0, 0}, {0.35f, 0.6f});
    Object* viewArea = TouchArea(engine, "ViewArea", *mainCanvas, {0.35f, 0}, {1, 0.75f});
    Object* miniMap = MakeElement(engine, "m_miniMap", mainCanvas);
    ObjLayout(*miniMap, {0, 1}, {0, 1}, {0, 1}, {24, -72, 0}, {110, 110});
    miniMap->AddComponent<ui::RawImage>()->renderTexture = mapPicture;
    miniMap->AddComponent<ui::Button>();
    Object* arrow = MakeElement(engine, "Derction", miniMap);
    ObjLayout(*arrow, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0, 0}, {18, 18});
    auto* arrowImage = arrow->AddComponent<ui::Image>();
    arrowImage->SetPicture("icon_arrow");
    arrowImage->raycastTarget = false;
    Object* maxMap = MakeElement(engine, "m_maxMap", mainCanvas);
    ObjLayout(*maxMap, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0, 0}, {320, 320});
    maxMap->AddComponent<ui::RawImage>()->renderTexture = mapPicture;
    maxMap->AddComponent<ui::Button>();
    // While the big map is open, two fingers scale it (the map-model viewer; a finger over the map
    // does not turn the camera).
    maxMap->AddComponent<MapModelController>()->model = maxMap->GetHandle();

    // The side layer of free mode: one button that leaves it.
    Object* sideCanvas = ui::CreateCanvas(engine, "SideCanvas");
    Object* exitFree = MakeElement(engine, "ExitFreeBtn", sideCanvas);
    ObjLayout(*exitFree, {0, 1}, {0, 1}, {0, 1}, {24, -20, 0}, {80, 40});
    exitFree->AddComponent<ui::Image>()->SetPicture("WorldWindow/ww_back");
    exitFree->AddComponent<ui::Button>();
    sideCanvas->SetActive(false);

    auto* audioPlayer = AddNamed<OnlineAudioPlayer>(engine, "OnlineAudioPlayer");
    audioPlayer->parentObject = audioPlayer->Owner().GetHandle();
    AddNamed<ImageLoader>(engine, "ImageLoader");

    // Footsteps, looping while the explorer walks.
    auto* footsteps = explorer->AddComponent<engine::AudioSource>(engine::AudioSourceDef{.loop = true, .playOnAwake = false});
    auto* movement = moveArea->AddComponent<MovementJoystick>();
    movement->m_panel = moveArea->GetHandle();
    movement->m_audioSource = footsteps->HandleAs<engine::AudioSource>();
    viewArea->AddComponent<CameraJoystick>();

    Object* screenObject = engine.CreateObject("WWCanvasController");
    auto* screenSound = screenObject->AddComponent<engine::AudioSource>(
        engine::AudioSourceDef{.loop = true, .volume = WWCanvasController::VOICE_ON_VOLUME, .playOnAwake = false});
    auto* screen = screenObject->AddComponent<WWCanvasController>();
    screen->m_canvas = mainCanvas->GetHandle();
    screen->maps.m_maxMap = maxMap->GetHandle();
    screen->maps.m_miniMap = miniMap->GetHandle();
    screen->textFont = font;
    screen->settings.audioSource = screenSound->HandleAs<engine::AudioSource>();
    screen->maps.m_character = explorer->GetHandle();
    screen->maps.m_mainCamera = camera->GetHandle();
    screen->maps.m_maxMapCamera = mapCamera->GetHandle();
    // Answer and unlock sounds.
    Object* quizSound = engine.CreateObject("QuizSound");
    screen->quiz.m_audioSource =
        quizSound->AddComponent<engine::AudioSource>(engine::AudioSourceDef{.playOnAwake = false})->HandleAs<engine::AudioSource>();

    // The park's music plays on the screen's own sound, so the sound button mutes it.
    explorer->AddComponent<TriggerController>()->audioSource = screenSound->HandleAs<engine::AudioSource>();

    auto* cameraController = AddNamed<MapCameraController>(engine, "MapCameraController");
    cameraController->m_Camera = camera->GetHandle();
    cameraController->m_Character = explorer->GetHandle();
    cameraController->m_MapCamera = mapCamera->GetHandle();
    cameraController->MainCanvas = mainCanvas->GetHandle();
    cameraController->SideCanvas = sideCanvas->GetHandle();

    auto* minimap = AddNamed<MinimapMove>(engine, "MinimapMove");
    minimap->mapcamera = mapCamera->GetHandle();
    minimap->Charcter = explorer->GetHandle();
    minimap->Derction = arrow->GetHandle();

    // The guide: a small lantern that walks the navigation mesh to the point the user taps, with
    // its route drawn as a line.
    Object* guide = engine.CreateObject("Guide");
    guide->AddComponent<engine::MeshRenderer>(engine::MeshRendererDef{
        .mesh =
            std::make_shared<const engine::Mesh>(engine::MakeSphereMesh(0.25f, {.name = "Guide", .baseColor = {1.0f, 0.8f, 0.2f, 1.0f}}))});
    guide->AddComponent<engine::NavMeshAgent>(engine::NavMeshAgentDef{.speed = 2.5f, .baseOffset = 0.25f});
    Object* routeLine = engine.CreateObject("RouteLine");
    auto* line = routeLine->AddComponent<engine::LineRenderer>(engine::LineRendererDef{.width = 0.15f, .color = {0.0f, 0.88f, 1.0f, 1.0f}});
    auto* route = guide->AddComponent<RoteTo>();
    route->line = line->HandleAs<engine::LineRenderer>();

    // The guide waits until a park has started.
    guide->SetActive(false);

    auto* controller = AddNamed<WWPlacement>(engine, WWPlacement::OBJECT_NAME);
    controller->routeGuide = guide->GetHandle();
    controller->isTest = settings.isTest;
    controller->sampleDescription = settings.sampleDescription;
}

}  // namespace orvex::scenes
