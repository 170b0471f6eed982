// The test game: signals that it runs, prints its arguments and a line in the game's log
// format, loads its native library, writes what it saw to a marker file and exits with the code
// the test picked.
//
// Environment: GAME_SIGNAL_PORT (a local TCP port to connect to at once), GAME_MARKER (a file for
// the arguments, one a line), GAME_SLEEP_MS (how long to play before exiting), GAME_EXIT (the
// exit code, 0 when unset).
import java.io.FileOutputStream;
import java.io.OutputStreamWriter;
import java.io.Writer;
import java.net.Socket;
import java.nio.charset.StandardCharsets;

public class Main {
    public static void main(String[] args) throws Exception {
        String port = System.getenv("GAME_SIGNAL_PORT");
        if (port != null && !port.isEmpty()) {
            try (Socket socket = new Socket("127.0.0.1", Integer.parseInt(port))) {
                socket.getOutputStream().write('!');
            }
        }
        for (String arg : args)
            System.out.println("arg: " + arg);
        System.out.println("[12:00:01] [main/INFO]: " + Helper.greeting(args));
        System.out.flush();

        // As the game loads its natives: by name, from the library path the launcher gave.
        String nativeResult;
        try {
            System.loadLibrary("tarvele2e");
            nativeResult = "loaded";
        } catch (UnsatisfiedLinkError e) {
            nativeResult = e.getMessage();
        }
        System.out.println("native: " + nativeResult);

        String marker = System.getenv("GAME_MARKER");
        if (marker != null && !marker.isEmpty()) {
            try (Writer out = new OutputStreamWriter(new FileOutputStream(marker), StandardCharsets.UTF_8)) {
                out.write("dir: " + System.getProperty("user.dir") + "\n");
                out.write("native: " + nativeResult + "\n");
                out.write("librarypath: " + System.getProperty("java.library.path") + "\n");
                for (String arg : args)
                    out.write("arg: " + arg + "\n");
            }
        }
        String sleep = System.getenv("GAME_SLEEP_MS");
        if (sleep != null && !sleep.isEmpty())
            Thread.sleep(Long.parseLong(sleep));
        String exit = System.getenv("GAME_EXIT");
        System.exit(exit == null || exit.isEmpty() ? 0 : Integer.parseInt(exit));
    }
}
