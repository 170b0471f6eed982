// The FTB App import page's discovery of 300 and 30 FTB App instances (FTBImportAPP::ListModel::update
// and one icon per row at the list's size, as the page shows them), against a plain Qt loop in the
// same run that reads each "instance.json" and picture (goal <= 1.5x), and the growth from 30 to
// 300 (10 is linear).
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "TestServices.h"
#include "ftb_app_import/ListModel.h"

#include "BenchSupport.h"

namespace {

// For each of two sizes the program writes a folder of made-up instances, points a setting at it
// and times two ways of reading it in turns. timeModel goes through the list model, while
// timePlain does the same reading, decoding and scaling with bare Qt classes. Both end the process
// unless every instance came out with a usable picture, so a reader that skips work cannot look
// fast. What fill writes and what timePlain reads must therefore change together.
constexpr int kRounds = 7;
constexpr int kIconSize = 42;

bool write(const QString& path, const QByteArray& data)
{
    // A failure to make the folder is not checked here, because opening the file then fails and
    // gives false.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QFile::WriteOnly) && file.write(data) == data.size();
}

QByteArray picture(int i, const char* format)
{
    QImage image(64, 64, QImage::Format_RGB32);
    // The colour follows from the index: picture 100 gets red 100, green 700 % 256 = 188 and blue
    // 120.
    image.fill(qRgb(i % 256, (i * 7) % 256, 120));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Two of three instances have a "folder.jpg", the others the FTB App's ".ftbapp/logo" (one type
// byte, then a PNG).
bool fill(const QString& folder, int count)
{
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("%1/instance%2").arg(folder).arg(i);
        const QJsonObject json{{"uuid", QStringLiteral("u%1").arg(i)},
                               {"id", i},
                               {"versionId", 1},
                               {"name", QStringLiteral("Pack %1").arg(i)},
                               {"version", "1.0"},
                               {"mcVersion", "1.20.1"},
                               {"totalPlayTime", 7200000},
                               {"modLoader", "forge-47.2.0"},
                               {"jvmArgs", "-Xss2m"}};
        if (!write(path + "/instance.json", QJsonDocument(json).toJson()))
            return false;
        // Indexes 2, 5, 8 and so on get the logo, which makes 10 of 30 and 100 of 300. The extra
        // byte in front is the one that timePlain cuts off with mid(1).
        const bool ok = i % 3 == 2 ? write(path + "/.ftbapp/logo", QByteArray(1, '\0') + picture(i, "PNG"))
                                   : write(path + "/folder.jpg", picture(i, "JPG"));
        if (!ok)
            return false;
    }
    return true;
}

double timeModel(int expected)
{
    QElapsedTimer timer;
    timer.start();
    // The model is built inside the timed part, so each call pays for a full discovery. The rows
    // are counted right after update(), which therefore has to have filled them when it returns.
    FTBImportAPP::ListModel model;
    model.update();
    int shown = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QIcon icon = model.index(row).data(Qt::DecorationRole).value<QIcon>();
        // Asking for the pixmap makes the icon deliver a picture at the list's size; an icon
        // without one gives a null pixmap and is not counted.
        if (!icon.pixmap(kIconSize, kIconSize).isNull())
            ++shown;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (model.rowCount() != expected || shown != expected) {
        std::fprintf(stderr, "the model lists %d of %d instances, %d with a picture\n", model.rowCount(), expected, shown);
        std::exit(1);
    }
    return seconds;
}

double timePlain(const QString& folder, int expected)
{
    QElapsedTimer timer;
    timer.start();
    int read = 0;
    // Listing the folder is part of the timed work, as the model has to find the instances too.
    const QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        QFile json(path + QStringLiteral("/instance.json"));
        // A skipped instance is not lost silently: it leaves read below expected, and the check at
        // the end stops the program.
        if (!json.open(QFile::ReadOnly))
            continue;
        const QJsonObject object = QJsonDocument::fromJson(json.readAll()).object();
        if (object.value(QStringLiteral("name")).toString().isEmpty())
            continue;
        QImage image;
        if (QFile::exists(path + QStringLiteral("/folder.jpg"))) {
            image = QImageReader(path + QStringLiteral("/folder.jpg")).read();
        } else {
            QFile logo(path + QStringLiteral("/.ftbapp/logo"));
            // The first byte is not part of the PNG, and the image would not be recognised with it
            // in front.
            if (logo.open(QFile::ReadOnly))
                image.loadFromData(logo.readAll().mid(1));
        }
        // Scaled as the list shows it, smoothly, like an icon's pixmap.
        if (!image.isNull() && !image.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).isNull())
            ++read;
    }
    if (read != expected)
        std::exit(1);
    return timer.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    // Set before the application object is created, since Qt picks its platform there; no display
    // is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Drops Qt's log messages. The results and errors are printed with printf and fprintf, which
    // this does not touch.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QTemporaryDir dir;
    TestServices services(dir.path());
    // No FTB App settings under this HOME: only the chosen folder is read.
    qputenv("HOME", dir.filePath(QStringLiteral("home")).toUtf8());

    const int sizes[2] = {30, 300};
    double modelTimes[2];
    for (int s = 0; s < 2; ++s) {
        const QString folder = dir.filePath(QStringLiteral("instances%1").arg(sizes[s]));
        if (!fill(folder, sizes[s])) {
            std::fprintf(stderr, "could not write the instances\n");
            return 1;
        }
        // The model takes no folder as an argument, so this setting must be in place before the
        // first timeModel call of each size.
        services.set(QStringLiteral("FTBAppInstancesPath"), folder);
        std::vector<double> model;
        std::vector<double> plain;
        // The time is dropped, but the call still checks that all instances are found before any
        // round counts.
        timeModel(sizes[s]);  // warm up
        for (int round = 0; round < kRounds; ++round) {
            model.push_back(timeModel(sizes[s]));
            plain.push_back(timePlain(folder, sizes[s]));
        }
        // Kept beyond this turn of the loop, because the growth printed at the end needs the
        // medians of both sizes.
        modelTimes[s] = Bench::median(model);
        const double reference = Bench::median(plain);
        std::printf(
            "bench_ftbappdiscovery: %d instances: ListModel::update + icons %.2f ms, plain Qt loop %.2f ms, ratio %.2f "
            "(goal <= 1.5)\n",
            sizes[s], modelTimes[s] * 1e3, reference * 1e3, modelTimes[s] / reference);
    }
    // With 4 ms for 30 instances and 40 ms for 300 this prints 10.00; a fixed cost per update
    // pulls it below that.
    std::printf("bench_ftbappdiscovery: 300/30 instances = %.2f (10.00 is linear)\n", modelTimes[1] / modelTimes[0]);
    return 0;
}
