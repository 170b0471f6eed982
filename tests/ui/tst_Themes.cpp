#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>

#include "MessageCapture.h"
#include "ScopedCurrentFolder.h"
#include "TestLogging.h"
#include "ThemeTestServices.h"
#include "themes/BrightTheme.h"
#include "themes/CustomTheme.h"
#include "themes/DarkTheme.h"
#include "themes/HintOverrideProxyStyle.h"
#include "themes/Rainbow.h"
#include "themes/SystemTheme.h"
#include "themes/TarvelTheme.h"

namespace {

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QColor disabled(const QPalette& palette, QPalette::ColorRole role)
{
    return palette.color(QPalette::Disabled, role);
}

}  // namespace

class ThemesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The messages checked here are debug lines, which the test environment hides.
        TestLogging::enableDebugOutput();
    }

    void reapplyingOnFusionKeepsTheStyle()
    {
        ThemeTestServices services;
        DarkTheme dark;
        dark.apply(false);
        QStyle* style = ITheme::installedStyle();
        QCOMPARE(style->objectName(), QStringLiteral("tarvel-hint-proxy:Fusion"));
        QVERIFY(qobject_cast<HintOverrideProxyStyle*>(style));
        dark.apply(false);
        QCOMPARE(ITheme::installedStyle(), style);

        BrightTheme bright;
        bright.apply(false);
        QCOMPARE(ITheme::installedStyle(), style);
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(qApp->styleSheet(), ITheme::squareCornerStyleSheet());
    }

    void proxyHints()
    {
        HintOverrideProxyStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        QCOMPARE(style.styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick), 0);
        QCOMPARE(style.styleHint(QStyle::SH_Slider_AbsoluteSetButtons), 5);
        QCOMPARE(style.styleHint(QStyle::SH_Slider_PageSetButtons), 2);
    }

    void accentFollowsTheSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QColor>("accent");
        QTest::newRow("default") << QStringLiteral("#7c3aed") << QColor(124, 58, 237);
        QTest::newRow("red") << QStringLiteral("#ff0000") << QColor(255, 0, 0);
        QTest::newRow("keyword") << QStringLiteral("teal") << QColor(0, 128, 128);
        QTest::newRow("not a colour") << QStringLiteral("accent!") << QColor(124, 58, 237);
    }
    void accentFollowsTheSetting()
    {
        QFETCH(QString, setting);
        QFETCH(QColor, accent);
        ThemeTestServices services;
        services.set(QStringLiteral("AccentColor"), setting);
        TarvelTheme theme;
        const QPalette palette = theme.colorScheme();
        QCOMPARE(palette.color(QPalette::Highlight), accent);
        QCOMPARE(palette.color(QPalette::Link), accent.lighter(135));
        QCOMPARE(palette.color(QPalette::LinkVisited), accent.lighter(115));
        const QString sheet = theme.appStyleSheet();
        const QString translucent = QStringLiteral("rgba(%1, %2, %3, 56)").arg(accent.red()).arg(accent.green()).arg(accent.blue());
        QVERIFY(sheet.contains(
            QStringLiteral("QListView::item:selected, QTreeView::item:selected, QTableView::item:selected { background: ") + translucent));
        QVERIFY(sheet.contains(QStringLiteral("QPushButton:default { background: %1; border: 1px solid %1;").arg(accent.name())));
        QVERIFY(sheet.contains(QStringLiteral("QPushButton:default:hover { background: %1;").arg(accent.lighter(135).name())));
        QVERIFY(!sheet.contains(QStringLiteral("%1")));
        QVERIFY(!sheet.contains(QStringLiteral("%3")));
    }

    void tarvelSheetHasNoSquareCorners()
    {
        ThemeTestServices services;
        TarvelTheme theme;
        theme.apply(false);
        QVERIFY(!qApp->styleSheet().contains(ITheme::squareCornerStyleSheet()));
        QVERIFY(qApp->styleSheet().contains(QStringLiteral("image: url(:/tarvel/check.svg)")));
        DarkTheme dark;
        dark.apply(false);
        QVERIFY(qApp->styleSheet().startsWith(ITheme::squareCornerStyleSheet()));
        QCOMPARE(ITheme::squareCornerStyleSheet().size(), 354);
    }

    void darkDisabledColours()
    {
        DarkTheme dark;
        const QPalette palette = dark.colorScheme();
        QCOMPARE(disabled(palette, QPalette::Window), QColor(0x31, 0x31, 0x31));
        QCOMPARE(disabled(palette, QPalette::Text), Rainbow::mix(Qt::white, QColor(0x31, 0x31, 0x31), 0.5));
        QCOMPARE(palette.color(QPalette::Active, QPalette::Text), QColor(Qt::white));
    }

    void defaultLogColours()
    {
        const LogColors bright = ITheme::defaultLogColors(BrightTheme().colorScheme());
        QCOMPARE(bright.foreground.value(MessageLevel::Error), QColor(255, 0, 0));
        QCOMPARE(bright.foreground.value(MessageLevel::Warning), QColor(255, 165, 0));
        QCOMPARE(bright.foreground.value(MessageLevel::Launcher), QColor(128, 0, 128));
        QCOMPARE(bright.background.value(MessageLevel::Fatal), QColor(Qt::black));
        QVERIFY(!bright.foreground.contains(MessageLevel::Message));
        QVERIFY(!bright.foreground.contains(MessageLevel::Info));

        ThemeTestServices services;
        const LogColors tarvel = ITheme::defaultLogColors(TarvelTheme().colorScheme());
        QVERIFY(tarvel.foreground.value(MessageLevel::Debug) != QColor(0, 128, 0));
        QVERIFY(Rainbow::luma(tarvel.foreground.value(MessageLevel::Debug)) > Rainbow::luma(QColor(0, 128, 0)));
    }

    void fusionSystemTheme()
    {
        const QPalette startup = QApplication::palette();
        SystemTheme theme(QStringLiteral("Fusion"), startup, false);
        QCOMPARE(theme.id(), QStringLiteral("Fusion"));
        QCOMPARE(theme.name(), QStringLiteral("Fusion"));
        QCOMPARE(theme.tooltip(), QStringLiteral("The default Qt widget style"));
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        QCOMPARE(theme.colorScheme(), fusion->standardPalette());

        SystemTheme windows(QStringLiteral("Windows"), startup, false);
        QCOMPARE(windows.name(), QStringLiteral("Windows 9x"));
        SystemTheme unknown(QStringLiteral("NoSuchStyle"), startup, false);
        QCOMPARE(unknown.colorScheme(), startup);
        QCOMPARE(unknown.tooltip(), QString());
    }

    void defaultSystemThemeKeepsThePlatformLookAtStartUp()
    {
        QPalette startup = QApplication::palette();
        startup.setColor(QPalette::Window, QColor(1, 2, 3));
        SystemTheme system(QStringLiteral("fusion"), startup, true);
        QCOMPARE(system.id(), QStringLiteral("system"));
        QCOMPARE(system.name(), QStringLiteral("System"));

        BrightTheme().apply(false);
        system.apply(true);
        QCOMPARE(qApp->styleSheet(), ITheme::squareCornerStyleSheet());
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(qobject_cast<HintOverrideProxyStyle*>(ITheme::installedStyle()));

        system.apply(false);
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(1, 2, 3));
        QCOMPARE(QDir::searchPaths(QStringLiteral("theme")), QStringList());
    }

    void manifestThemeWithOnlyNameAndWidgets()
    {
        QTemporaryDir temp;
        ScopedCurrentFolder here(temp.path());
        writeFile(QStringLiteral("themes/plain/theme.json"), R"({"name": "Plain", "widgets": "Fusion"})");
        writeFile(QStringLiteral("themes/plain/themeStyle.css"), "QWidget { color: red; }");
        DarkTheme dark;
        CustomTheme theme(&dark, QFileInfo(QStringLiteral("themes/plain/theme.json")), true);
        QCOMPARE(theme.id(), QStringLiteral("plain"));
        QCOMPARE(theme.name(), QStringLiteral("Plain"));
        QCOMPARE(theme.qtTheme(), QStringLiteral("Fusion"));
        QCOMPARE(theme.appStyleSheet(), QStringLiteral("QWidget { color: red; }"));
        const QPalette expected = ITheme::fadeInactive(dark.colorScheme(), 0.5, QColor());
        QCOMPARE(theme.colorScheme(), expected);
        QCOMPARE(theme.logColorScheme().foreground, ITheme::defaultLogColors(expected).foreground);
        QCOMPARE(theme.searchPaths(), QStringList{QStringLiteral("themes/plain/resources")});
    }

    void brokenManifests_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("warning");
        QTest::newRow("invalid json") << QByteArray("{not json") << QString() << QStringLiteral("Couldn't load theme json:");
        QTest::newRow("no widgets") << QByteArray(R"({"name": "Half"})") << QStringLiteral("Half")
                                    << QStringLiteral("Couldn't load theme json:");
        QTest::newRow("colors not an object") << QByteArray(R"({"name": "N", "widgets": "Fusion", "colors": 4})") << QStringLiteral("N")
                                              << QStringLiteral("Couldn't load theme json:");
    }
    void brokenManifests()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, name);
        QFETCH(QString, warning);
        QTemporaryDir temp;
        ScopedCurrentFolder here(temp.path());
        writeFile(QStringLiteral("themes/broken/theme.json"), json);
        writeFile(QStringLiteral("themes/broken/themeStyle.css"), "QWidget {}");
        DarkTheme dark;
        MessageCapture log;
        CustomTheme theme(&dark, QFileInfo(QStringLiteral("themes/broken/theme.json")), true);
        QCOMPARE(theme.id(), QStringLiteral("broken"));
        QCOMPARE(theme.name(), name);
        QCOMPARE(log.countContaining(QtWarningMsg, warning), 1);
        QCOMPARE(theme.colorScheme(), dark.colorScheme());
        QCOMPARE(theme.appStyleSheet(), QString());
        QCOMPARE(theme.logColorScheme().foreground, ITheme::defaultLogColors(dark.colorScheme()).foreground);
    }

    void coloursAndLogColours()
    {
        QTemporaryDir temp;
        ScopedCurrentFolder here(temp.path());
        writeFile(QStringLiteral("themes/c/theme.json"),
                  QJsonDocument(QJsonObject{{"name", "C"},
                                            {"widgets", "Fusion"},
                                            {"colors", QJsonObject{{"Base", "#12345"}, {"Window", "#102030"}, {"fadeAmount", "0.3"}}},
                                            {"logColors", QJsonObject{{"Error", "#ff00ff"}}}})
                      .toJson());
        DarkTheme dark;
        MessageCapture log;
        CustomTheme theme(&dark, QFileInfo(QStringLiteral("themes/c/theme.json")), true);
        QCOMPARE(log.countContaining(QtWarningMsg, QStringLiteral("\"#12345\" for \"Base\" was not recognized.")), 1);
        QCOMPARE(theme.colorScheme().color(QPalette::Active, QPalette::Base), dark.colorScheme().color(QPalette::Base));
        QCOMPARE(theme.colorScheme().color(QPalette::Active, QPalette::Window), QColor(0x10, 0x20, 0x30));
        QCOMPARE(theme.fadeAmount(), 0.5);
        QCOMPARE(theme.logColorScheme().foreground, (QMap<MessageLevel, QColor>{{MessageLevel::Error, QColor(255, 0, 255)}}));
        QVERIFY(theme.logColorScheme().background.isEmpty());
    }

    void styleSheetPathLeavingTheFolderIsMissing()
    {
        QTemporaryDir temp;
        ScopedCurrentFolder here(temp.path());
        writeFile(QStringLiteral("secret.css"), "QWidget { color: secret; }");
        writeFile(QStringLiteral("themes/escape/theme.json"), R"({"name": "E", "widgets": "Fusion", "qssFilePath": "../../secret.css"})");
        DarkTheme dark;
        MessageCapture log;
        CustomTheme theme(&dark, QFileInfo(QStringLiteral("themes/escape/theme.json")), true);
        QCOMPARE(theme.appStyleSheet(), QString());
        QCOMPARE(log.countContaining(QtDebugMsg, QStringLiteral("No theme qss present.")), 1);
    }

    void looseStyleSheets()
    {
        QTemporaryDir temp;
        ScopedCurrentFolder here(temp.path());
        writeFile(QStringLiteral("themes/sheets/a.qss"), "QLabel { color: blue; }");
        DarkTheme dark;
        CustomTheme theme(&dark, QFileInfo(QStringLiteral("themes/sheets/a.qss")), false);
        QCOMPARE(theme.id(), QStringLiteral("a.qss"));
        QCOMPARE(theme.name(), QStringLiteral("a"));
        QCOMPARE(theme.qtTheme(), QString());
        QCOMPARE(theme.appStyleSheet(), QStringLiteral("QLabel { color: blue; }"));
        QCOMPARE(theme.colorScheme(), dark.colorScheme());
        QVERIFY(theme.logColorScheme().foreground.isEmpty());
    }
};

QTEST_MAIN(ThemesTest)
#include "tst_Themes.moc"
