package org.tarvel.dornick;

/**
 * The Java probe: run by the java executable under test, it prints the system properties the
 * launcher judges a runtime by, one "key=value" line each, and exits with 0. Exit code 1 means
 * a required property was missing.
 */
public final class Dornick {
    private static final String[] REQUIRED = {"os.arch", "java.version", "java.vendor"};

    private Dornick() {}

    public static void main(String[] args) {
        StringBuilder out = new StringBuilder();
        int status = 0;
        for (String key : REQUIRED) {
            String value = System.getProperty(key);
            if (value == null) {
                System.err.println("Property " + key + " is not set");
                status = 1;
                continue;
            }
            // One property per line: a line break inside a value would read as another key.
            out.append(key).append('=').append(value.replace('\r', ' ').replace('\n', ' ')).append('\n');
        }
        System.out.print(out);
        System.out.flush();
        System.exit(status);
    }
}
