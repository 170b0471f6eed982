package org.tarvel.brevant.legacy;

import java.applet.Applet;
import java.awt.GraphicsEnvironment;
import java.io.File;
import java.lang.reflect.Field;
import java.lang.reflect.Modifier;
import java.util.LinkedHashMap;
import java.util.Map;
import org.tarvel.brevant.GameStarter;
import org.tarvel.brevant.LaunchScript;

/**
 * The Java-side launcher of legacy game versions, which run as an applet. It reads the same
 * launch script as Brevant, points the game at its folder (the working folder), and shows the
 * applet in a frame of its own; without a display, or when the applet class is missing, it
 * calls the main class as Brevant does.
 */
public final class BrevantLegacy {
    private BrevantLegacy() {}

    static final String DEFAULT_APPLET = "net.minecraft.client.MinecraftApplet";

    public static void main(String[] args) {
        LaunchScript script = GameStarter.readScriptOrExit();
        GameStarter.applyProperties(script);
        setGameFolder(script.mainClass, new File(System.getProperty("user.dir")));

        String appletName = script.appletClass != null && !script.appletClass.isEmpty() ? script.appletClass : DEFAULT_APPLET;
        Applet applet = GraphicsEnvironment.isHeadless() ? null : makeApplet(appletName);
        if (applet != null) {
            LegacyFrame frame = new LegacyFrame(script);
            frame.start(applet, appletParameters(script));
            return;
        }
        GameStarter.runMain(script.mainClass, GameStarter.gameArguments(script));
    }

    private static Applet makeApplet(String name) {
        try {
            Class<?> type = GameStarter.loadClass(name);
            if (!Applet.class.isAssignableFrom(type))
                return null;
            return (Applet) type.getDeclaredConstructor().newInstance();
        } catch (ReflectiveOperationException | LinkageError e) {
            return null;
        }
    }

    static Map<String, String> appletParameters(LaunchScript script) {
        Map<String, String> parameters = new LinkedHashMap<>();
        parameters.put("username", script.userName != null ? script.userName : "Player");
        parameters.put("sessionid", script.sessionId != null ? script.sessionId : "-");
        parameters.put("stand-alone", "true");
        parameters.put("fullscreen", "false");
        if (script.params.contains("--demo"))
            parameters.put("demo", "true");
        if (script.serverAddress != null && !script.serverAddress.isEmpty()) {
            parameters.put("server", script.serverAddress);
            parameters.put("port", Integer.toString(script.serverPort > 0 ? script.serverPort : 25565));
        }
        return parameters;
    }

    /**
     * Legacy versions keep their folder in a static File of the main class and would otherwise
     * use one in the home folder; the first such field gets the game folder.
     */
    static void setGameFolder(String mainClass, File folder) {
        try {
            Class<?> type = GameStarter.loadClass(mainClass);
            for (Field field : type.getDeclaredFields()) {
                if (field.getType() != File.class || !Modifier.isStatic(field.getModifiers()))
                    continue;
                field.setAccessible(true);
                field.set(null, folder);
                return;
            }
        } catch (ReflectiveOperationException | LinkageError | RuntimeException e) {
            // The game then finds its folder itself.
        }
    }
}
