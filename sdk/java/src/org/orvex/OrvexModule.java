package org.orvex;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * The Orvex AR module, for a host app written in Java or Kotlin: a thin class over the C interface
 * ({@code orvex.h}) through the JNI library {@code liborvex_jni.so}, which needs {@code liborvex.so.0}
 * beside it.
 *
 * <pre>{@code
 * OrvexModule.Settings s = new OrvexModule.Settings();
 * s.cacheDir = ...; s.persistentDir = ...; s.configFile = ...; s.resourceDir = ...;
 * s.platform = OrvexModule.Platform.ANDROID;
 * try (OrvexModule module = new OrvexModule(s, listener)) {
 *     // once per displayed frame, on this thread:
 *     module.frame(secondsSinceLastFrame);
 * }
 * }</pre>
 *
 * <h2>One thread</h2>
 *
 * A module lives on one thread: the thread that constructs it is the module's thread (on Android,
 * the thread that draws the AR view). Every method of the object must be called on that thread, and
 * every {@link OrvexListener} callback is made on it, from inside {@link #frame} or the
 * constructor. A call from any other thread throws {@link IllegalStateException} before anything
 * inside the module runs; so does a call made from inside a listener callback, and any call after
 * {@link #close}. The static methods ({@link #version}, {@link #scenes}, {@link #contract}) may be
 * called from any thread.
 *
 * <p>{@link #close} (or {@link #destroy}) frees the module and must be called on its thread: nothing
 * frees it behind the host's back, because a finalizer or cleaner would run on another thread.
 */
public final class OrvexModule implements AutoCloseable {
    static {
        System.loadLibrary("orvex_jni");
    }

    /** The phone platform the module behaves as (which host calls it makes). */
    public enum Platform { ANDROID, IOS, OTHER }

    /** The screen's orientation, as the phone reports it. */
    public enum Orientation { UNKNOWN, PORTRAIT, PORTRAIT_UPSIDE_DOWN, LANDSCAPE_LEFT, LANDSCAPE_RIGHT, FACE_UP, FACE_DOWN }

    /** The phase of one finger's touch. */
    public enum TouchPhase { BEGAN, MOVED, STATIONARY, ENDED, CANCELED }

    /** The level of an engine log line. */
    public enum LogLevel { INFO, WARNING, ERROR }

    /** How the module is created; the defaults are the C interface's ({@code orvex_default_settings}). */
    public static final class Settings {
        /** Downloaded content is cached here (created when missing). */
        public String cacheDir;
        /** Files kept for good (created when missing). */
        public String persistentDir;
        /** The deployment settings (JSON, docs/configuration.md). */
        public String configFile;
        /** The app resources (the SDK's {@code share/orvex/resources}); {@code null}: none. */
        public String resourceDir;
        /** A CA certificate to trust for the gateway, overriding the configuration's; may be {@code null}. */
        public String caFile;
        public Platform platform = Platform.OTHER;
        /** The screen in pixels. */
        public int screenWidth = 1170;
        public int screenHeight = 2532;
        public Orientation orientation = Orientation.PORTRAIT;
        public long randomSeed = 1;
    }

    /** One row of the module's scene table: how a host enters that scene. */
    public static final class SceneInfo {
        /** The argument of {@code StartScenePlacement.StartSceneName}. */
        public final String name;
        /** The activity method (iOS: the text of {@code iOSLog}) the scene sends once it has started. */
        public final String readyMessage;
        /** The object that takes the host's hand-over... */
        public final String controllerObject;
        /** ...through this method. */
        public final String entryPoint;

        SceneInfo(String name, String readyMessage, String controllerObject, String entryPoint) {
            this.name = name;
            this.readyMessage = readyMessage;
            this.controllerObject = controllerObject;
            this.entryPoint = entryPoint;
        }

        @Override
        public String toString() {
            return name + " (" + readyMessage + ", " + controllerObject + "." + entryPoint + ")";
        }
    }

    /** The lists of names the module may call on the host app. */
    public enum ContractList { ACTIVITY_METHODS, IOS_FUNCTIONS, IOS_LOG_NOTICES }

    private final Thread owner;
    private final OrvexListener listener;
    private long handle;
    // Set while the module runs (a frame, the creation, the destruction): a listener callback is
    // being made from inside it, and the module must not be called again.
    private boolean running;

    /**
     * Creates the module and opens its start scene. The calling thread becomes the module's thread.
     *
     * @throws OrvexException when the module cannot be created (a configuration file that cannot be
     *     read gives {@link OrvexException#CONFIG}; the listener's {@code onLog} has the reason)
     * @throws IllegalArgumentException for a missing setting or listener, or a screen size below 1
     */
    public OrvexModule(Settings settings, OrvexListener listener) {
        if (settings == null || listener == null) throw new IllegalArgumentException("settings and listener are required");
        if (settings.platform == null || settings.orientation == null)
            throw new IllegalArgumentException("settings.platform and settings.orientation are required");
        if (settings.screenWidth <= 0 || settings.screenHeight <= 0)
            throw new IllegalArgumentException("the screen size must be positive");
        this.owner = Thread.currentThread();
        this.listener = listener;
        int[] result = new int[1];
        running = true;
        try {
            handle = nativeCreate(settings.cacheDir, settings.persistentDir, settings.configFile, settings.resourceDir,
                    settings.caFile, settings.platform.ordinal(), settings.screenWidth, settings.screenHeight,
                    settings.orientation.ordinal(), settings.randomSeed, listener, result);
        } finally {
            running = false;
        }
        if (handle == 0) throw failure("the module could not be created", result[0]);
    }

    /** The version of the native library loaded ("MAJOR.MINOR.PATCH"). Any thread. */
    public static String version() {
        return nativeVersion();
    }

    /** The module's scenes, start scene first. Any thread. */
    public static List<SceneInfo> scenes() {
        List<SceneInfo> out = new ArrayList<>();
        for (int i = 0;; ++i) {
            String[] row = nativeSceneInfo(i);
            if (row == null) return Collections.unmodifiableList(out);
            out.add(new SceneInfo(row[0], row[1], row[2], row[3]));
        }
    }

    /** Every name of one list of the host contract (what a host answers; it may refuse the rest). Any thread. */
    public static List<String> contract(ContractList list) {
        List<String> out = new ArrayList<>();
        for (int i = 0;; ++i) {
            String name = nativeContractName(list.ordinal(), i);
            if (name == null) return Collections.unmodifiableList(out);
            out.add(name);
        }
    }

    /**
     * Delivers a host message at the next frame: method {@code method} of the component on the object
     * named {@code object} of the current scene, with one text argument ({@code null} reads as "").
     */
    public void sendMessage(String object, String method, String arg) {
        enter("sendMessage");
        if (object == null || method == null) throw new IllegalArgumentException("object and method are required");
        check("sendMessage", nativeSendMessage(handle, object, method, arg));
    }

    /** Queues a touch for the next frame: screen pixels, origin at the bottom-left, y up. */
    public void touch(int fingerId, TouchPhase phase, float x, float y) {
        enter("touch");
        if (phase == null) throw new IllegalArgumentException("phase is required");
        check("touch", nativeTouch(handle, fingerId, phase.ordinal(), x, y));
    }

    /**
     * Runs one frame of {@code deltaSeconds} (0 to 10; real time in an app). Every listener callback
     * is made from inside this call.
     */
    public void frame(double deltaSeconds) {
        enter("frame");
        if (!(deltaSeconds >= 0 && deltaSeconds <= 10))
            throw new IllegalArgumentException("a frame step must be between 0 and 10 seconds");
        running = true;
        int result;
        try {
            result = nativeFrame(handle, deltaSeconds);
        } finally {
            running = false;
        }
        check("frame", result);
    }

    /** Takes effect from the next frame. */
    public void setOrientation(Orientation orientation) {
        enter("setOrientation");
        if (orientation == null) throw new IllegalArgumentException("orientation is required");
        check("setOrientation", nativeSetOrientation(handle, orientation.ordinal()));
    }

    /** The screen in pixels, from the next frame (on "SetLandscape": the landscape size). */
    public void setScreenSize(int width, int height) {
        enter("setScreenSize");
        if (width <= 0 || height <= 0) throw new IllegalArgumentException("the screen size must be positive");
        check("setScreenSize", nativeSetScreenSize(handle, width, height));
    }

    /** Takes effect from the next frame. */
    public void setPlatform(Platform platform) {
        enter("setPlatform");
        if (platform == null) throw new IllegalArgumentException("platform is required");
        check("setPlatform", nativeSetPlatform(handle, platform.ordinal()));
    }

    /** Web requests (gateway calls and downloads) still in flight. */
    public int pendingRequests() {
        enter("pendingRequests");
        return nativePendingRequests(handle);
    }

    /** Frames run so far. */
    public long frameCount() {
        enter("frameCount");
        return nativeFrameCount(handle);
    }

    /** The module's game time in seconds. */
    public double time() {
        enter("time");
        return nativeTime(handle);
    }

    /**
     * The screen-pixel centre (x, y; origin bottom-left) of the active UI element with this name or
     * path, or {@code null} when no such element is active: for hosts that test or automate the
     * module (tap what the user would tap).
     */
    public float[] uiElementCenter(String nameOrPath) {
        enter("uiElementCenter");
        if (nameOrPath == null) throw new IllegalArgumentException("nameOrPath is required");
        return nativeUiElementCenter(handle, nameOrPath);
    }

    /** Every UI element as JSON text (the format of the headless player's UI dumps, docs/scenarios.md). */
    public String dumpUi() {
        enter("dumpUi");
        return nativeDumpUi(handle);
    }

    /**
     * Frees the module (its web requests are cancelled). On the module's thread, never from inside a
     * listener callback. Afterwards every method except {@code close} and {@code destroy} throws
     * {@link IllegalStateException}.
     */
    public void destroy() {
        checkThread("destroy");
        if (handle == 0) return;
        if (running) throw new IllegalStateException("destroy was called from inside a listener callback");
        long h = handle;
        handle = 0;
        running = true;
        try {
            nativeDestroy(h);
        } finally {
            running = false;
        }
    }

    /** The same as {@link #destroy}: a module opened in try-with-resources is freed at its end. */
    @Override
    public void close() {
        destroy();
    }

    /** True until the module has been destroyed. */
    public boolean isOpen() {
        return handle != 0;
    }

    private void checkThread(String call) {
        Thread current = Thread.currentThread();
        if (current != owner)
            throw new IllegalStateException(call + " was called on thread \"" + current.getName()
                    + "\"; this module lives on thread \"" + owner.getName() + "\"");
    }

    private void enter(String call) {
        checkThread(call);
        if (handle == 0) throw new IllegalStateException(call + ": the module has been destroyed");
        if (running) throw new IllegalStateException(call + " was called from inside a listener callback; call it after frame returns");
    }

    private static void check(String call, int result) {
        if (result != 0) throw failure(call + " failed", result);
    }

    private static RuntimeException failure(String what, int result) {
        if (result == 1) return new IllegalArgumentException(what + ": an argument was refused (the engine log says which)");
        return new OrvexException(what, result);
    }

    // --- Called by the JNI library from inside a module call: every listener callback goes through
    // one of these, so that no Java exception reaches the module. ---------------------------------

    private static int callActivityMethod(OrvexListener l, String method, String arg) {
        try {
            return l.onActivityMethod(method, arg) ? 0 : 1;
        } catch (Throwable t) {
            listenerThrew(l, "onActivityMethod(\"" + method + "\")", t);
            return 1;
        }
    }

    private static int callIosFunction(OrvexListener l, String function, String arg) {
        try {
            return l.onIosFunction(function, arg) ? 0 : 1;
        } catch (Throwable t) {
            listenerThrew(l, "onIosFunction(\"" + function + "\")", t);
            return 1;
        }
    }

    private static void callSystemLog(OrvexListener l, String tag, String text) {
        try {
            l.onSystemLog(tag, text);
        } catch (Throwable t) {
            listenerThrew(l, "onSystemLog", t);
        }
    }

    private static void callSystemToast(OrvexListener l, String text) {
        try {
            l.onSystemToast(text);
        } catch (Throwable t) {
            listenerThrew(l, "onSystemToast", t);
        }
    }

    private static void callVibrate(OrvexListener l) {
        try {
            l.onVibrate();
        } catch (Throwable t) {
            listenerThrew(l, "onVibrate", t);
        }
    }

    private static void callLog(OrvexListener l, int level, String text) {
        LogLevel[] levels = LogLevel.values();
        try {
            l.onLog(levels[Math.max(0, Math.min(level, levels.length - 1))], text);
        } catch (Throwable t) {
            // The listener's own log failed: the error goes to the process's standard error.
            System.err.println("orvex: the listener's onLog threw " + t);
        }
    }

    private static void listenerThrew(OrvexListener l, String callback, Throwable t) {
        StringBuilder text = new StringBuilder("the listener's ").append(callback).append(" threw ").append(t);
        StackTraceElement[] stack = t.getStackTrace();
        for (int i = 0; i < Math.min(stack.length, 4); ++i) text.append("\n    at ").append(stack[i]);
        callLog(l, LogLevel.ERROR.ordinal(), text.toString());
    }

    private static native String nativeVersion();

    private static native String[] nativeSceneInfo(int index);

    private static native String nativeContractName(int list, int index);

    private static native long nativeCreate(String cacheDir, String persistentDir, String configFile, String resourceDir,
            String caFile, int platform, int screenWidth, int screenHeight, int orientation, long randomSeed,
            OrvexListener listener, int[] result);

    private static native void nativeDestroy(long handle);

    private static native int nativeSendMessage(long handle, String object, String method, String arg);

    private static native int nativeTouch(long handle, int fingerId, int phase, float x, float y);

    private static native int nativeFrame(long handle, double deltaSeconds);

    private static native int nativeSetOrientation(long handle, int orientation);

    private static native int nativeSetScreenSize(long handle, int width, int height);

    private static native int nativeSetPlatform(long handle, int platform);

    private static native int nativePendingRequests(long handle);

    private static native long nativeFrameCount(long handle);

    private static native double nativeTime(long handle);

    private static native float[] nativeUiElementCenter(long handle, String nameOrPath);

    private static native String nativeDumpUi(long handle);
}
