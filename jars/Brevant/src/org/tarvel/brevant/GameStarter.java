package org.tarvel.brevant;

import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.List;

/** What both launchers share: the launcher's properties, the join target and the main class. */
public final class GameStarter {
    private GameStarter() {}

    /** Exit status when the launcher's script ended early or named no usable game. */
    public static final int EXIT_BAD_SCRIPT = 1;

    public static void applyProperties(LaunchScript script) {
        if (script.launcherBrand != null)
            System.setProperty("minecraft.launcher.brand", script.launcherBrand);
        if (script.launcherVersion != null)
            System.setProperty("minecraft.launcher.version", script.launcherVersion);
    }

    /** The game's arguments: the script's own, then the window size and the join target. */
    public static List<String> gameArguments(LaunchScript script) {
        List<String> args = new ArrayList<>(script.params);
        if (!script.maximized && script.windowWidth > 0 && script.windowHeight > 0 && !args.contains("--width")
            && !args.contains("--height")) {
            args.add("--width");
            args.add(Integer.toString(script.windowWidth));
            args.add("--height");
            args.add(Integer.toString(script.windowHeight));
        }
        if (script.serverAddress != null && !script.serverAddress.isEmpty()) {
            int port = script.serverPort > 0 ? script.serverPort : 25565;
            if (script.traits.contains("feature:is_quick_play_multiplayer")) {
                String host = script.serverAddress.indexOf(':') >= 0 ? "[" + script.serverAddress + "]" : script.serverAddress;
                args.add("--quickPlayMultiplayer");
                args.add(host + ":" + port);
            } else {
                args.add("--server");
                args.add(script.serverAddress);
                args.add("--port");
                args.add(Integer.toString(port));
            }
        } else if (script.worldName != null && !script.worldName.isEmpty()
                   && script.traits.contains("feature:is_quick_play_singleplayer")) {
            args.add("--quickPlaySingleplayer");
            args.add(script.worldName);
        }
        return args;
    }

    public static Class<?> loadClass(String name) throws ClassNotFoundException {
        return Class.forName(name, true, ClassLoader.getSystemClassLoader());
    }

    /** Runs the class's static main in this thread; the game ends the process when it is done. */
    public static void runMain(String mainClass, List<String> args) {
        Method main;
        try {
            main = loadClass(mainClass).getMethod("main", String[].class);
        } catch (ClassNotFoundException | NoClassDefFoundError e) {
            fail("the main class " + mainClass + " was not found on the class path", e);
            return;
        } catch (NoSuchMethodException e) {
            fail("the class " + mainClass + " has no main method", e);
            return;
        }
        if (!Modifier.isStatic(main.getModifiers())) {
            fail("the main method of " + mainClass + " is not static", null);
            return;
        }
        try {
            main.invoke(null, (Object) args.toArray(new String[0]));
        } catch (InvocationTargetException e) {
            // The game's own failure: its stack trace is what the user needs to see.
            Throwable cause = e.getCause() != null ? e.getCause() : e;
            System.err.println("Brevant: the game stopped with an exception");
            cause.printStackTrace();
            System.exit(EXIT_BAD_SCRIPT);
        } catch (IllegalAccessException e) {
            fail("the main method of " + mainClass + " cannot be called", e);
        }
    }

    public static void fail(String message, Throwable cause) {
        System.err.println("Brevant: cannot start the game: " + message);
        if (cause != null)
            cause.printStackTrace();
        System.exit(EXIT_BAD_SCRIPT);
    }

    /** Reads the script; returns it only when it ends with "launch", and exits otherwise. */
    public static LaunchScript readScriptOrExit() {
        LaunchScript script;
        try {
            script = LaunchScript.read(System.in);
        } catch (Exception e) {
            fail("the launch script could not be read", e);
            return null;
        }
        switch (script.end) {
            case ABORT:
                System.exit(0);
                return null;
            case END_OF_INPUT:
                fail("the launch script ended before its last line", null);
                return null;
            default:
                break;
        }
        if (script.mainClass == null || script.mainClass.isEmpty()) {
            fail("the launch script names no main class", null);
            return null;
        }
        return script;
    }
}
