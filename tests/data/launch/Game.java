// A stand-in for the game: prints what it was given and a few lines of each level, then
// exits with the code of the system property game.exit.
import java.io.File;

public class Game {
    static File gameDir;

    public static void main(String[] args) {
        for (String a : args)
            System.out.println("arg: " + a);
        System.out.println("brand: " + System.getProperty("minecraft.launcher.brand"));
        System.out.println("dir: " + (gameDir == null ? "none" : gameDir.getAbsolutePath()));
        System.out.println("[12:00:01] [main/INFO]: Setting user: " + (args.length > 1 ? args[1] : "?"));
        System.out.println("[12:00:02] [main/WARN]: careful");
        System.out.println("<log4j:Event logger=\"Game\" timestamp=\"0\" level=\"ERROR\" thread=\"main\"><log4j:Message><![CDATA[from xml]]></log4j:Message></log4j:Event>");
        System.out.flush();
        System.err.println("java.lang.IllegalStateException: shown");
        System.err.println("\tat Game.main(Game.java:1)");
        System.exit(Integer.parseInt(System.getProperty("game.exit", "0")));
    }
}
