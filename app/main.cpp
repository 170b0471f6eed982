#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include "AdWebBanner.h"
#include "Application.h"
#include "EntryPoint.h"
#include "home/AdBanner.h"

int main(int argc, char* argv[])
{
    EntryPoint::applyChromiumFlagsDefault();
    // Must come before the application object; it starts no web engine process by itself.
    QtWebEngineQuick::initialize();
    EntryPoint::registerMainResources();
    AdStrips::setWebStripMaker([](QWidget* parent) { return new AdWebBanner(parent); });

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
