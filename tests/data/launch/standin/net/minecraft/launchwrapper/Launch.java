package net.minecraft.launchwrapper;

// The main class that old game versions name.
public class Launch {
    public static void main(String[] args) {
        org.tarvel.standin.StandInGame.run(Launch.class.getName(), args);
    }
}
