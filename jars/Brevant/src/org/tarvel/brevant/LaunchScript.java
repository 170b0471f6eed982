package org.tarvel.brevant;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Set;

/**
 * The launch script the launcher writes on standard input: "key value" lines, then the single
 * line "launch" or "abort". See README.md beside the sources for every key.
 */
public final class LaunchScript {
    public enum End { LAUNCH, ABORT, END_OF_INPUT }

    public String mainClass;
    public final List<String> params = new ArrayList<>();
    public String windowTitle;
    public boolean maximized;
    public int windowWidth;
    public int windowHeight;
    public String launcherBrand;
    public String launcherVersion;
    public String windowClass;
    public String applicationId;
    public String icon;
    public final Set<String> traits = new LinkedHashSet<>();
    public String serverAddress;
    public int serverPort;
    public String worldName;
    public boolean onlineFixes;
    public String userName;
    public String sessionId;
    public String appletClass;

    public End end = End.END_OF_INPUT;

    public static LaunchScript read(InputStream input) throws IOException {
        LaunchScript script = new LaunchScript();
        String line;
        while ((line = readLine(input)) != null) {
            if (line.equals("launch")) {
                script.end = End.LAUNCH;
                break;
            }
            if (line.equals("abort")) {
                script.end = End.ABORT;
                break;
            }
            if (line.isEmpty())
                continue;
            int space = line.indexOf(' ');
            String key = space < 0 ? line : line.substring(0, space);
            String value = space < 0 ? "" : line.substring(space + 1);
            script.apply(key, value);
        }
        return script;
    }

    // One line of UTF-8, read without a reader of its own: what follows the script stays in the
    // stream for the game.
    private static String readLine(InputStream input) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();
        int b;
        boolean any = false;
        while ((b = input.read()) != -1) {
            any = true;
            if (b == '\n')
                break;
            bytes.write(b);
        }
        if (!any)
            return null;
        String line = new String(bytes.toByteArray(), StandardCharsets.UTF_8);
        if (line.endsWith("\r"))
            line = line.substring(0, line.length() - 1);
        return line;
    }

    private void apply(String key, String value) {
        switch (key) {
            case "mainClass":
                mainClass = value;
                break;
            case "param":
                params.add(value);
                break;
            case "windowTitle":
                windowTitle = value;
                break;
            case "windowParams":
                applyWindowParams(value);
                break;
            case "launcherBrand":
                launcherBrand = value;
                break;
            case "launcherVersion":
                launcherVersion = value;
                break;
            case "windowClass":
                windowClass = value;
                break;
            case "applicationId":
                applicationId = value;
                break;
            case "icon":
                icon = value;
                break;
            case "trait":
                traits.add(value);
                break;
            case "serverAddress":
                serverAddress = value;
                break;
            case "serverPort":
                serverPort = parsePort(value);
                break;
            case "worldName":
                worldName = value;
                break;
            case "onlineFixes":
                onlineFixes = Boolean.parseBoolean(value);
                break;
            case "userName":
                userName = value;
                break;
            case "sessionId":
                sessionId = value;
                break;
            case "appletClass":
                appletClass = value;
                break;
            default:
                // Only the key: values may be secrets.
                System.err.println("Brevant: ignoring the unknown launch script item \"" + key + "\"");
                break;
        }
    }

    private void applyWindowParams(String value) {
        if (value.equals("max")) {
            maximized = true;
            return;
        }
        int x = value.indexOf('x');
        if (x <= 0)
            return;
        try {
            windowWidth = Integer.parseInt(value.substring(0, x));
            windowHeight = Integer.parseInt(value.substring(x + 1));
        } catch (NumberFormatException e) {
            windowWidth = 0;
            windowHeight = 0;
        }
    }

    private static int parsePort(String value) {
        try {
            int port = Integer.parseInt(value);
            return port > 0 && port <= 65535 ? port : 0;
        } catch (NumberFormatException e) {
            return 0;
        }
    }
}
