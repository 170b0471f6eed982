package org.tarvel.brevant;

/**
 * The Java-side launcher of current game versions. Started as the main class of the game's
 * JVM, it reads the launch script from standard input and then calls the game's main class in
 * this same process.
 */
public final class Brevant {
    private Brevant() {}

    public static void main(String[] args) {
        LaunchScript script = GameStarter.readScriptOrExit();
        GameStarter.applyProperties(script);
        GameStarter.runMain(script.mainClass, GameStarter.gameArguments(script));
    }
}
