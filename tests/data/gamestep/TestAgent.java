import java.lang.instrument.Instrumentation;
import java.nio.charset.StandardCharsets;
import java.util.Base64;

// Stands in for the authentication agent: says what it was given, as the real one would read it.
public class TestAgent {
    public static void premain(String argument, Instrumentation instrumentation) {
        System.out.println("agent root: " + argument);
        String prefetched = System.getProperty("authlibinjector.yggdrasil.prefetched");
        if (prefetched == null) {
            System.out.println("agent prefetched: none");
        } else {
            System.out.println("agent prefetched: " + new String(Base64.getDecoder().decode(prefetched), StandardCharsets.UTF_8));
        }
    }
}
