#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFrame>
#include <QLibrary>

#include "Application.h"
#include "EntryPoint.h"
#include "home/AdBanner.h"

namespace {

using MakeWebStrip = QFrame* (*)(QWidget*);

// The web strip and with it the web engine's libraries (some forty) load only when the first web
// strip is made, from the plugin beside the program; without it the native strip stands in.
QFrame* makeWebStrip(QWidget* parent)
{
    static const MakeWebStrip make = [] {
        QLibrary plugin(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libtarvel_webstrip.so")));
        const auto function = reinterpret_cast<MakeWebStrip>(plugin.resolve("tarvelMakeWebStrip"));
        if (!function)
            qWarning() << "The web banner strip is not available:" << plugin.errorString();
        return function;
    }();
    return make ? make(parent) : nullptr;
}

}  // namespace

int main(int argc, char* argv[])
{
    EntryPoint::applyChromiumFlagsDefault();
    // The web engine's set-up, which must come before the application object: contexts shared
    // between threads. It starts no web engine process and loads none of its libraries.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    EntryPoint::registerMainResources();
    AdStrips::setWebStripMaker(makeWebStrip);

    Application app(argc, argv);
    switch (app.status()) {
        case Application::StartingUp:
        case Application::Initialized:
            EntryPoint::registerRemainingResources();
            return Application::exec();
        case Application::Failed:
            return 1;
        case Application::Succeeded:
            return 0;
    }
    return -1;
}
