// The version chooser and the icon picker, offscreen, against references measured in the same run:
// - one search keystroke in the chooser over 500 and 5,000 loader versions (a metadata list
//   served from 127.0.0.1), to the painted list, against the same keystroke in a line edit
//   driving a fixed-string QSortFilterProxyModel over a QStringListModel of the names in a plain
//   view of the same size (goal: within 2x at 5,000; 5,000 against 500 linear);
// - icons appearing in an open picker: 500 new files in a folder of 2,000 against 50 in a folder
//   of 200, from the first write to the painted picker listing them all (linear growth).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QLoggingCategory>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchTheme.h"
#include "Index.h"
#include "MetaVersionList.h"
#include "TestHttpServer.h"
#include "TestImage.h"
#include "TestMetadataRepo.h"
#include "TestServices.h"
#include "dialogs/IconPickerDialog.h"
#include "icons/IconList.h"
#include "versionselect/VersionListView.h"
#include "versionselect/VersionProxyModel.h"
#include "versionselect/VersionSelectWidget.h"

#include "BenchSupport.h"
#include "PaintWatch.h"

namespace {

constexpr int kRounds = 7;
const QSize kSize(700, 500);

// Forge-like numbering, "<major>.<minor>.<patch>": typing "1", then "12", narrows the list twice.
QString loaderVersion(int i)
{
    return QStringLiteral("%1.%2.%3").arg(40 + i / 1000).arg((i / 10) % 100).arg(i % 10);
}

// Types "1" then "2", timing each keystroke to the painted list, then clears the field.
bool timeKeystrokes(QLineEdit* field, QWidget* viewport, std::vector<double>* times)
{
    Bench::PaintWatch watch(viewport);
    for (int round = 0; round <= kRounds; ++round) {
        for (char key : {'1', '2'}) {
            watch.reset();
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(field, key);
            if (!watch.wait()) {
                std::printf("no paint after typing %c into \"%s\"\n", key, qPrintable(field->text()));
                return false;
            }
            if (round > 0)
                times->push_back(timer.nsecsElapsed() / 1e6);
        }
        watch.reset();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        if (!watch.wait()) {
            std::printf("no paint after clearing the search\n");
            return false;
        }
    }
    return true;
}

double chooserKeystroke(TestServices& services, TestHttpServer& server, int count)
{
    TestMetadataRepo repo(server);
    const QString uid = QStringLiteral("net.minecraftforge.n%1").arg(count);
    for (int i = 0; i < count; ++i) {
        repo.addVersion(
            uid, loaderVersion(i),
            QJsonObject{{QStringLiteral("requires"), QJsonArray{QJsonObject{{QStringLiteral("uid"), QStringLiteral("net.minecraft")},
                                                                            {QStringLiteral("equals"), QStringLiteral("1.20.1")}}}}},
            i == count / 2, QStringLiteral("2023-%1-01T00:00:00+00:00").arg(1 + i % 12, 2, 10, QLatin1Char('0')));
    }
    repo.publish();
    services.set(QStringLiteral("MetaURLOverride"), repo.baseUrl());
    Meta::VersionList::Ptr list = services.metadataIndex()->get(uid);

    QWidget window;
    window.resize(kSize);
    auto* layout = new QVBoxLayout(&window);
    auto* chooser = new VersionSelectWidget(&window);
    layout->addWidget(chooser);
    chooser->setExactFilter(BaseVersionList::ParentGameVersionRole, QStringLiteral("1.20.1"));
    chooser->initialize(list.get());
    window.show();
    chooser->loadList();
    QElapsedTimer guard;
    guard.start();
    while ((chooser->isLoading() || chooser->proxy()->rowCount() < count) && guard.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (chooser->proxy()->rowCount() < count) {
        std::printf("the chooser listed %d of %d versions\n", chooser->proxy()->rowCount(), count);
        return -1;
    }
    QCoreApplication::processEvents();
    chooser->searchField()->setFocus();
    std::vector<double> times;
    if (!timeKeystrokes(chooser->searchField(), chooser->view()->viewport(), &times))
        return -1;
    return Bench::median(times);
}

double referenceKeystroke(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names.append(loaderVersion(i));
    QStringListModel model(names);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.sort(0, Qt::DescendingOrder);
    QWidget window;
    window.resize(kSize);
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* view = new QTreeView(&window);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setModel(&proxy);
    layout->addWidget(field);
    layout->addWidget(view);
    QObject::connect(field, &QLineEdit::textEdited, &proxy, &QSortFilterProxyModel::setFilterFixedString);
    Bench::PaintWatch first(view->viewport());
    window.show();
    if (!first.wait())
        return -1;
    field->setFocus();
    std::vector<double> times;
    if (!timeKeystrokes(field, view->viewport(), &times))
        return -1;
    return Bench::median(times);
}

// Milliseconds from the first of `added` new files to the painted picker that lists them all.
double iconsAppear(TestServices& services, const QString& folder, int existing, int added)
{
    QDir().mkpath(folder);
    const QByteArray image = TestImage::png(32, 32, Qt::darkGreen);
    for (int i = 0; i < existing; ++i) {
        QFile file(QStringLiteral("%1/old%2.png").arg(folder).arg(i));
        if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size())
            return -1;
    }
    IconList icons({QStringLiteral(":/icons/quorvik/128x128/instances/")}, folder);
    services.iconStore = &icons;
    double result = -1;
    {
        IconPickerDialog picker;
        picker.resize(kSize);
        picker.show();
        auto* view = picker.findChild<QListView*>(QStringLiteral("iconView"));
        const int before = view->model()->rowCount();
        Bench::PaintWatch watch(view->viewport());
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < added; ++i) {
            QFile file(QStringLiteral("%1/new%2.png").arg(folder).arg(i));
            if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size())
                return -1;
        }
        const double written = timer.nsecsElapsed() / 1e6;
        // Only a paint after the last change of the rows counts; one can come in the same turn of
        // the loop as the rows themselves.
        watch.reset();
        const auto rowsChanged = [&watch] { watch.reset(); };
        QObject::connect(view->model(), &QAbstractItemModel::rowsInserted, &watch, rowsChanged);
        QObject::connect(view->model(), &QAbstractItemModel::layoutChanged, &watch, rowsChanged);
        QObject::connect(view->model(), &QAbstractItemModel::modelReset, &watch, rowsChanged);
        QElapsedTimer guard;
        guard.start();
        while (view->model()->rowCount() < before + added && guard.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (view->model()->rowCount() >= before + added && watch.wait())
            result = timer.nsecsElapsed() / 1e6;
        std::printf("  %d icons added to %d: writing %.1f ms, listed and painted after %.1f ms\n", added, existing, written, result);
    }
    services.iconStore = nullptr;
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench::applyDefaultTheme();
    Q_INIT_RESOURCE(quorvik);
    // As in the program, where debug lines go to the log file and not through a terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    TestServices services(dir.path());
    TestHttpServer server;
    if (!server.listen())
        return 1;

    const double ours500 = chooserKeystroke(services, server, 500);
    const double ours5000 = chooserKeystroke(services, server, 5000);
    const double ref500 = referenceKeystroke(500);
    const double ref5000 = referenceKeystroke(5000);
    if (ours500 < 0 || ours5000 < 0 || ref500 < 0 || ref5000 < 0) {
        std::printf("a keystroke measurement failed\n");
        return 1;
    }
    std::printf("A search keystroke in the version chooser, to the painted list (median of %d)\n", 2 * kRounds);
    std::printf("  5,000 loader versions %7.2f ms  reference %7.2f ms  ratio %.2fx %s\n", ours5000, ref5000, ours5000 / ref5000,
                ours5000 / ref5000 <= 2 ? "(goal <= 2x met)" : "(goal <= 2x NOT met)");
    std::printf("  500 loader versions   %7.2f ms  reference %7.2f ms  ratio %.2fx\n", ours500, ref500, ours500 / ref500);
    std::printf("  growth 500 -> 5,000: %.1fx (linear is 10x; reference %.1fx)\n", ours5000 / ours500, ref5000 / ref500);

    std::printf("Icons appearing in an open picker\n");
    const double small = iconsAppear(services, dir.filePath(QStringLiteral("icons200")), 200, 50);
    const double large = iconsAppear(services, dir.filePath(QStringLiteral("icons2000")), 2000, 500);
    if (small < 0 || large < 0) {
        std::printf("the icon measurement failed\n");
        return 1;
    }
    std::printf("  growth (50 into 200) -> (500 into 2,000): %.1fx (linear is 10x)\n", large / small);
    return 0;
}
