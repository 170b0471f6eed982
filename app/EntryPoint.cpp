#include "EntryPoint.h"

#include <QByteArray>
#include <QtGlobal>

// Q_INIT_RESOURCE declares the bundle's registration function where it is used, so it must
// be used outside any namespace.
static void initMainBundle()
{
    Q_INIT_RESOURCE(tarvel);
}

// Icon themes, background cats and the logo: the theme manager reads them when it is built.
static void initThemeBundle()
{
    Q_INIT_RESOURCE(themes);
}

static void initInstanceIconBundle()
{
    Q_INIT_RESOURCE(quorvik);
}

namespace EntryPoint {

void applyChromiumFlagsDefault()
{
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
}

void registerMainResources()
{
    initMainBundle();
    initThemeBundle();
}

void registerRemainingResources()
{
    initInstanceIconBundle();
}

}  // namespace EntryPoint
