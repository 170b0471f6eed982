/*
 * Checks small helpers that act on windows and input: an event filter that centres dialogs and
 * main windows, one that swallows tool tips, a validator for addresses and archive paths, and a
 * provider of file icons. The filters are installed on the application, so they see events for
 * every widget in the process; each test that installs one takes it off again at its end.
 * Positions are compared with a centre worked out here from the primary screen's free area.
 */
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QHelpEvent>
#include <QMainWindow>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include "widgets/FastFileIconProvider.h"
#include "widgets/ToolTipFilter.h"
#include "widgets/UrlValidator.h"
#include "widgets/WindowCenterFilter.h"

namespace {

// Whole-number division drops the half pixel. On an 800 by 800 area at (0, 0) a frame of 301 by
// 201 gives (249, 299), so the filter must round the same way.
QPoint centreOf(const QSize& size)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    return area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
}

// Sees the tool-tip events that reach a widget after the application's filters.
class ToolTipCounter : public QWidget {
public:
    // Public, so that the test can read it directly after sending an event.
    int count = 0;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip)
            ++count;
        return QWidget::event(event);
    }
};

}  // namespace

class WindowFiltersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The frame is centred, as the window manager draws it around the window.
    void dialogsAndMainWindowsAreCentredOnce()
    {
        // Declared before the windows and therefore destroyed after them. If a check returns
        // early, destroying the filter also ends its work for the application.
        WindowCenterFilter filter;
        qApp->installEventFilter(&filter);

        QDialog dialog;
        dialog.resize(301, 201);
        dialog.show();
        QCOMPARE(dialog.pos(), centreOf(dialog.frameGeometry().size()));
        // The dynamic property marks a window that has been centred. It is what the tests look at
        // to tell whether the filter has dealt with a dialog.
        QVERIFY(dialog.property("tarvelCentered").toBool());

        // Moved by hand, hidden and shown again, the dialog must keep its place: centring belongs
        // to the first show.
        dialog.move(10, 20);
        dialog.hide();
        dialog.show();
        QCOMPARE(dialog.pos(), QPoint(10, 20));

        QMainWindow window;
        window.resize(400, 300);
        window.show();
        QCOMPARE(window.pos(), centreOf(window.frameGeometry().size()));

        qApp->removeEventFilter(&filter);
    }

    void otherWidgetsStayPut()
    {
        WindowCenterFilter filter;
        qApp->installEventFilter(&filter);

        QWidget plain;
        plain.resize(100, 100);
        plain.move(5, 6);
        plain.show();
        QCOMPARE(plain.pos(), QPoint(5, 6));

        QMainWindow host;
        auto* embedded = new QDialog(&host);
        // Plain widget flags turn the dialog into part of its parent instead of a window of its
        // own.
        embedded->setWindowFlags(Qt::Widget);
        host.show();
        embedded->show();
        // Qt places an embedded dialog itself; the filter leaves it alone.
        QVERIFY(!embedded->property("tarvelCentered").isValid());

        qApp->removeEventFilter(&filter);
    }

    // A window larger than the free area is made smaller; one whose least size is larger still
    // keeps its upper left corner, and with it its title bar, on the screen.
    void largerThanTheScreenIsFitted()
    {
        WindowCenterFilter filter;
        qApp->installEventFilter(&filter);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QDialog roomy;
        roomy.setMinimumSize(200, 100);
        // The least size of 200 by 100 leaves room to shrink, so the frame, not just the inside,
        // has to end up exactly as large as the free area.
        roomy.resize(area.size() + QSize(300, 200));
        roomy.show();
        QCOMPARE(roomy.frameGeometry().size(), area.size());
        QCOMPARE(roomy.pos(), area.topLeft());

        QDialog dialog;
        // This one cannot shrink. Plain centring would place it at about (-50, -25) from the
        // area's corner, so the position has to be held at the corner instead.
        dialog.setMinimumSize(area.size() + QSize(101, 51));
        dialog.resize(area.size() + QSize(101, 51));
        dialog.show();
        QCOMPARE(dialog.size(), area.size() + QSize(101, 51));
        QCOMPARE(dialog.pos(), area.topLeft());

        // Grown past the edge later, it moves back inside.
        roomy.resize(300, 200);
        roomy.move(area.right() - 350, area.bottom() - 250);
        // Waits for the move to settle, so that the following resize starts from a known place.
        QTRY_COMPARE(roomy.pos(), QPoint(area.right() - 350, area.bottom() - 250));
        roomy.resize(400, 300);
        QTRY_VERIFY(area.contains(roomy.frameGeometry()));
        qApp->removeEventFilter(&filter);
    }

    void toolTipsAreSwallowed()
    {
        ToolTipCounter widget;
        widget.resize(50, 50);
        widget.show();
        // Sent once without the filter to prove that the counter works; otherwise an unchanged
        // count later would say nothing. sendEvent passes through the application's filters, which
        // a direct call of event() would skip.
        QHelpEvent first(QEvent::ToolTip, QPoint(5, 5), widget.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&widget, &first);
        QCOMPARE(widget.count, 1);

        ToolTipFilter filter;
        qApp->installEventFilter(&filter);
        QHelpEvent second(QEvent::ToolTip, QPoint(5, 5), widget.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&widget, &second);
        QCOMPARE(widget.count, 1);
        qApp->removeEventFilter(&filter);
    }

    // No row expects Invalid, since a line edit refuses typing that its validator calls invalid.
    // Unfinished or unusable input is Intermediate instead.
    void validatorNeverRefuses_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("state");
        QTest::newRow("web address") << QStringLiteral("https://example.org/pack.zip") << int(QValidator::Acceptable);
        QTest::newRow("half-typed address") << QStringLiteral("htt") << int(QValidator::Intermediate);
        QTest::newRow("empty") << QString() << int(QValidator::Intermediate);
        QTest::newRow("missing path") << QStringLiteral("/no/such/pack.zip") << int(QValidator::Intermediate);
        // Stands for a path that is not known yet: the test function puts in a real file from its
        // own temporary folder.
        QTest::newRow("existing archive") << QStringLiteral("@archive") << int(QValidator::Acceptable);
    }
    void validatorNeverRefuses()
    {
        QFETCH(QString, input);
        QFETCH(int, state);
        QTemporaryDir temp;
        if (input == QLatin1String("@archive")) {
            input = temp.filePath(QStringLiteral("pack.zip"));
            QFile file(input);
            // Opening for writing creates the file. It stays empty, so its existence is enough for
            // Acceptable.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        UrlValidator validator;
        // validate takes text and cursor by reference and could rewrite both, so both are compared
        // afterwards.
        const QString before = input;
        int pos = 2;
        QCOMPARE(int(validator.validate(input, pos)), state);
        QCOMPARE(input, before);
        QCOMPARE(pos, 2);
    }

    void fastIconsComeFromTheStyle()
    {
        QTemporaryDir temp;
        QDir root(temp.path());
        QVERIFY(root.mkdir(QStringLiteral("folder")));
        QFile file(root.filePath(QStringLiteral("file.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The first argument is the target, the second the link made for it.
        QVERIFY(QFile::link(root.filePath(QStringLiteral("folder")), root.filePath(QStringLiteral("folderlink"))));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("file.txt")), root.filePath(QStringLiteral("filelink"))));

        FastFileIconProvider provider;
        QStyle* style = QApplication::style();
        // Compares pictures, because two icons that look alike can still be different objects with
        // different cache keys.
        auto key = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
        QCOMPARE(key(provider.icon(QFileInfo(root.filePath(QStringLiteral("folder"))))), key(style->standardIcon(QStyle::SP_DirIcon)));
        QCOMPARE(key(provider.icon(QFileInfo(root.filePath(QStringLiteral("file.txt"))))), key(style->standardIcon(QStyle::SP_FileIcon)));
        QCOMPARE(key(provider.icon(QFileInfo(root.filePath(QStringLiteral("folderlink"))))),
                 key(style->standardIcon(QStyle::SP_DirLinkIcon)));
        QCOMPARE(key(provider.icon(QFileInfo(root.filePath(QStringLiteral("filelink"))))),
                 key(style->standardIcon(QStyle::SP_FileLinkIcon)));

        // Made once per style: a folder of thousands of files does not read the images thousands
        // of times, and a new style gets its own icons.
        const QFileInfo folder(root.filePath(QStringLiteral("folder")));
        // Here the key matters and not the picture: an equal key means the same icon was handed
        // out again.
        const qint64 first = provider.icon(folder).cacheKey();
        QCOMPARE(provider.icon(folder).cacheKey(), first);
        QApplication::setStyle(QStringLiteral("Fusion"));
        // The application deletes its former style on a change, so the old pointer serves only as
        // an address to compare.
        QVERIFY(QApplication::style() != style);
        QVERIFY(provider.icon(folder).cacheKey() != first);
        QCOMPARE(key(provider.icon(folder)), key(QApplication::style()->standardIcon(QStyle::SP_DirIcon)));
    }
};

QTEST_MAIN(WindowFiltersTest)
#include "tst_WindowFilters.moc"
