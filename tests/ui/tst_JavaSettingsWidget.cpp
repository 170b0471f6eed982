/*
 * Tests the Java settings widget in its global form and in its form for one instance. The widget
 * takes its values from the settings when it is constructed and writes them back in
 * saveSettings(), so tests store their starting values first and build the widget afterwards.
 * Between the two, tests change controls and check what follows from it: notices, hidden groups,
 * disabled presets and restored choices. init() gives each test row fresh settings in a temporary
 * folder.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include "GameInstanceFolder.h"
#include "JavaTestServices.h"
#include "JavaUiTestSupport.h"
#include "ThemeContrast.h"
#include "UiShots.h"
#include "java/JavaSettingsWidget.h"
#include "themes/StatusColors.h"

class JavaSettingsWidgetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<JavaTestServices> m_services;

    QString path(const QString& name) const { return m_dir->filePath(name); }
    QVariant global(const char* key) const { return m_services->settings()->get(QString::fromLatin1(key)); }
    void setGlobal(const char* key, const QVariant& value) { m_services->set(QString::fromLatin1(key), value); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_services = std::make_unique<JavaTestServices>(m_dir->path());
    }
    // Boxes go first, then the services, and last the folder that the services were created on.
    void cleanup()
    {
        JavaUiTest::closeBoxes();
        m_services.reset();
        m_dir.reset();
    }

    // A stored minimum above the maximum is swapped on load: 4096 and 1024 appear as 1024 and
    // 4096, and saving writes them back in that order. The line break between the two JVM
    // arguments is saved as a space.
    void swappedMemoryLoadsAndSavesInOrder()
    {
        setGlobal("MinMemAlloc", 4096);
        setGlobal("MaxMemAlloc", 1024);
        JavaSettingsWidget widget;
        QCOMPARE(widget.minMemSpinBox->value(), 1024);
        QCOMPARE(widget.maxMemSpinBox->value(), 4096);
        widget.jvmArgsTextBox->setPlainText(QStringLiteral("-Dfoo=1\n-Dbar=2"));
        widget.resize(600, 800);
        UiShots::save(&widget, QStringLiteral("JavaSettingsWidget"));
        widget.saveSettings();
        QCOMPARE(global("MinMemAlloc").toInt(), 1024);
        QCOMPARE(global("MaxMemAlloc").toInt(), 4096);
        QCOMPARE(global("JvmArgs").toString(), QStringLiteral("-Dfoo=1 -Dbar=2"));
    }

    void memoryNotice_data()
    {
        QTest::addColumn<int>("minMem");
        QTest::addColumn<int>("maxMem");
        QTest::addColumn<QString>("notice");
        // The maximum equals the 8192 MiB that the test reports as total, so reaching the capacity
        // already counts as exceeding it.
        QTest::newRow("at the memory")
            << 512 << 8192 << "<span style='color:red'>Your maximum memory allocation exceeds your system memory capacity.</span>";
        QTest::newRow("close to it") << 512 << 7400
                                     << "<span style='color:#f5c211'>Your maximum memory allocation is close to your system memory "
                                        "capacity.</span>";
        // Together with the 7400 row this pins where the warning starts. Nine tenths of 8192 is
        // 7372.8, so 7372 lies just under that mark and 7400 above it.
        QTest::newRow("below it") << 512 << 7372 << "";
        // 2048 is far from the capacity, so this notice can only come from comparing the maximum
        // with the minimum.
        QTest::newRow("below the minimum") << 4096 << 2048
                                           << "<span style='color:#f5c211'>Your maximum memory allocation is below the minimum memory "
                                              "allocation.</span>";
    }
    void memoryNotice()
    {
        QFETCH(int, minMem);
        QFETCH(int, maxMem);
        QFETCH(QString, notice);
        JavaSettingsWidget widget;
        // Fixes the total memory, so that the result does not depend on the machine running the
        // test.
        widget.setTotalMemoryMiB(8192);
        widget.minMemSpinBox->setValue(minMem);
        widget.maxMemSpinBox->setValue(maxMem);
        widget.updateThresholds();
        // The widget is never shown here, so isVisible() would be false in any case. isVisibleTo()
        // tells whether the label would appear along with its parent.
        QCOMPARE(widget.labelMaxMemNotice->isVisibleTo(&widget), !notice.isEmpty());
        // The colours are the theme's readable ones, measured on pixels below.
        if (!notice.isEmpty())
            QCOMPARE(widget.labelMaxMemNotice->text(), StatusColors::themed(notice, widget.labelMaxMemNotice->palette()));
    }

    // The memory notices' colours read under every built-in theme, measured on what is drawn.
    void memoryNoticeReadsUnderEveryTheme_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<int>("maxMem");
        // Two rows per theme, one for each notice colour: 8192 gives the red notice and 7400 the
        // yellow one.
        for (const QString& theme : ThemeContrast::builtInThemes()) {
            QTest::addRow("%s, over the memory", qPrintable(theme)) << theme << 8192;
            QTest::addRow("%s, close to it", qPrintable(theme)) << theme << 7400;
        }
    }
    void memoryNoticeReadsUnderEveryTheme()
    {
        QFETCH(QString, theme);
        QFETCH(int, maxMem);
        // Declared before the widget, so the widget is built under the theme and destroyed before
        // the scope ends.
        ThemeContrast::ThemeScope scope(theme);
        JavaSettingsWidget widget;
        widget.setTotalMemoryMiB(8192);
        // In automatic mode the label holds a different text that ignores the spin boxes, so
        // manual mode is forced.
        widget.automaticMemoryCheckBox->setChecked(false);
        widget.minMemSpinBox->setValue(512);
        widget.maxMemSpinBox->setValue(maxMem);
        widget.updateThresholds();
        widget.show();
        // The contrast is measured on what is drawn, so the window has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QVERIFY(widget.labelMaxMemNotice->isVisible());
        const double contrast = ThemeContrast::labelText(widget.labelMaxMemNotice);
        // 4.5:1 is the minimum that WCAG level AA asks for text of normal size. On failure the
        // measured ratio is printed, in a form such as "3.9:1".
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1:1").arg(contrast, 0, 'f', 1)));
    }

    // Under the themes with square corners the Memory group's title sits above its first row and
    // Detect and Browse keep their frames, as drawn.
    void widgetIsWholeUnderSquareCorners_data()
    {
        ThemeContrast::addSquareCornerThemeRows();
    }
    void widgetIsWholeUnderSquareCorners()
    {
        QFETCH(QString, theme);
        ThemeContrast::ThemeScope scope(theme);
        JavaSettingsWidget widget;
        widget.resize(800, 900);
        widget.show();
        // Returns a description of what is broken, and an empty string when nothing is; the text
        // becomes the failure message.
        const QString broken = ThemeContrast::brokenAsShown(&widget, QStringLiteral("JavaSettingsWidget-") + theme);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    }

    // In automatic mode the label explains the automatic choice, and changes to the hidden maximum
    // must not overwrite it.
    void automaticMemoryKeepsItsNotice()
    {
        JavaSettingsWidget widget;
        widget.setTotalMemoryMiB(8192);
        widget.automaticMemoryCheckBox->setChecked(true);
        const QString text = widget.labelMaxMemNotice->text();
        QVERIFY(text.startsWith(QStringLiteral("Automatic: ")));
        // Above the 8192 MiB total, a value that would bring up the red notice in manual mode.
        widget.maxMemSpinBox->setValue(9000);
        QCOMPARE(widget.labelMaxMemNotice->text(), text);
        QVERIFY(!widget.maxMemSpinBox->isVisibleTo(&widget));
        // Automatic memory takes over the maximum only; the PermGen box stays available.
        QVERIFY(widget.permGenSpinBox->isVisibleTo(&widget));
        QVERIFY(!widget.useMaxMemSuggestionBtn->isVisibleTo(&widget));
    }

    // Ticking "manage Java" changes other boxes, and unticking it has to bring back the choices
    // that were loaded from the settings, not those made on screen in between.
    void manageJavaRestoresTheLoadedChoices()
    {
        setGlobal("AutomaticJavaSwitch", true);
        setGlobal("AutomaticJavaDownload", false);
        setGlobal("IgnoreJavaWizard", false);
        setGlobal("IgnoreJavaCompatibility", false);
        JavaSettingsWidget widget;
        QVERIFY(widget.javaDownloadBtn->isHidden());
        // Ticked by hand although the stored value is false. After the round trip the box has to
        // be clear again, which tells the loaded state from the last one on screen.
        widget.skipWizardCheckBox->setChecked(true);
        widget.manageJavaCheckBox->setChecked(true);
        QVERIFY(!widget.javaInstallationGroupBox->isVisibleTo(&widget));
        QVERIFY(widget.manageJavaNoticeLabel->isVisibleTo(&widget));
        // Stored as false, but managing Java switches the download on.
        QVERIFY(widget.autodownloadJavaCheckBox->isChecked());
        widget.manageJavaCheckBox->setChecked(false);
        QVERIFY(widget.autodetectJavaCheckBox->isChecked());
        QVERIFY(!widget.autodownloadJavaCheckBox->isChecked());
        QVERIFY(!widget.skipWizardCheckBox->isChecked());
        QVERIFY(!widget.skipCompatibilityCheckBox->isChecked());
        widget.manageJavaCheckBox->setChecked(true);
        widget.saveSettings();
        QCOMPARE(global("ManageJavaAutomatically").toBool(), true);
        // Saving with managed Java also records that the question about automatic downloads has
        // been answered.
        QCOMPARE(global("UserAskedAboutAutomaticJavaDownload").toBool(), true);
    }

    void presetsFollowTheJavaVersion_data()
    {
        QTest::addColumn<QString>("javaVersion");
        QTest::addColumn<bool>("latencyEnabled");
        // Java 8 reports itself as 1.8, so the version has to be read in the old scheme as well as
        // in the new one used by 21.0.2.
        QTest::newRow("Java 8") << "1.8.0_392" << false;
        // With no known version the preset stays available, because nothing says that it would not
        // work.
        QTest::newRow("unknown") << "" << true;
        QTest::newRow("Java 21") << "21.0.2" << true;
    }
    void presetsFollowTheJavaVersion()
    {
        QFETCH(QString, javaVersion);
        QFETCH(bool, latencyEnabled);
        // Makes sure that the setting exists, with an empty default, before a value is stored in
        // it.
        m_services->settings()->getOrRegisterSetting(QStringLiteral("JavaVersion"), QString());
        setGlobal("JavaVersion", javaVersion);
        setGlobal("JvmArgsGcPreset", QStringLiteral("latency"));
        JavaSettingsWidget widget;
        const int latency = widget.jvmPresetComboBox->findData(QStringLiteral("latency"));
        QVERIFY(latency >= 0);
        // A stored preset stays selected even when the Java version rules it out. The entry is
        // only disabled and the preview label gives the reason.
        QCOMPARE(widget.jvmPresetComboBox->currentIndex(), latency);
        QCOMPARE(widget.jvmPresetComboBox->itemText(latency), QStringLiteral("Latency (ZGC, Java 17+)"));
        // QComboBox uses a QStandardItemModel by default, which allows single entries to be
        // disabled.
        auto* model = qobject_cast<QStandardItemModel*>(widget.jvmPresetComboBox->model());
        QCOMPARE(model->item(latency)->isEnabled(), latencyEnabled);
        if (!latencyEnabled)
            QVERIFY(widget.jvmPresetPreviewLabel->text().startsWith(QStringLiteral("Requires Java 17 or newer")));
        widget.jvmPresetComboBox->setCurrentIndex(widget.jvmPresetComboBox->findData(QStringLiteral("none")));
        QCOMPARE(widget.jvmPresetPreviewLabel->text(), QStringLiteral("No extra garbage-collector flags are added."));
    }

    // The second click comes while the first test is still running and must not start another, so
    // a single result box appears in the end.
    void testButtonRunsOneTest()
    {
        const QString log = path(QStringLiteral("args.log"));
        const QString java = path(QStringLiteral("jdk/bin/java"));
        QVERIFY(JavaUiTest::writeLoggingRuntime(java, log, "17.0.1", "amd64", "0.2"));
        JavaSettingsWidget widget;
        widget.javaPathTextBox->setText(java);
        widget.jvmArgsTextBox->setPlainText(QString());
        widget.javaTestBtn->click();
        widget.javaTestBtn->click();
        QVERIFY(widget.testRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!widget.testRunning(), 20000);
        QCOMPARE(JavaUiTest::logLines(log).size(), 2);
        QCOMPARE(JavaUiTest::shownBoxes().size(), 1);
        QCOMPARE(JavaUiTest::shownBoxes().at(0)->windowTitle(), QStringLiteral("Java test success"));
    }

    // For an instance, the check box of a group decides whether its own values or the global ones
    // apply. This follows the memory group from switched on, through saving it switched off, to
    // switched on again.
    void instanceGroupsFollowTheirGates()
    {
        GameInstanceFolder folder(path(QStringLiteral("instances/one")));
        auto instance = folder.open(m_services->settings());
        auto s = instance->settings();
        s->set(QStringLiteral("OverrideMemory"), true);
        s->set(QStringLiteral("MaxMemAlloc"), 3072);
        s->set(QStringLiteral("AutomaticJava"), true);
        {
            // The inner block destroys the widget before the stored values are checked, so the
            // later changes to the settings meet no open widget.
            JavaSettingsWidget widget(instance.get());
            QVERIFY(widget.memoryGroupBox->isCheckable());
            QVERIFY(widget.memoryGroupBox->isChecked());
            // Only the memory override was stored, so the Java installation group starts
            // unchecked.
            QVERIFY(!widget.javaInstallationGroupBox->isChecked());
            QVERIFY(!widget.manageJavaCheckBox->isVisibleTo(&widget));
            QVERIFY(!widget.autodetectJavaCheckBox->isVisibleTo(&widget));
            QCOMPARE(widget.maxMemSpinBox->value(), 3072);
            QVERIFY(!widget.jvmPresetComboBox->isEnabled());
            // Editing the path away from the stored one clears the automatic choice at once.
            widget.javaPathTextBox->setText(QStringLiteral("/opt/java/bin/java"));
            QCOMPARE(s->get(QStringLiteral("AutomaticJava")).toBool(), false);
            // Switching the group off and saving drops the instance's own 3072 along with the
            // override.
            widget.memoryGroupBox->setChecked(false);
            widget.saveSettings();
        }
        QCOMPARE(s->get(QStringLiteral("OverrideMemory")).toBool(), false);
        QCOMPARE(s->get(QStringLiteral("OverrideJavaLocation")).toBool(), false);
        // The instance follows the global value again.
        setGlobal("MaxMemAlloc", 5120);
        QCOMPARE(s->get(QStringLiteral("MaxMemAlloc")).toInt(), 5120);
        s->set(QStringLiteral("OverrideMemory"), true);
        // Still the global 5120 after the override is back on: 3072 was really removed and not
        // just hidden while the group was off.
        QCOMPARE(s->get(QStringLiteral("MaxMemAlloc")).toInt(), 5120);
    }
};

QTEST_MAIN(JavaSettingsWidgetTest)
#include "tst_JavaSettingsWidget.moc"
