#include <QtGlobal>

#include "Application.h"

int main(int argc, char* argv[])
{
    // The web engine's GPU process is a frequent source of crashes on desktops with broken
    // drivers; a user who sets the flags knows better.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");

    Application app(argc, argv);
    switch (app.status()) {
        case Application::StartingUp:
        case Application::Initialized:
            return Application::exec();
        case Application::Failed:
            return 1;
        case Application::Succeeded:
            return 0;
    }
    return -1;
}
