// A stand-in for the game, run by the game step's tests. It prints what it was given, then
// behaves as the system property game.mode asks: "ok" exits 0, "exit1" exits 1, "crash" dies
// of a signal, "hang" waits, "flood" prints 50,000 lines first.
public class TestGame {
    public static void main(String[] args) throws Exception {
        System.out.println("game started");
        for (String a : args)
            System.out.println("arg: " + a);
        System.out.println("brand: " + System.getProperty("minecraft.launcher.brand"));
        System.out.println("launcher version: " + System.getProperty("minecraft.launcher.version"));
        System.out.println("folder: " + System.getProperty("user.dir"));
        System.out.flush();
        String mode = System.getProperty("game.mode", "ok");
        if (mode.equals("exit1")) {
            System.exit(1);
        } else if (mode.equals("crash")) {
            String pid = String.valueOf(ProcessHandle.current().pid());
            new ProcessBuilder("kill", "-KILL", pid).inheritIO().start().waitFor();
            Thread.sleep(10000);
        } else if (mode.equals("hang")) {
            System.out.println("hanging");
            System.out.flush();
            Thread.sleep(60000);
        } else if (mode.equals("flood")) {
            for (int i = 0; i < 50000; ++i)
                System.out.println("[12:00:00] [main/INFO]: flood line " + i);
            System.out.flush();
        }
        System.exit(0);
    }
}
