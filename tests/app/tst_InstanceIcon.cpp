#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "Application.h"
#include "BuiltinIconTheme.h"
#include "EntryPoint.h"
#include "TestImage.h"
#include "TestUtil.h"
#include "icons/IconList.h"

namespace {

const QStringList builtinFolders{QStringLiteral(":/icons/quorvik/32x32/instances/"), QStringLiteral(":/icons/quorvik/50x50/instances/"),
                                 QStringLiteral(":/icons/quorvik/128x128/instances/"),
                                 QStringLiteral(":/icons/quorvik/scalable/instances/")};

QImage decodePng(const QByteArray& png)
{
    QImage image;
    image.loadFromData(png, "PNG");
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage builtinGrass()
{
    return QImage(QStringLiteral(":/icons/quorvik/128x128/instances/grass.png")).convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

// What a launch writes as the game folder's "icon.png": the instance's icon key resolved by the
// icon store and drawn at the size the game wants.
class InstanceIconTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        EntryPoint::registerRemainingResources();
        m_theme = std::make_unique<BuiltinIconTheme>();
    }
    void cleanupTestCase() { m_theme.reset(); }

    void rendersTheIconOfTheKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("userFile");  // relative to the user icons folder, a PNG of userColour
        QTest::addColumn<QSize>("userSize");
        QTest::addColumn<bool>("expectUserColour");

        QTest::newRow("default is grass") << "default"
                                          << "" << QSize() << false;
        QTest::newRow("grass itself") << "grass"
                                      << "" << QSize() << false;
        QTest::newRow("unknown key is grass") << "no_such_icon"
                                              << "" << QSize() << false;
        QTest::newRow("user file, scaled up") << "mine"
                                              << "mine.png" << QSize(32, 32) << true;
        QTest::newRow("user file in a subfolder") << "cow"
                                                  << "animals/farm/cow.png" << QSize(256, 256) << true;
        QTest::newRow("key with dots") << "my.icon"
                                       << "my.icon.png" << QSize(128, 128) << true;
        QTest::newRow("user file overrides the default") << "default"
                                                         << "grass.png" << QSize(64, 64) << true;
        QTest::newRow("keys are case-sensitive") << "Mine"
                                                 << "mine.png" << QSize(32, 32) << false;
        QTest::newRow("other key's file is ignored") << "default"
                                                     << "mine.png" << QSize(32, 32) << false;
    }

    void rendersTheIconOfTheKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, userFile);
        QFETCH(QSize, userSize);
        QFETCH(bool, expectUserColour);
        QTemporaryDir icons;
        QVERIFY(icons.isValid());
        if (!userFile.isEmpty()) {
            QVERIFY(QDir(icons.path()).mkpath(QFileInfo(userFile).path()));
            TestUtil::writeFile(icons.filePath(userFile), TestImage::png(userSize.width(), userSize.height(), Qt::red));
        }

        IconList list(builtinFolders, icons.path());
        const QImage image = decodePng(Application::iconToPng(list.getIcon(key), 128));
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(128, 128));
        if (expectUserColour) {
            QCOMPARE(image.pixel(0, 0), QColor(Qt::red).rgba());
            QCOMPARE(image.pixel(64, 64), QColor(Qt::red).rgba());
            QCOMPARE(image.pixel(127, 127), QColor(Qt::red).rgba());
        } else {
            QCOMPARE(image, builtinGrass());
        }
    }

    void unreadableUserFileFallsBackToGrass()
    {
        QTemporaryDir icons;
        QVERIFY(icons.isValid());
        TestUtil::writeFile(icons.filePath("broken.png"), "not an image");
        IconList list(builtinFolders, icons.path());
        QCOMPARE(decodePng(Application::iconToPng(list.getIcon("broken"), 128)), builtinGrass());
    }

    // The folder setting changes while the program runs; the next launch sees the new folder.
    void followsTheUserFolder()
    {
        QTemporaryDir first, second;
        QVERIFY(first.isValid() && second.isValid());
        TestUtil::writeFile(second.filePath("mine.png"), TestImage::png(16, 16, Qt::blue));
        IconList list(builtinFolders, first.path());
        QCOMPARE(decodePng(Application::iconToPng(list.getIcon("mine"), 128)), builtinGrass());
        list.directoryChanged(second.path());
        QCOMPARE(decodePng(Application::iconToPng(list.getIcon("mine"), 128)).pixel(64, 64), QColor(Qt::blue).rgba());
    }

    // A picture that is not square keeps its proportions, centred on a clear square.
    void wideIconIsCentred()
    {
        QTemporaryDir icons;
        QVERIFY(icons.isValid());
        TestUtil::writeFile(icons.filePath("wide.png"), TestImage::png(64, 32, Qt::green));
        IconList list(builtinFolders, icons.path());
        const QImage image = decodePng(Application::iconToPng(list.getIcon("wide"), 128));
        QCOMPARE(image.size(), QSize(128, 128));
        QCOMPARE(qAlpha(image.pixel(64, 10)), 0);
        QCOMPARE(image.pixel(64, 64), QColor(Qt::green).rgba());
        QCOMPARE(qAlpha(image.pixel(64, 117)), 0);
    }

    // Without any built-in icon there is nothing to draw; the launch then writes no file.
    void noIconAtAllGivesNothing()
    {
        QTemporaryDir icons;
        QVERIFY(icons.isValid());
        IconList list({}, icons.path());
        QVERIFY(list.getIcon("default").isNull());
        QVERIFY(Application::iconToPng(list.getIcon("default"), 128).isEmpty());
    }

private:
    std::unique_ptr<BuiltinIconTheme> m_theme;
};

QTEST_MAIN(InstanceIconTest)
#include "tst_InstanceIcon.moc"
