// A small Java host of the installed module (orvex.jar over liborvex_jni.so): it opens the fireworks
// and the world window the way an Android app does, answers the module's host calls, and checks the
// bridge's promises on the way: listener exceptions stay out of the module, calls from another
// thread or from inside a callback throw IllegalStateException, a closed module refuses calls.
//
//   java -Xcheck:jni -cp orvex.jar:. JavaHost --config FILE --ca-file FILE --resources DIR --cache DIR
//        --user ID:TOKEN --world-user ID:TOKEN
//
// Prints one line per host call and "PASS" at the end; exits 1 with "FAIL: ..." otherwise.

import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.atomic.AtomicReference;
import org.orvex.OrvexListener;
import org.orvex.OrvexModule;

public final class JavaHost {
    static final class Failure extends RuntimeException {
        private static final long serialVersionUID = 1L;

        Failure(String message) {
            super(message);
        }
    }

    static void require(boolean condition, String message) {
        if (!condition) throw new Failure(message);
    }

    // The host side of one session: what the module called, and what the host must do after the frame.
    static final class Recorder implements OrvexListener {
        final List<String> calls = new ArrayList<>();
        final List<String> errors = new ArrayList<>();
        OrvexModule module;
        String reentryResult = "";
        boolean throwInSystemLog = true;
        int systemLogs;

        @Override
        public boolean onActivityMethod(String method, String arg) {
            calls.add(method);
            System.out.println("host call: " + method + "(" + (arg == null ? "" : arg) + ")");
            if (method.equals("StartSceneIsOk") && module != null) {
                // A listener must not call the module back: the bridge refuses before the module runs.
                try {
                    module.frame(0);
                    reentryResult = "frame ran inside a callback";
                } catch (IllegalStateException expected) {
                    reentryResult = "refused";
                }
            }
            return true;
        }

        @Override
        public boolean onIosFunction(String function, String arg) {
            calls.add("iOS " + function);
            return true;
        }

        @Override
        public void onSystemLog(String tag, String text) {
            ++systemLogs;
            if (throwInSystemLog) {
                throwInSystemLog = false;
                throw new IllegalArgumentException("a listener that fails once");
            }
        }

        @Override
        public void onSystemToast(String text) {
            System.out.println("toast: " + text);
        }

        @Override
        public void onLog(OrvexModule.LogLevel level, String text) {
            if (level == OrvexModule.LogLevel.ERROR) errors.add(text);
        }

        int count(String call) {
            int n = 0;
            for (String c : calls) n += c.equals(call) ? 1 : 0;
            return n;
        }
    }

    static Map<String, String> options(String[] args) {
        Map<String, String> out = new HashMap<>();
        for (int i = 0; i + 1 < args.length; i += 2) out.put(args[i], args[i + 1]);
        for (String required : new String[] {"--config", "--ca-file", "--resources", "--cache", "--user", "--world-user"})
            require(out.containsKey(required), "missing option " + required);
        return out;
    }

    // Frames of 1/30 s until the call has arrived, for at most `seconds` of real time (the network
    // sets the pace, not the frames).
    static void framesUntil(OrvexModule module, Recorder host, String call, double seconds, Runnable afterFrame) throws InterruptedException {
        long deadline = System.nanoTime() + (long) (seconds * 1e9);
        while (!host.calls.contains(call) && System.nanoTime() < deadline) {
            module.frame(1.0 / 30.0);
            if (afterFrame != null) afterFrame.run();
            Thread.sleep(5);
        }
        require(host.calls.contains(call), "no " + call + " within " + seconds + " s; calls: " + host.calls);
    }

    // Frames until the module's web requests (the gateway's lists) have ended.
    static void settle(OrvexModule module, double seconds) throws InterruptedException {
        long deadline = System.nanoTime() + (long) (seconds * 1e9);
        module.frame(1.0 / 30.0);
        while (module.pendingRequests() > 0 && System.nanoTime() < deadline) {
            module.frame(1.0 / 30.0);
            Thread.sleep(5);
        }
        require(module.pendingRequests() == 0, "web requests still in flight after " + seconds + " s");
        module.frame(1.0 / 30.0);
    }

    // A tap on the active UI element of that name, once it is there: two frames, as on a phone.
    static void tap(OrvexModule module, String element, double seconds) throws InterruptedException {
        long deadline = System.nanoTime() + (long) (seconds * 1e9);
        float[] at = module.uiElementCenter(element);
        while (at == null && System.nanoTime() < deadline) {
            module.frame(1.0 / 30.0);
            Thread.sleep(5);
            at = module.uiElementCenter(element);
        }
        require(at != null, "no UI element " + element + " within " + seconds + " s");
        module.touch(0, OrvexModule.TouchPhase.BEGAN, at[0], at[1]);
        module.frame(1.0 / 30.0);
        module.touch(0, OrvexModule.TouchPhase.ENDED, at[0], at[1]);
        module.frame(1.0 / 30.0);
    }

    static String session(String user) {
        String[] idAndToken = user.split(":", 2);
        return "{\"userId\":\"" + idAndToken[0] + "\",\"token\":\"" + idAndToken[1] + "\",\"isDebug\":true}";
    }

    // Opens one experience by its row of the scene table and hands the session over.
    static Recorder open(Map<String, String> o, String sceneName, String user, String[] taps) throws Exception {
        OrvexModule.SceneInfo scene = null;
        for (OrvexModule.SceneInfo s : OrvexModule.scenes()) if (s.name.equals(sceneName)) scene = s;
        require(scene != null, "no scene " + sceneName + " in " + OrvexModule.scenes());

        OrvexModule.Settings settings = new OrvexModule.Settings();
        settings.cacheDir = o.get("--cache") + "/" + sceneName;
        settings.persistentDir = o.get("--cache") + "/" + sceneName + "/persistent";
        settings.configFile = o.get("--config");
        settings.resourceDir = o.get("--resources");
        settings.caFile = o.get("--ca-file");
        settings.platform = OrvexModule.Platform.ANDROID;
        settings.screenWidth = 1170;
        settings.screenHeight = 2532;
        Recorder host = new Recorder();
        OrvexModule kept;
        try (OrvexModule module = new OrvexModule(settings, host)) {
            kept = module;
            host.module = module;
            framesUntil(module, host, "StartSceneIsOk", 20, null);
            require(host.reentryResult.equals("refused"), "a call from inside a callback: " + host.reentryResult);

            // Another thread may not touch the module; nothing runs inside it.
            long framesBefore = module.frameCount();
            AtomicReference<Throwable> other = new AtomicReference<>();
            Thread t = new Thread(() -> {
                try {
                    module.frame(1.0 / 30.0);
                } catch (Throwable e) {
                    other.set(e);
                }
            }, "not-the-module-thread");
            t.start();
            t.join();
            require(other.get() instanceof IllegalStateException, "a frame from another thread gave " + other.get());
            require(module.frameCount() == framesBefore, "a frame from another thread ran");

            module.sendMessage("StartScenePlacement", "StartSceneName", scene.name);
            final OrvexModule m = module;
            final int[] turned = {0};
            Runnable onLandscape = () -> {
                // "SetLandscape": the host turns the module's screen (and its own view) to landscape.
                if (host.count("SetLandscape") > turned[0]) {
                    turned[0] = host.count("SetLandscape");
                    m.setScreenSize(2532, 1170);
                    m.setOrientation(OrvexModule.Orientation.LANDSCAPE_LEFT);
                }
            };
            framesUntil(module, host, scene.readyMessage, 20, onLandscape);
            module.sendMessage(scene.controllerObject, scene.entryPoint, session(user));
            module.setPlatform(OrvexModule.Platform.ANDROID);
            // The user picks what to see from the list the module fetched from the gateway; the
            // content downloads, and the module lets the host take its holding page down.
            settle(module, 60);
            for (String element : taps) tap(module, element, 20);
            framesUntil(module, host, "hideLoading", 60, onLandscape);
            for (int i = 0; i < 30; ++i) module.frame(1.0 / 30.0);
            if (host.count("SetLandscape") > 0) require(turned[0] > 0, "SetLandscape was not answered");
        }
        require(!kept.isOpen(), "try-with-resources left the module open");
        try {
            kept.frame(1.0 / 30.0);
            throw new Failure("a closed module ran a frame");
        } catch (IllegalStateException expected) {
            // a closed module refuses every call
        }
        kept.close();  // closing twice is fine
        return host;
    }

    public static void main(String[] args) {
        try {
            Map<String, String> o = options(args);
            System.out.println("Orvex AR " + OrvexModule.version() + ", scenes " + OrvexModule.scenes());
            require(OrvexModule.contract(OrvexModule.ContractList.ACTIVITY_METHODS).contains("hideLoading"),
                    "the host contract does not name hideLoading");

            Recorder fireworks = open(o, "Fireworks", o.get("--user"), new String[] {"fw002", "startBtn"});
            require(fireworks.count("StartSceneIsOk") == 1 && fireworks.count("FireworksSceneIsOk") == 1,
                    "fireworks calls: " + fireworks.calls);
            require(fireworks.systemLogs >= 2, "the module stopped calling the listener after it threw: " + fireworks.systemLogs + " system log lines");
            boolean reported = false;
            for (String e : fireworks.errors) reported |= e.contains("the listener's onSystemLog threw java.lang.IllegalArgumentException");
            require(reported, "the listener's exception was not reported; errors: " + fireworks.errors);

            Recorder world = open(o, "WorldWindow", o.get("--world-user"), new String[] {"SceneImage"});
            require(world.calls.indexOf("SetLandscape") >= 0 && world.calls.indexOf("SetLandscape") < world.calls.indexOf("WorldWindowSceneIsOK"),
                    "world window calls: " + world.calls);
            System.out.println("PASS");
        } catch (Throwable e) {
            System.out.println("FAIL: " + e);
            e.printStackTrace(System.out);
            System.exit(1);
        }
    }
}
