// An FTB App instance folder: the same bytes as its "instance.json", its "version.json" and its
// logo, so each reader sees every input.
#include "FuzzSupport.h"
#include "ftb_app_import/FTBAppInstance.h"

#include <QGuiApplication>

namespace {
void write(const QString& path, const uint8_t* data, size_t size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The logo reader makes icons, which needs a GUI application.
    static int argc = 1;
    static char name[] = "tarvel-fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    Q_UNUSED(app)

    const QString folder = Fuzz::freshFolder();
    write(folder + QStringLiteral("/instance.json"), data, size);
    write(folder + QStringLiteral("/version.json"), data, size);
    write(folder + QStringLiteral("/.ftbapp/logo"), data, size);
    FTBImportAPP::readInstanceFolder(folder);
    std::optional<ModPlatform::ModLoaderType> loader;
    QString loaderVersion;
    FTBImportAPP::legacyInstanceParsing(folder, loader, loaderVersion);
    FTBImportAPP::loadFTBIcon(folder + QStringLiteral("/.ftbapp/logo"));
    return 0;
}
