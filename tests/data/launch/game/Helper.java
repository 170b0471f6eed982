// The test game's library: the game cannot start without it on the class path.
public class Helper {
    public static String greeting(String[] args) {
        for (int i = 0; i + 1 < args.length; ++i) {
            if (args[i].equals("--username"))
                return "Setting user: " + args[i + 1];
        }
        return "Setting user: ?";
    }
}
