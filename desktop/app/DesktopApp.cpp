/*
 * Shows the module in an SDL window as a phone app would host it, beside a panel with the host's
 * log. Whether a session is open decides everything: without one, keys and clicks go to the
 * launcher page, and with one they go to the phone. Each turn of the loop takes the events, steps
 * the session, draws and swaps. Pointer events only change the finger and rig state; the step then
 * hands pose and touches to the module before running its frame. Layout and mouse use window
 * points from the top left, GL uses drawable pixels, and the module's touches use phone pixels
 * from the bottom left.
 */
#include "desktop/app/DesktopApp.h"

// Has to stand before the GL header, which otherwise declares only the function pointer types and
// not the functions called below.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "api/orvex_device.h"
#include "api/orvex_render.h"
#include "desktop/app/Fingers.h"
#include "desktop/app/GatewayProbe.h"
#include "desktop/app/HostCanvas.h"
#include "desktop/app/Launcher.h"
#include "desktop/app/PhoneRig.h"
#include "desktop/render/GlRenderer.h"
#include "desktop/app/SdlAudio.h"

namespace desktop::app {

namespace {

constexpr float PANEL_WIDTH = 470.0f;  // the log panel right of the phone, points
constexpr float MARGIN = 16.0f;
constexpr double TOAST_SECONDS = 2.0;  // as long as a short system toast
constexpr double NOTICE_SECONDS = 6.0;
constexpr size_t NOTICES_SHOWN = 4;
// In landscape (the world window) the arrow keys hold a finger on the walking knob: its home lies
// 150 right of and 80 above the screen's bottom-left corner in canvas units, which scale with the
// screen as sqrt(screen area / (375 x 812)); the finger rests 60 px from it in the keys' direction.
constexpr int KEY_KNOB_FINGER = 7;
constexpr float KNOB_HOME_X = 150.0f, KNOB_HOME_Y = 80.0f;
// In screen pixels and not scaled, unlike the knob's home.
constexpr float KNOB_PUSH_PIXELS = 60.0f;

const Rgba BACKGROUND{0.11f, 0.12f, 0.14f, 1.0f};
const Rgba PANEL{0.16f, 0.17f, 0.20f, 1.0f};
const Rgba TEXT{0.92f, 0.93f, 0.95f, 1.0f};
const Rgba DIM{0.62f, 0.65f, 0.70f, 1.0f};
const Rgba ACCENT{0.36f, 0.62f, 0.98f, 1.0f};
const Rgba TO_MODULE{0.45f, 0.85f, 0.90f, 1.0f};
const Rgba FAILED{0.98f, 0.45f, 0.42f, 1.0f};
const Rgba TOAST_TEXT{1.0f, 0.86f, 0.45f, 1.0f};

// A rectangle in window points, y growing downwards. The right and bottom edges are outside it, so
// two boxes that touch never both claim a point.
struct Box {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// A text with the time on the Now() clock after which it is dropped.
struct Timed {
    std::string text;
    double until = 0;
};

// Keeps the end of a text that is too wide, where paths and file names say what matters: the label
// before the first ": " stays, the front of the rest gives way to "…".
std::string ShortenFront(HostCanvas& canvas, const std::string& text, int size, float maxWidth) {
    // A text that fits comes back untouched, without the ellipsis.
    if (canvas.Measure(text, size) <= maxWidth) return text;
    // "Window saved: /home/a/b.png" splits into the label "Window saved: " and the path. A text
    // without ": " has an empty label and may lose any of its front.
    const size_t colon = text.find(": ");
    const std::string label = colon == std::string::npos ? std::string() : text.substr(0, colon + 2);
    std::string rest = colon == std::string::npos ? text : text.substr(colon + 2);
    // Measures again after each character taken away. When even the label and the ellipsis are too
    // wide the loop ends with an empty rest, so the result can still exceed maxWidth and callers
    // pass a width limit when drawing it.
    while (!rest.empty() && canvas.Measure(label + "…" + rest, size) > maxWidth) {
        // Continuation bytes have the form 10xxxxxx and go with their lead byte: for "é" (C3 A9)
        // cut grows from 1 to 2. Cutting between them would leave invalid UTF-8 at the front.
        size_t cut = 1;  // one UTF-8 character
        while (cut < rest.size() && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) ++cut;
        rest.erase(0, cut);
    }
    return label + "…" + rest;
}

// The window's size fitted into the usable area of the display it opens on, and its top-left corner
// centred there, so that nothing of it lies off the screen.
SDL_Rect FitToDisplay(int displayIndex, int w, int h) {
    SDL_Rect usable{};
    // Without usable bounds the size stays as asked and the position is SDL's marker for
    // "centred", which TurnWindow recognises.
    if (SDL_GetDisplayUsableBounds(displayIndex, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        return {SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h};
    w = std::min(w, usable.w);
    h = std::min(h, usable.h);
    // The usable area may not start at 0: 1470 x 620 in an area of 1920 x 1040 at (0, 40) lands at
    // x = 225 and y = 40 + 210 = 250.
    return {usable.x + (usable.w - w) / 2, usable.y + (usable.h - h) / 2, w, h};
}

// Seconds on SDL's performance counter. Its zero point means nothing, so only differences between
// two values are of use.
double Now() { return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency()); }

// Owns the window, its GL context and all that draws in it. Init makes them in order of dependence
// and the destructor undoes them in reverse, also after an Init that stopped halfway.
class App {
public:
    // The launcher starts without users; Init replaces it once the configuration has been read.
    explicit App(const AppOptions& options) : options(options), launcher({}) {}
    ~App();
    int Run();

private:
    bool Init();
    void HandleEvent(const SDL_Event& e);
    void HandleLauncherKey(SDL_Keycode key);
    void HandleSessionKey(const SDL_KeyboardEvent& key);
    void OpenSession(const SessionChoice& choice);
    void CloseSession(const std::string& why);
    void TurnWindow(bool landscape);
    void StepSession(double dt, double now);
    void DriveKeyKnob(OrvexModule* module, const Uint8* keys);

    void Draw(double now);
    void DrawLauncher();
    void DrawSession(double now);
    void DrawPanel(const Box& panel);
    bool CaptureWindow(const std::string& path);

    Box PhoneBox() const;
    // A window point as a pixel of the phone's screen (origin bottom-left), clamped to the screen.
    glm::vec2 ToPhone(float x, float y) const;
    void Toast(const std::string& text, double now) { toasts.push_back({text, now + TOAST_SECONDS}); }
    // The host's own notices (photo saved, the phone vibrates, shopping and share requests) go to the
    // side panel: they must not cover the phone's screen.
    void Notice(const std::string& text, double now) {
        // A fifth notice pushes out the oldest before its time is up, which keeps the room they
        // take from the log bounded.
        notices.push_back({text, now + NOTICE_SECONDS});
        while (notices.size() > NOTICES_SHOWN) notices.pop_front();
    }
    void ProbeGatewayNow() { gateway = ProbeGateway(config.gatewayUrl); }

    AppOptions options;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<HostCanvas> canvas;
    HostConfig config;
    Launcher launcher;
    std::string launcherStatus;
    // The rows as last drawn, indexed by Launcher::Row. DrawLauncher fills them and HandleEvent
    // tests clicks against them, so a click is matched to what the user saw.
    std::vector<Box> launcherRows;

    std::unique_ptr<HostSession> session;
    std::unique_ptr<SdlAudio> audio;
    std::string audioStatus;
    std::string rendererStatus;
    // Gathers mouse, wheel and touch input as phone fingers between frames; StepSession flushes it
    // into the module.
    Fingers fingers;
    PhoneRig rig;
    // The three drag flags remember what a button press began, so that the motion and the release
    // are handled the same way wherever the pointer has gone since.
    bool lookDrag = false;
    bool fingerDrag = false;
    bool twoFingerDrag = false;
    // Tells DriveKeyKnob whether a push is a new touch or goes on with the one it has sent.
    bool keyKnobDown = false;
    // Log lines scrolled back from the newest; 0 follows the end. The input handlers keep it from
    // going below 0, and DrawPanel limits it at the top.
    int logScroll = 0;
    // Within each list all entries live equally long, so they expire in the order they were added
    // and DrawSession need only look at the front.
    std::deque<Timed> toasts, notices;
    GatewayStatus gateway;
    // The shape last asked for, not the one the window has: the user may have resized it since.
    bool landscapeWindow = false;
    bool running = true;
    double frameSeconds = 0;  // smoothed, for the panel
    // The window size is in points and the drawable size in pixels. They differ on high-density
    // displays, and Draw derives its scale from the two widths.
    int windowWidth = 0, windowHeight = 0, drawableWidth = 0, drawableHeight = 0;
};

App::~App() {
    // The module's renderer frees its GL objects in the window's context: destroy it first.
    session.reset();
    // Reset by hand because members are destroyed only after this body, when the context and SDL
    // would already be gone.
    audio.reset();
    canvas.reset();
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
}

bool App::Init() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "orvex-desktop: no window can be opened (" << SDL_GetError()
                  << "). Without a display, run the module headless with orvex-player.\n";
        return false;
    }
    // SDL reads these attributes when it makes the window and the context, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const SDL_Rect placed = FitToDisplay(0, options.windowWidth, options.windowHeight);
    window = SDL_CreateWindow("Orvex AR — desktop host", placed.x, placed.y, placed.w, placed.h,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::cerr << "orvex-desktop: the window cannot be made: " << SDL_GetError() << "\n";
        return false;
    }
    context = SDL_GL_CreateContext(window);
    if (!context) {
        std::cerr << "orvex-desktop: no OpenGL 3.3 core context: " << SDL_GetError() << "\n";
        return false;
    }
    // Makes the swap wait for the display's refresh where the driver allows it; nothing else in
    // the loop paces it.
    SDL_GL_SetSwapInterval(1);
    // Needs the context, which SDL_GL_CreateContext has just made current.
    auto made = HostCanvas::Create();
    if (!made) {
        std::cerr << "orvex-desktop: " << made.ErrorMessage() << "\n";
        return false;
    }
    canvas = std::move(made).Value();

    auto loaded = HostConfig::Load(options.session.configFile);
    if (!loaded) {
        std::cerr << "orvex-desktop: " << loaded.ErrorMessage() << "\n";
        return false;
    }
    config = std::move(loaded).Value();
    // Replaces the whole launcher, choice included, so it has to come before Run puts the choice
    // from the options into it.
    launcher = Launcher(config.users);
    if (options.session.showcaseModel.empty()) launcherStatus = "No showcase model description: the showcase gets an empty one";

    // Sound is optional. Without a device audio stays null, and the text Open left in audioStatus
    // becomes the reason shown with "(silent)".
    audio = SdlAudio::Open(audioStatus);
    audioStatus = audio ? "sound: " + audio->DeviceName() : audioStatus + " (silent)";
    ProbeGatewayNow();
    // An unreachable gateway is only reported; the app starts all the same.
    if (!gateway.reachable) std::cerr << "orvex-desktop: " << gateway.line << ". " << gateway.hint << "\n";
    return true;
}

int App::Run() {
    if (!Init()) return 1;
    if (options.openAtStart) {
        // Kept in the launcher too, so that it shows this choice when the session ends or does not
        // open.
        launcher.choice = *options.openAtStart;
        OpenSession(*options.openAtStart);
    }
    const double start = Now();
    double last = start;
    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) HandleEvent(e);
        const double now = Now();
        // A long stall, such as opening a session, counts as at most 0.1 s: after 2 s of standing
        // still the rig and the module advance by 0.1 s instead of leaping.
        const double dt = std::clamp(now - last, 0.0, 0.1);
        last = now;
        // A running average in which each frame weighs 5 %. After a change of pace about 60 frames
        // bring it within 5 % of the new value (0.95^60 is about 0.046).
        frameSeconds = frameSeconds * 0.95 + dt * 0.05;
        // Read every turn, which makes handling resize events unnecessary. Events handled above
        // still use the sizes of the last drawn frame, the one the user clicked on.
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
        SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
        if (session) StepSession(dt, now);
        Draw(now);
        // Counted from after the session was opened at the start; 0 or less means no limit.
        if (options.quitAfter > 0 && now - start >= options.quitAfter) running = false;
        // The last turn still draws, whatever ended the loop. The picture has to be taken before
        // the swap, after which the back buffer's content is undefined.
        if (!running && !options.capturePath.empty()) {
            if (CaptureWindow(options.capturePath)) std::cerr << "orvex-desktop: window picture written to " << options.capturePath << "\n";
        }
        SDL_GL_SwapWindow(window);
    }
    return 0;
}

// ---- Sessions -----------------------------------------------------------------------------------

void App::OpenSession(const SessionChoice& choice) {
    auto opened = HostSession::Open(options.session, config, choice);
    // On failure session stays null, so the launcher remains on screen and shows the reason.
    if (!opened) {
        launcherStatus = "The module did not open: " + opened.ErrorMessage();
        return;
    }
    session = std::move(opened).Value();
    OrvexModule* module = session->Module();
    desktop::render::InstallGlRenderer();
    // A refused renderer does not end the session: the module runs on, and the panel says why the
    // phone is dark.
    if (orvex_attach_renderer(module, ORVEX_RENDER_WINDOW_CONTEXT) == ORVEX_OK) {
        // The string belongs to the caller: it is copied into rendererStatus and then given back
        // through orvex_free_string.
        char* name = orvex_renderer_name(module);
        rendererStatus = name ? std::string("GL: ") + name : "GL";
        orvex_free_string(name);
    } else {
        rendererStatus = "no renderer: the phone screen stays dark (see the terminal)";
    }
    if (audio) audio->Attach(module);
    // From here on everything left over from an earlier session is cleared, so that no drag,
    // scroll position or message carries over into the new one.
    rig.Reset();
    fingers = Fingers();
    lookDrag = fingerDrag = twoFingerDrag = false;
    logScroll = 0;
    toasts.clear();
    notices.clear();
    launcherStatus.clear();
    ProbeGatewayNow();
    TurnWindow(session->Landscape());
}

void App::CloseSession(const std::string& why) {
    // Destroys the module, so a pointer from session->Module() taken before this call is dead
    // after it.
    session.reset();
    launcherStatus = why;
    TurnWindow(false);
    ProbeGatewayNow();
}

void App::TurnWindow(bool landscape) {
    // StepSession calls this every frame. Returning here leaves a size the user chose alone until
    // the orientation really changes.
    if (landscape == landscapeWindow) return;
    landscapeWindow = landscape;
    // The phone area takes the phone's shape; the log panel stays beside it.
    const int w = landscape ? static_cast<int>(PANEL_WIDTH) + 1000 : options.windowWidth;
    const int h = landscape ? 620 : options.windowHeight;
    // Fits to the display the window is on now, which need not be the one it opened on.
    const SDL_Rect placed = FitToDisplay(SDL_GetWindowDisplayIndex(window), w, h);
    SDL_SetWindowSize(window, placed.w, placed.h);
    // FitToDisplay answers with the marker when it knows no bounds; the window then keeps its
    // place.
    if (placed.x != SDL_WINDOWPOS_CENTERED) SDL_SetWindowPosition(window, placed.x, placed.y);
}

// Pose and touches go in before the frame so that this frame already sees them. The bridge's
// messages are taken after it, so they show in the drawing that follows.
void App::StepSession(double dt, double now) {
    OrvexModule* module = session->Module();
    RigInput in;
    // The keys held now, as of the last event poll. Scancodes name places on the keyboard, so W A
    // S D keep their shape on other layouts.
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    in.forward = keys[SDL_SCANCODE_W];
    in.back = keys[SDL_SCANCODE_S];
    in.left = keys[SDL_SCANCODE_A];
    in.right = keys[SDL_SCANCODE_D];
    in.up = keys[SDL_SCANCODE_R];
    in.down = keys[SDL_SCANCODE_F];
    // In landscape the arrows belong to the walking knob, so they do not turn the phone as well;
    // looking around is left to the mouse.
    if (session->Landscape()) {
        DriveKeyKnob(module, keys);
    } else {
        in.turnLeft = keys[SDL_SCANCODE_LEFT];
        in.turnRight = keys[SDL_SCANCODE_RIGHT];
        in.tiltUp = keys[SDL_SCANCODE_UP];
        in.tiltDown = keys[SDL_SCANCODE_DOWN];
    }
    rig.Update(in, dt);
    orvex_set_device_pose(module, rig.position.x, rig.position.y, rig.position.z, rig.pitch, rig.yaw, 0.0f);
    for (const TouchEvent& t : fingers.Flush(now)) orvex_touch(module, t.fingerId, t.phase, t.x, t.y);

    session->Frame(dt);

    for (const std::string& text : session->Bridge().TakeToasts()) Toast(text, now);
    for (const std::string& text : session->Bridge().TakeBanners()) Notice(text, now);
    // Asked after the frame, since the module may have changed its orientation during it.
    TurnWindow(session->Landscape());
    // Stays the last step: closing destroys the session and leaves module dangling.
    if (session->Closed()) CloseSession("The module finished; choose the next session");
}

void App::DriveKeyKnob(OrvexModule* module, const Uint8* keys) {
    // Key states are 0 or 1, so opposite keys cancel out. Left and Right held together give zero,
    // which lifts the finger like letting go.
    const glm::vec2 direction(static_cast<float>(keys[SDL_SCANCODE_RIGHT]) - static_cast<float>(keys[SDL_SCANCODE_LEFT]),
                              static_cast<float>(keys[SDL_SCANCODE_UP]) - static_cast<float>(keys[SDL_SCANCODE_DOWN]));
    const float w = static_cast<float>(session->ScreenWidth()), h = static_cast<float>(session->ScreenHeight());
    // A 2532 x 1170 screen gives sqrt(2962440 / 304500), about 3.12, and puts the home near (468,
    // 250) pixels.
    const float scale = std::sqrt(w * h / (375.0f * 812.0f));
    const glm::vec2 home(KNOB_HOME_X * scale, KNOB_HOME_Y * scale);
    if (direction == glm::vec2(0.0f)) {
        if (keyKnobDown) orvex_touch(module, KEY_KNOB_FINGER, ORVEX_TOUCH_ENDED, home.x, home.y);
        keyKnobDown = false;
        return;
    }
    // Normalising keeps a diagonal push as long as a straight one: Up and Right together move the
    // finger about 42 px each way, not 60. The zero vector, which cannot be normalised, has
    // returned above.
    const glm::vec2 at = home + glm::normalize(direction) * KNOB_PUSH_PIXELS;
    orvex_touch(module, KEY_KNOB_FINGER, keyKnobDown ? ORVEX_TOUCH_MOVED : ORVEX_TOUCH_BEGAN, at.x, at.y);
    keyKnobDown = true;
}

// ---- Input --------------------------------------------------------------------------------------

void App::HandleEvent(const SDL_Event& e) {
    // Events that count on both pages come first: quitting, losing focus and keys. What is left is
    // a launcher click or pointer input for the phone.
    switch (e.type) {
        case SDL_QUIT: running = false; return;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // The release of a button may go to another window now, which would leave a finger
                // resting on the phone's screen.
                fingers.CancelAll();
                lookDrag = fingerDrag = twoFingerDrag = false;
            }
            return;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F12) {
                const std::string path = UniqueGalleryPath(options.session.galleryDir, "window");
                // The error is not looked at here: if the folder cannot be made, writing the
                // picture fails and no notice appears.
                std::error_code ec;
                std::filesystem::create_directories(options.session.galleryDir, ec);
                // The last swap left the back buffer undefined, so the window is drawn afresh
                // before it is read.
                Draw(Now());
                if (CaptureWindow(path)) Notice("Window saved: " + path, Now());
                return;
            }
            if (session)
                HandleSessionKey(e.key);
            else
                HandleLauncherKey(e.key.keysym.sym);
            return;
        default: break;
    }
    if (!session) {
        if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
            for (size_t i = 0; i < launcherRows.size(); ++i) {
                const Box& row = launcherRows[i];
                if (!row.Contains(static_cast<float>(e.button.x), static_cast<float>(e.button.y))) continue;
                const auto r = static_cast<Launcher::Row>(i);
                launcher.selected = r;
                // The other rows take a click on their left half as one step back and on the right
                // half as one step forward, as their ‹ and › marks show.
                if (r == Launcher::Row::Open)
                    OpenSession(launcher.choice);
                else
                    launcher.Change(r, e.button.x < row.x + row.w * 0.5f ? -1 : 1);
            }
        }
        return;
    }

    const double now = Now();
    const Box phone = PhoneBox();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return;  // touches come as touches
            const float x = static_cast<float>(e.button.x), y = static_cast<float>(e.button.y);
            const bool ctrl = (SDL_GetModState() & KMOD_CTRL) != 0;
            // Tested before the finger, so that Ctrl+drag over the phone looks around instead of
            // touching. This drag may start anywhere in the window; the finger drags have to start
            // on the phone.
            if (e.button.button == SDL_BUTTON_MIDDLE || (e.button.button == SDL_BUTTON_LEFT && ctrl)) {
                lookDrag = true;
            } else if (e.button.button == SDL_BUTTON_LEFT && phone.Contains(x, y)) {
                fingerDrag = true;
                fingers.MouseDown(ToPhone(x, y));
            } else if (e.button.button == SDL_BUTTON_RIGHT && phone.Contains(x, y)) {
                twoFingerDrag = true;
                fingers.TwoFingerDown(ToPhone(x, y));
            }
            return;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            if (lookDrag) rig.Look(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
            // A drag goes on outside the phone; ToPhone holds the finger at the screen's edge.
            if (fingerDrag) fingers.MouseMove(ToPhone(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            if (twoFingerDrag) fingers.TwoFingerMove(ToPhone(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            return;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return;
            // Ends with the left button whether or not Ctrl is still held, since Ctrl is often let
            // go first.
            if (e.button.button == SDL_BUTTON_MIDDLE || e.button.button == SDL_BUTTON_LEFT) lookDrag = false;
            // Decided by the flag and not by the pointer's place: a release outside the phone
            // still has to lift the finger.
            if (e.button.button == SDL_BUTTON_LEFT && fingerDrag) {
                fingerDrag = false;
                fingers.MouseUp(ToPhone(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            }
            if (e.button.button == SDL_BUTTON_RIGHT && twoFingerDrag) {
                twoFingerDrag = false;
                fingers.TwoFingerUp();
            }
            return;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            // Smooth wheels and touchpads report fractions of a notch in preciseY; the
            // whole-number field serves when that is 0.
            const float notches = e.wheel.preciseY != 0 ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
            if (phone.Contains(static_cast<float>(mx), static_cast<float>(my))) {
                const bool turn = (SDL_GetModState() & KMOD_SHIFT) != 0;
                // Shift turns some mice's wheel sideways.
                const float amount = notches != 0 ? notches : static_cast<float>(e.wheel.x);
                fingers.Wheel(ToPhone(static_cast<float>(mx), static_cast<float>(my)), amount, turn, now);
            } else {
                // One notch is three lines, and turning the wheel up goes to older entries.
                // Smaller movements are rounded: 0.1 of a notch gives 0.3 and scrolls nothing.
                logScroll = std::max(0, logScroll + static_cast<int>(std::lround(notches * 3)));
            }
            return;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives touch positions as fractions of the window: 0.5 in a window 1470 points
            // wide is 735.
            const float x = e.tfinger.x * static_cast<float>(windowWidth);
            const float y = e.tfinger.y * static_cast<float>(windowHeight);
            const glm::vec2 p = ToPhone(x, y);
            // Only the landing is tested against the phone's box, so a finger that slides off it
            // is still followed and lifted.
            if (e.type == SDL_FINGERDOWN && phone.Contains(x, y)) fingers.TouchDown(e.tfinger.fingerId, p);
            if (e.type == SDL_FINGERMOTION) fingers.TouchMove(e.tfinger.fingerId, p);
            if (e.type == SDL_FINGERUP) fingers.TouchUp(e.tfinger.fingerId, p);
            return;
        }
        default: return;
    }
}

void App::HandleLauncherKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_UP: launcher.Select(-1); break;
        case SDLK_DOWN:
        case SDLK_TAB: launcher.Select(1); break;
        case SDLK_LEFT: launcher.Change(launcher.selected, -1); break;
        case SDLK_RIGHT:
        case SDLK_SPACE: launcher.Change(launcher.selected, 1); break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: OpenSession(launcher.choice); break;
        case SDLK_ESCAPE: running = false; break;
        default: break;
    }
}

void App::HandleSessionKey(const SDL_KeyboardEvent& key) {
    const double now = Now();
    switch (key.keysym.sym) {
        case SDLK_ESCAPE:
            // The phone's back action: the host closes the module's activity.
            fingers.CancelAll();
            CloseSession("Closed with Esc (the phone's back action)");
            break;
        case SDLK_HOME: rig.Reset(); break;
        case SDLK_F2: {
            const std::string path = UniqueGalleryPath(options.session.galleryDir, "screen");
            std::error_code ec;
            std::filesystem::create_directories(options.session.galleryDir, ec);
            // Asks the module for the phone's screen alone; the panel and the toasts drawn by this
            // app are not in it, unlike with F12.
            if (orvex_write_screenshot(session->Module(), path.c_str()) == ORVEX_OK)
                Notice("Screen saved: " + path, now);
            else
                Notice("The screen could not be saved (see the terminal)", now);
            break;
        }
        // Has no upper limit here because the number of lines that fit is known only in DrawPanel,
        // which cuts it back.
        case SDLK_PAGEUP: logScroll += 10; break;
        case SDLK_PAGEDOWN: logScroll = std::max(0, logScroll - 10); break;
        case SDLK_END: logScroll = 0; break;
        default: break;
    }
}

// ---- Drawing ------------------------------------------------------------------------------------

Box App::PhoneBox() const {
    // The lower bound of 100 leaves at least 68 points after the margins, so the box keeps a
    // positive size in a tiny window and ToPhone can divide by it.
    const float areaW = std::max(100.0f, static_cast<float>(windowWidth) - PANEL_WIDTH) - 2 * MARGIN;
    const float areaH = std::max(100.0f, static_cast<float>(windowHeight)) - 2 * MARGIN;
    const float sw = session ? static_cast<float>(session->ScreenWidth()) : 1170.0f;
    const float sh = session ? static_cast<float>(session->ScreenHeight()) : 2532.0f;
    // The smaller ratio makes the whole screen fit. In a 1470 x 620 window the area is 968 x 588,
    // so a 2532 x 1170 screen gets min(0.382, 0.503) and becomes about 968 x 447, centred with its
    // top near y = 86.
    const float scale = std::min(areaW / sw, areaH / sh);
    const float w = sw * scale, h = sh * scale;
    return {MARGIN + (areaW - w) * 0.5f, MARGIN + (areaH - h) * 0.5f, w, h};
}

// Needs an open session, since it reads the screen size from it.
glm::vec2 App::ToPhone(float x, float y) const {
    const Box b = PhoneBox();
    const float sw = static_cast<float>(session->ScreenWidth()), sh = static_cast<float>(session->ScreenHeight());
    const float u = std::clamp((x - b.x) / b.w, 0.0f, 1.0f), v = std::clamp((y - b.y) / b.h, 0.0f, 1.0f);
    // Turns y round: the top edge of the box has v = 0 and becomes the full screen height.
    return {u * sw, (1.0f - v) * sh};
}

void App::Draw(double now) {
    // The module's frame renders in the same context and may leave another target or a scissor
    // bound, and a scissor would also limit the clear.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(BACKGROUND.r, BACKGROUND.g, BACKGROUND.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const float scale = windowWidth > 0 ? static_cast<float>(drawableWidth) / static_cast<float>(windowWidth) : 1.0f;
    if (session) {
        const Box b = PhoneBox();
        // Wants pixels from the bottom left. With scale 2, a drawable 1240 high and a box from y =
        // 86 to 533, the lower edge is 1240 - 1066 = 174.
        orvex_present(session->Module(), static_cast<int>(std::lround(b.x * scale)),
                      static_cast<int>(std::lround(drawableHeight - (b.y + b.h) * scale)), static_cast<int>(std::lround(b.w * scale)),
                      static_cast<int>(std::lround(b.h * scale)));
    }
    // Comes after the phone's picture so that the toasts lie on top of it. The scale lets the
    // drawing code below work in window points.
    canvas->Begin(drawableWidth, drawableHeight, scale);
    if (session)
        DrawSession(now);
    else
        DrawLauncher();
    canvas->End();
}

void App::DrawLauncher() {
    const float w = static_cast<float>(windowWidth);
    float y = 48;
    canvas->Text(56, y, "Orvex AR", 34, TEXT);
    y += 52;
    canvas->Text(56, y, "Desktop host app: open the module as a phone app would", 16, DIM);
    y += 56;
    launcherRows.clear();
    for (int i = 0; i < Launcher::ROW_COUNT; ++i) {
        const auto row = static_cast<Launcher::Row>(i);
        const bool selected = row == launcher.selected;
        const Box box{48, y, std::min(820.0f, w - 96), 52};
        launcherRows.push_back(box);
        if (row == Launcher::Row::Open) {
            canvas->Fill(box.x, box.y + 12, 280, 48, selected ? ACCENT : Rgba{0.25f, 0.3f, 0.4f, 1});
            canvas->Text(box.x + 24, box.y + 24, launcher.Value(row) + "  (Enter)", 18, TEXT);
            // The Open row ends the list, so it has to be the last value of Launcher::Row; a row
            // after it would be neither drawn nor clickable.
            break;
        }
        canvas->Fill(box.x, box.y, box.w, box.h - 6, selected ? Rgba{0.22f, 0.26f, 0.34f, 1} : PANEL);
        canvas->Text(box.x + 16, box.y + 14, launcher.Label(row), 16, DIM);
        canvas->Text(box.x + 200, box.y + 14, "‹  " + launcher.Value(row) + "  ›", 17, TEXT, box.w - 216);
        y += 58;
    }
    y = launcherRows.back().y + 96;
    if (!launcherStatus.empty()) {
        canvas->Text(56, y, launcherStatus, 15, TOAST_TEXT, w - 112);
        y += 32;
    }
    const float line = 24;
    const std::string lines[] = {
        "Up/Down choose a row, Left/Right change it (or click the left or right half), Enter opens, Esc quits.",
        "In a session: left button = one finger; wheel = pinch, Shift+wheel = turn; right drag = two fingers;",
        "W A S D walk, R F raise and lower, arrows turn and tilt, middle drag or Ctrl+drag looks around.",
        "Esc goes back, F2 saves the phone's screen, F12 the window.",
        gateway.line + (gateway.hint.empty() ? "" : ". " + gateway.hint),
        "Configuration: " + options.session.configFile,
        "Gallery: " + options.session.galleryDir,
        audioStatus,
    };
    for (const std::string& text : lines) {
        canvas->Text(56, y, text, 14, DIM, w - 112);
        y += line;
    }
}

void App::DrawSession(double now) {
    const Box phone = PhoneBox();
    // A thin frame around the phone's screen.
    canvas->Fill(phone.x - 2, phone.y - 2, phone.w + 4, 2, DIM);
    canvas->Fill(phone.x - 2, phone.y + phone.h, phone.w + 4, 2, DIM);
    canvas->Fill(phone.x - 2, phone.y, 2, phone.h, DIM);
    canvas->Fill(phone.x + phone.w, phone.y, 2, phone.h, DIM);

    while (!notices.empty() && notices.front().until < now) notices.pop_front();
    while (!toasts.empty() && toasts.front().until < now) toasts.pop_front();
    // The module's system toasts appear over the phone's screen near its bottom, as a phone shows them.
    float y = phone.y + phone.h - 60;
    // From the newest at the bottom to the oldest above it, 40 points apart for boxes 32 high.
    for (auto it = toasts.rbegin(); it != toasts.rend(); ++it) {
        // The box is at most phone.w - 40 wide and has 14 points of padding on each side, which
        // leaves phone.w - 68 for the text.
        const std::string text = ShortenFront(*canvas, it->text, 15, phone.w - 68);
        const float tw = std::min(phone.w - 40, canvas->Measure(text, 15) + 28);
        canvas->Fill(phone.x + (phone.w - tw) * 0.5f, y, tw, 32, {0.1f, 0.1f, 0.1f, 0.85f});
        canvas->Text(phone.x + (phone.w - tw) * 0.5f + 14, y + 7, text, 15, TEXT, tw - 28);
        y -= 40;
    }
    const float px = static_cast<float>(windowWidth) - PANEL_WIDTH;
    DrawPanel({px, 0, PANEL_WIDTH, static_cast<float>(windowHeight)});
}

void App::DrawPanel(const Box& panel) {
    canvas->Fill(panel.x, panel.y, panel.w, panel.h, PANEL);
    const float x = panel.x + 16, w = panel.w - 32;
    float y = 14;
    const SessionChoice& c = session->Choice();
    // Indexed by the stage's number, so the texts have to stay in the order of the stage enum and
    // cover all of it.
    static const char* stages[] = {"waiting for StartSceneIsOk", "waiting for the scene's ready message", "running", "closed"};
    canvas->Text(x, y, EntryOf(c.experience).label, 20, TEXT, w);
    y += 30;
    // The position is cut and not rounded: to_string writes six decimals, so 1.5 shows as "1.500",
    // and as "1.50" for the height.
    const std::string info[] = {
        std::string(c.platform == ORVEX_PLATFORM_ANDROID ? "Android" : "iOS") + ", " + (session->Landscape() ? "landscape " : "portrait ") +
            std::to_string(session->ScreenWidth()) + "×" + std::to_string(session->ScreenHeight()) + (c.debug ? ", debug session" : ""),
        "Stage: " + std::string(stages[static_cast<int>(session->GetStage())]),
        "Frame " + std::to_string(orvex_frame_count(session->Module())) + ", " +
            std::to_string(static_cast<int>(std::lround(frameSeconds > 0 ? 1.0 / frameSeconds : 0))) + " fps",
        rendererStatus,
        audioStatus,
        "Phone at (" + std::to_string(rig.position.x).substr(0, 5) + ", " + std::to_string(rig.position.y).substr(0, 4) + ", " +
            std::to_string(rig.position.z).substr(0, 5) + "), yaw " + std::to_string(static_cast<int>(std::lround(rig.yaw))) + "°, pitch " +
            std::to_string(static_cast<int>(std::lround(rig.pitch))) + "°",
    };
    for (const std::string& line : info) {
        canvas->Text(x, y, line, 13, DIM, w);
        y += 19;
    }
    canvas->Text(x, y, gateway.line, 13, gateway.reachable ? DIM : FAILED, w);
    y += 19;
    if (!gateway.hint.empty()) {
        canvas->Text(x, y, gateway.hint, 13, FAILED, w);
        y += 19;
    }
    // The host's holding page lies beside the phone, with the notices, never over its screen.
    if (session->HoldingPage() && EntryOf(c.experience).hidesHoldingPage) {
        canvas->Fill(x - 6, y - 2, w + 12, 22, {0, 0, 0, 0.55f});
        canvas->Text(x, y + 1, "Host holding page up (until hideLoading)", 13, DIM, w);
        y += 25;
    }
    // The host's notices, newest last, each on one line with the end of a path kept.
    for (const Timed& n : notices) {
        canvas->Fill(x - 6, y - 2, w + 12, 22, {0.16f, 0.36f, 0.72f, 0.92f});
        canvas->Text(x, y + 1, ShortenFront(*canvas, n.text, 13, w), 13, TEXT, w);
        y += 25;
    }
    y += 8;
    canvas->Text(x, y, "Host calls (← from the module, → to it)", 14, ACCENT, w);
    y += 24;
    canvas->Fill(x, y - 4, w, 1, DIM);

    const auto& entries = session->Bridge().Entries();
    const float lineHeight = 18;
    // The lines that fit below the heading, at least one. With a panel 620 high and y at 300 it is
    // 308 / 18, so 17.
    const int fit = std::max(1, static_cast<int>((panel.h - y - 12) / lineHeight));
    const int total = static_cast<int>(entries.size());
    // Written back and not only used, so that paging up past the oldest entry leaves no surplus to
    // page down through again.
    logScroll = std::min(logScroll, std::max(0, total - fit));
    // With 100 entries, 17 fitting and 10 scrolled back, last is 90 and first is 73, so entries 73
    // to 89 are drawn.
    const int last = total - logScroll;
    const int first = std::max(0, last - fit);
    for (int i = first; i < last; ++i) {
        const BridgeEntry& entry = entries[static_cast<size_t>(i)];
        // The direction decides first, then failure, then the kind: a failed toast call shows as
        // failed.
        Rgba color = TEXT;
        if (entry.direction == Direction::ToModule)
            color = TO_MODULE;
        else if (!entry.ok)
            color = FAILED;
        else if (entry.kind == "toast")
            color = TOAST_TEXT;
        else if (entry.kind == "log")
            color = DIM;
        canvas->Text(x, y, entry.Describe(), 12, color, w);
        y += lineHeight;
    }
}

// Reads the back buffer, so the caller has to have drawn since the last swap. Returns false for an
// empty drawable or when the file cannot be written.
bool App::CaptureWindow(const std::string& path) {
    const int w = drawableWidth, h = drawableHeight;
    if (w <= 0 || h <= 0) return false;
    // The cast comes first so that the product is computed in size_t and cannot overflow an int.
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows are read without padding. At a width of 1001 a row has 3003 bytes, and GL's default
    // alignment of 4 would make it 3004, skewing the picture and writing past the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // GL delivers the bottom row first, while a PNG starts with the top one.
    stbi_flip_vertically_on_write(1);
    return stbi_write_png(path.c_str(), w, h, 3, pixels.data(), w * 3) != 0;
}

}  // namespace

// Returns the process's exit code: 1 when the window, context, canvas or configuration failed,
// otherwise 0. The app lives on this stack frame, so all of it is torn down before the return.
int RunDesktopApp(const AppOptions& options) {
    App app(options);
    return app.Run();
}

}  // namespace desktop::app
