package org.tarvel.brevant.legacy;

import java.applet.Applet;
import java.applet.AppletContext;
import java.applet.AppletStub;
import java.awt.BorderLayout;
import java.awt.Dimension;
import java.awt.Frame;
import java.awt.Toolkit;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;
import java.io.File;
import java.lang.reflect.Field;
import java.net.MalformedURLException;
import java.net.URL;
import java.util.Map;
import javax.imageio.ImageIO;
import org.tarvel.brevant.LaunchScript;

/** The window of a legacy game: the applet, its parameters, and the launcher's title and icon. */
final class LegacyFrame extends Frame {
    private static final long serialVersionUID = 1L;
    private final LaunchScript script;
    private Applet applet;

    LegacyFrame(LaunchScript script) {
        super(script.windowTitle != null ? script.windowTitle : "Minecraft");
        this.script = script;
        setWindowClass(script.windowClass);
        if (script.icon != null) {
            try {
                setIconImage(ImageIO.read(new File(script.icon)));
            } catch (Exception e) {
                // No icon then.
            }
        }
        addWindowListener(new WindowAdapter() {
            @Override
            public void windowClosing(WindowEvent event) {
                close();
            }
        });
    }

    void start(Applet game, Map<String, String> parameters) {
        applet = game;
        applet.setStub(new Stub(parameters));
        setLayout(new BorderLayout());
        add(applet, BorderLayout.CENTER);
        int width = script.windowWidth > 0 ? script.windowWidth : 854;
        int height = script.windowHeight > 0 ? script.windowHeight : 480;
        applet.setPreferredSize(new Dimension(width, height));
        pack();
        setLocationRelativeTo(null);
        if (script.maximized)
            setExtendedState(MAXIMIZED_BOTH);
        setVisible(true);
        applet.init();
        applet.start();
    }

    private void close() {
        // A game that does not stop in time is ended anyway.
        Thread watchdog = new Thread(() -> {
            try {
                Thread.sleep(30000);
            } catch (InterruptedException e) {
                return;
            }
            System.exit(0);
        });
        watchdog.setDaemon(true);
        watchdog.start();
        if (applet != null) {
            applet.stop();
            applet.destroy();
        }
        System.exit(0);
    }

    // The X11 window class; only possible where the toolkit lets itself be changed.
    private static void setWindowClass(String name) {
        if (name == null || name.isEmpty())
            return;
        try {
            Toolkit toolkit = Toolkit.getDefaultToolkit();
            Field field = toolkit.getClass().getDeclaredField("awtAppClassName");
            field.setAccessible(true);
            field.set(null, name);
        } catch (Exception e) {
            // The default class then.
        }
    }

    private static final class Stub implements AppletStub {
        private final Map<String, String> parameters;

        Stub(Map<String, String> parameters) {
            this.parameters = parameters;
        }

        @Override
        public boolean isActive() {
            return true;
        }

        @Override
        public URL getDocumentBase() {
            return base();
        }

        @Override
        public URL getCodeBase() {
            return base();
        }

        @Override
        public String getParameter(String name) {
            return parameters.get(name);
        }

        @Override
        public AppletContext getAppletContext() {
            return null;
        }

        @Override
        public void appletResize(int width, int height) {}

        private static URL base() {
            try {
                return new URL("http://www.minecraft.net/game/");
            } catch (MalformedURLException e) {
                return null;
            }
        }
    }
}
