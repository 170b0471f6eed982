package net.minecraft.client.main;

// The main class that modern game versions name.
public class Main {
    public static void main(String[] args) {
        org.tarvel.standin.StandInGame.run(Main.class.getName(), args);
    }
}
