// The home page's skin view with the preview switched off by the environment, on an X server
// where OpenGL works: it stays on the flat face. Its own process, since the answer is kept for
// the whole run.
#include <QApplication>
#include <QBuffer>
#include <QTest>
#include <cstdio>

#include "ScopedEnvironmentVariable.h"
#include "TestImage.h"
#include "XvfbDisplay.h"
#include "skins/SkinOpenGLWindow.h"
#include "skins/SkinViewport.h"

class SkinViewportDisabledX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void switchKeepsTheFace()
    {
        if (!SkinOpenGLWindow::hasOpenGL())
            QSKIP("no OpenGL context on this X server");
        ScopedEnvironmentVariable disable("DOROZOZIRIVODU_DISABLE_GLVULKAN", QStringLiteral("1"));
        SkinViewport viewport;
        QVERIFY(!viewport.glWindow());
        viewport.setSkin(TestImage::png(64, 64, Qt::green), false);
        viewport.resize(200, 200);
        viewport.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewport));
        QTest::qWait(50);
        QCOMPARE(viewport.currentView()->objectName(), QStringLiteral("heroFace"));
        QVERIFY(!viewport.getSelectedSkin());
    }
};

int main(int argc, char** argv)
{
    XvfbDisplay display;
    if (!display.start()) {
        std::printf("SKIP: Xvfb is not available\n");
        return 0;
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        SkinViewportDisabledX11Test test;
        result = QTest::qExec(&test, argc, argv);
    }
    display.stop();
    return result;
}

#include "tst_SkinViewportDisabledX11.moc"
