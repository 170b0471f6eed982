package org.tarvel.standin;

import java.io.File;

// What a real game does at its start, as far as the launch tests need it: it reports the main
// class it runs as, its arguments, its class path and where it looks for native libraries, then
// loads the native libraries that the property standin.natives lists (comma-separated) the way
// LWJGL does, with System.loadLibrary, and reports each result. Exits with 0.
public final class StandInGame {
    private static final String[] PROPERTIES = {"java.library.path", "jna.tmpdir", "org.lwjgl.system.SharedLibraryExtractPath",
                                                "io.netty.native.workdir", "user.dir"};

    private StandInGame() {}

    public static void run(String mainClass, String[] args) {
        System.out.println("main: " + mainClass);
        for (String arg : args)
            System.out.println("arg: " + arg);
        for (String entry : System.getProperty("java.class.path", "").split(File.pathSeparator))
            System.out.println("cp: " + entry);
        for (String key : PROPERTIES)
            System.out.println("property " + key + ": " + System.getProperty(key));
        for (String name : System.getProperty("standin.natives", "").split(",")) {
            if (name.isEmpty())
                continue;
            try {
                System.loadLibrary(name);
                System.out.println("native " + name + ": loaded");
            } catch (UnsatisfiedLinkError e) {
                System.out.println("native " + name + ": " + e.getMessage());
            }
        }
        System.out.println("game over");
        System.out.flush();
        System.exit(0);
    }
}
