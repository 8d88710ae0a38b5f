/* A minimal host app: it creates the Orvex AR module, opens the AR model showcase the way a phone
 * app does (wait for "StartSceneIsOk", name the scene, wait for its ready message, hand over the
 * model description), drives frames until the model is on the screen or a time limit passes, and
 * prints every call the module makes to it. The model is on the screen once "hideLoading" has
 * arrived and the showcase's loading sheet (the UI element "loadScreen") has gone: on Android the
 * sheet stays a few seconds after "hideLoading".
 *
 *   orvex-minimal-host [--config FILE] [--resources DIR] [--ca-file FILE] [--cache DIR]
 *                      [--content URL] [--seconds N] [--screenshot FILE.png]
 *
 * Defaults: the settings and resources installed with the module, the development gateway's content
 * at https://127.0.0.1:18443/content/, a cache folder under /tmp, 20 seconds. With --screenshot the
 * module draws off-screen (orvex_render.h) and the last frame is written to that file.
 */
#include <orvex/orvex.h>
#include <orvex/orvex_render.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef struct Host {
    int started;      /* "StartSceneIsOk" arrived */
    int sceneReady;   /* the showcase's ready message arrived */
    int loaded;       /* "hideLoading" arrived: the host takes down its own holding page */
    int contentShown; /* ...and the module's loading sheet has gone too */
    int calls;
} Host;

static int OnActivity(void* user, const char* method, const char* arg) {
    Host* host = (Host*)user;
    host->calls++;
    printf("host call: %s(%s)\n", method, arg ? arg : "");
    if (strcmp(method, "StartSceneIsOk") == 0) host->started = 1;
    if (strcmp(method, "CarOuterSceneIsOk") == 0) host->sceneReady = 1;
    if (strcmp(method, "hideLoading") == 0) host->loaded = 1;
    return 0;
}

static int OnIos(void* user, const char* function, const char* arg) {
    (void)user;
    printf("iOS function: %s(%s)\n", function, arg ? arg : "");
    return 0;
}

static void OnLog(void* user, const char* tag, const char* text) {
    (void)user;
    printf("system log [%s]: %s\n", tag ? tag : "", text);
}

static void OnToast(void* user, const char* text) {
    (void)user;
    printf("toast: %s\n", text);
}

static void OnEngineLog(void* user, OrvexLogLevel level, const char* text) {
    (void)user;
    if (level != ORVEX_LOG_INFO) fprintf(stderr, "module %s: %s\n", level == ORVEX_LOG_ERROR ? "error" : "warning", text);
}

static void Sleep(long milliseconds) {
    struct timespec t = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    nanosleep(&t, NULL);
}

/* After "hideLoading": whether the loading sheet is still up (the element is found while active). */
static void NoteLoadingSheet(OrvexModule* module, Host* host) {
    float x, y;
    if (host->loaded && !host->contentShown && orvex_ui_element_center(module, "loadScreen", &x, &y) == ORVEX_ERROR_NOT_FOUND)
        host->contentShown = 1;
}

/* Runs frames of 1/60 s (sleeping like a display would) until *flag is set or the time is up. */
static int FramesUntil(OrvexModule* module, Host* host, const int* flag, double seconds) {
    for (int i = 0; i < (int)(seconds * 60) && !*flag; ++i) {
        if (orvex_frame(module, 1.0 / 60.0) != ORVEX_OK) return 0;
        NoteLoadingSheet(module, host);
        Sleep(16);
    }
    return *flag;
}

int main(int argc, char** argv) {
    const char* config = ORVEX_CONFIG_FILE;
    const char* resources = ORVEX_RESOURCE_DIR;
    const char* caFile = NULL;
    const char* cache = "/tmp/orvex-minimal-host";
    const char* content = "https://127.0.0.1:18443/content/";
    double seconds = 20;
    const char* screenshot = NULL;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (strcmp(argv[i], "--config") == 0)
            config = argv[i + 1];
        else if (strcmp(argv[i], "--resources") == 0)
            resources = argv[i + 1];
        else if (strcmp(argv[i], "--ca-file") == 0)
            caFile = argv[i + 1];
        else if (strcmp(argv[i], "--cache") == 0)
            cache = argv[i + 1];
        else if (strcmp(argv[i], "--content") == 0)
            content = argv[i + 1];
        else if (strcmp(argv[i], "--seconds") == 0)
            seconds = atof(argv[i + 1]);
        else if (strcmp(argv[i], "--screenshot") == 0)
            screenshot = argv[i + 1];
        else {
            fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    printf("Orvex AR module %s\n", orvex_version());

    Host host = {0};
    OrvexSettings settings;
    orvex_default_settings(&settings);
    char persistent[1024];
    snprintf(persistent, sizeof persistent, "%s/persistent", cache);
    settings.cacheDir = cache;
    settings.persistentDir = persistent;
    settings.configFile = config;
    settings.resourceDir = resources;
    settings.caFile = caFile;
    settings.platform = ORVEX_PLATFORM_ANDROID;
    settings.user = &host;
    settings.activityMethod = OnActivity;
    settings.iosFunction = OnIos;
    settings.systemLog = OnLog;
    settings.systemToast = OnToast;
    settings.engineLog = OnEngineLog;

    OrvexModule* module = NULL;
    if (orvex_create(&settings, &module) != ORVEX_OK) {
        fprintf(stderr, "the module could not be created (settings: %s)\n", config);
        return 1;
    }
    if (screenshot && orvex_attach_renderer(module, ORVEX_RENDER_OFFSCREEN) != ORVEX_OK) {
        fprintf(stderr, "no off-screen renderer here: no screenshot\n");
        screenshot = NULL;
    }
    int ok = FramesUntil(module, &host, &host.started, 5);
    if (ok) {
        orvex_send_message(module, "StartScenePlacement", "StartSceneName", "Showcase");
        ok = FramesUntil(module, &host, &host.sceneReady, 5);
    }
    if (ok) {
        char model[2048];
        snprintf(model, sizeof model,
                 "{\"modelId\":\"sc001\",\"name\":\"sample\",\"updatedAtStamp\":1688707412004,"
                 "\"config\":{\"modelUrl\":\"%sshowcase/sc001_ios.glb\",\"modelUrlForAndroid\":\"%sshowcase/sc001_android.glb\"}}",
                 content, content);
        orvex_send_message(module, "ARPlacement", "ShowModelUrl", model);
        ok = FramesUntil(module, &host, &host.contentShown, seconds);
    }
    printf("%d host calls; scene %s, content %s\n", host.calls, host.sceneReady ? "ready" : "not ready",
           host.contentShown ? "shown"
           : host.loaded     ? "loaded, loading sheet still up"
                             : "not shown");
    if (screenshot) {
        if (orvex_write_screenshot(module, screenshot) == ORVEX_OK)
            printf("screenshot: %s\n", screenshot);
        else
            ok = 0;
    }
    orvex_destroy(module);
    return ok ? 0 : 1;
}
