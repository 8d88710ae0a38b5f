package org.orvex;

/**
 * What the module calls on the host app: the Android activity methods, the iOS host functions, the
 * system log and toast, vibration, and the module's own diagnostics.
 *
 * <p>Every method is called on the module's thread, from inside {@link OrvexModule#frame} (or the
 * {@link OrvexModule} constructor). A listener must not call the module back from inside a
 * callback: such a call throws {@link IllegalStateException}. Queue what the call asks for and do
 * it after {@code frame} returns (for example: send {@code StartSceneName} once "StartSceneIsOk"
 * has arrived).
 *
 * <p>An exception thrown by a listener method never reaches the module: the bridge catches it,
 * reports it through {@link #onLog} at {@link OrvexModule.LogLevel#ERROR}, treats a host call that
 * threw as not handled, and the frame goes on.
 */
public interface OrvexListener {
    /**
     * An Android activity method ("StartSceneIsOk", "hideLoading", "saveImage", "finish", ...).
     *
     * @param arg the argument, or {@code null} for a call without one
     * @return {@code true} when the activity handled the call, {@code false} when it has no such
     *     method (the module then goes on as that notification's rules say)
     */
    boolean onActivityMethod(String method, String arg);

    /**
     * An iOS host function ({@code iOSLog}, {@code iOSScreenShotImgPath}, ...).
     *
     * @return {@code true} when the host handled the call
     */
    boolean onIosFunction(String function, String arg);

    /** A line for the platform's system log (tag "OrvexInner" for the module's diagnostics). */
    void onSystemLog(String tag, String text);

    /** A short message for the platform's toast. */
    void onSystemToast(String text);

    /** The module asks the phone to vibrate. */
    default void onVibrate() {}

    /**
     * The module's engine log: developer diagnostics, and the errors of the module and of this
     * listener. The default writes warnings and errors to {@code System.err}.
     */
    default void onLog(OrvexModule.LogLevel level, String text) {
        if (level != OrvexModule.LogLevel.INFO) System.err.println("orvex " + level + ": " + text);
    }
}
