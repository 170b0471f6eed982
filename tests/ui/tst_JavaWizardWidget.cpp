/*
 * Drives the Java page of the setup wizard directly through its child widgets and compares the
 * status, memory warnings, visible controls and message boxes that result. Fake runtimes are
 * scripts written into a temporary folder; some append their arguments to a log, so the number of
 * log lines is the number of probes that ran. Probes run asynchronously, so their results are
 * awaited with a timeout, while effects expected within the call are compared at once. Folder and
 * services are built anew before each test function and data row, and torn down in reverse
 * afterwards.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "JavaInstall.h"
#include "JavaTestServices.h"
#include "JavaUiTestSupport.h"
#include "UiShots.h"
#include "java/JavaWizardWidget.h"
#include "themes/StatusColors.h"
#include "versionselect/VersionSelectWidget.h"

using Status = JavaWizardWidget::JavaStatus;

class JavaWizardWidgetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Works on the folder of m_dir, so it is created after it and released before it.
    std::unique_ptr<JavaTestServices> m_services;

    // Valid only between init() and cleanup(), while m_dir is set.
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Walks the layout's items, since a spacer is no widget and so cannot be asked for visibility.
    // spacerItem() is null for items that hold a widget or a nested layout, so the first non-null
    // one settles it; an empty layout gives false.
    static bool spacerShown(JavaWizardWidget& widget)
    {
        for (int i = 0; i < widget.verticalLayout->count(); ++i)
            if (widget.verticalLayout->itemAt(i)->spacerItem())
                return true;
        return false;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_services = std::make_unique<JavaTestServices>(m_dir->path());
    }
    void cleanup()
    {
        // Boxes still open are closed first, while the services and the folder they were shown
        // with exist.
        JavaUiTest::closeBoxes();
        m_services.reset();
        m_dir.reset();
    }

    void startsAsTheFormSays()
    {
        JavaWizardWidget widget;
        QCOMPARE(widget.objectName(), QStringLiteral("javaSettingsWidget"));
        QCOMPARE(widget.status(), Status::Unchecked);
        // isVisibleTo() asks whether the control would show if the widget did. The widget is never
        // shown here, so isVisible() would be false for every child and prove nothing.
        QVERIFY(!widget.permGenSpinBox->isVisibleTo(&widget));
        QVERIFY(!widget.labelPermGen->isVisibleTo(&widget));
        QCOMPARE(widget.labelPermGen->text(), QStringLiteral("PermGen:"));
        QVERIFY(widget.autodetectJavaCheckBox->isChecked());
        QVERIFY(widget.autodownloadCheckBox->isEnabled());
        QCOMPARE(widget.minMemSpinBox->minimum(), 8);
        QCOMPARE(widget.maxMemSpinBox->maximum(), 1048576);
        QCOMPARE(widget.permGenSpinBox->minimum(), 4);
        QCOMPARE(widget.permGenSpinBox->singleStep(), 8);
        QCOMPARE(widget.maxMemSpinBox->suffix(), QStringLiteral(" MiB"));
        QVERIFY(!spacerShown(widget));
        // Plausible memory values for the picture only; the form's own limits were compared above.
        widget.initialize(512, 4096, 128);
        widget.resize(600, 500);
        UiShots::save(&widget, QStringLiteral("JavaWizardWidget"));
    }

    // Each row gives the memory of the machine, the two spin box values, the bitness of the
    // checked Java, the auto-download box and the tooltip these must lead to. An empty tooltip
    // means no warning.
    void thresholds_data()
    {
        QTest::addColumn<qulonglong>("total");
        QTest::addColumn<int>("minMem");
        QTest::addColumn<int>("maxMem");
        QTest::addColumn<bool>("is64Bit");
        QTest::addColumn<bool>("autodownload");
        QTest::addColumn<QString>("tooltip");
        const QString exceeds = QStringLiteral("Your maximum memory allocation exceeds your system memory capacity.");
        const QString approaches = QStringLiteral("Your maximum memory allocation approaches your system memory capacity.");
        const QString smaller = QStringLiteral("Your maximum memory allocation is smaller than the minimum value");
        const QString bits32 = QStringLiteral("You are exceeding the maximum allocation supported by 32-bit installations of Java.");
        QTest::newRow("8192: equal to memory") << 8192ull << 512 << 8192 << true << false << exceeds;
        // 90% of 8192 is 7372.8, so 7400 is the first kind of value to warn, and 7372 in the next
        // row just stays below. For 16384 the mark is 14745.6, which 15000 passes.
        QTest::newRow("8192: above 90%") << 8192ull << 512 << 7400 << true << false << approaches;
        QTest::newRow("8192: at 90% is fine") << 8192ull << 512 << 7372 << true << false << QString();
        QTest::newRow("16384: 15000 approaches") << 16384ull << 512 << 15000 << true << false << approaches;
        // 2048 is far below the memory of the machine, so the only thing left to warn about is
        // that it is under the minimum of 4096.
        QTest::newRow("16384: max below min") << 16384ull << 4096 << 2048 << true << false << smaller;
        QTest::newRow("16384: 32-bit at 3000") << 16384ull << 512 << 3000 << false << false << bits32;
        QTest::newRow("16384: 32-bit at 2048") << 16384ull << 512 << 2048 << false << false << QString();
        // Same numbers as the 32-bit row that warns at 3000; with auto-download on, the bitness of
        // the Java checked before no longer counts.
        QTest::newRow("16384: 32-bit, auto-download") << 16384ull << 512 << 3000 << false << true << QString();
        QTest::newRow("16384: 64-bit at 3000") << 16384ull << 512 << 3000 << true << false << QString();
    }
    void thresholds()
    {
        QFETCH(qulonglong, total);
        QFETCH(int, minMem);
        QFETCH(int, maxMem);
        QFETCH(bool, is64Bit);
        QFETCH(bool, autodownload);
        QFETCH(QString, tooltip);
        JavaWizardWidget widget;
        widget.setTotalMemoryMiB(total);
        JavaChecker::Result result;
        result.is64Bit = is64Bit;
        result.architecture = is64Bit ? QStringLiteral("64") : QStringLiteral("32");
        result.validity = JavaChecker::Result::Validity::Valid;
        // The result is handed over directly, without a process, so that the bitness is known
        // before initialize() sets the memory values whose tooltip is compared.
        widget.checkFinished(result);
        widget.autodownloadCheckBox->setChecked(autodownload);
        widget.initialize(minMem, maxMem, 64);
        QCOMPARE(widget.labelMaxMemIcon->toolTip(), tooltip);
    }

    void typingProbesOnlyAJava()
    {
        // Both fake programs write to one log, so a probe of javac would show up in the count just
        // as one of java does.
        const QString log = path(QStringLiteral("args.log"));
        const QString java = path(QStringLiteral("jdk/bin/java"));
        QVERIFY(JavaUiTest::writeLoggingRuntime(java, log, "17.0.12", "amd64", "0.3"));
        const QString other = path(QStringLiteral("jdk/bin/javac"));
        QVERIFY(JavaUiTest::writeLoggingRuntime(other, log, "17.0.12"));
        JavaWizardWidget widget;
        widget.show();
        widget.javaPathTextBox->setFocus();
        // Types the path up to "jdk/bin/jav", which is no Java name, so nothing may start. The
        // next letter completes "java" and starts the probe at once. Key clicks are used because
        // they count as edits by the user, which setText() does not.
        QTest::keyClicks(widget.javaPathTextBox, java.chopped(1));
        QCOMPARE(widget.status(), Status::Unchecked);
        QTest::keyClicks(widget.javaPathTextBox, QStringLiteral("a"));
        QCOMPARE(widget.status(), Status::Probing);
        // Pressing the status button while it runs does nothing.
        widget.javaStatusBtn->click();
        QVERIFY(JavaUiTest::shownBoxes().isEmpty());
        // Edits during the probe: only the last one is checked afterwards.
        QTest::keyClicks(widget.javaPathTextBox, QStringLiteral("c"));
        QTest::keyClick(widget.javaPathTextBox, Qt::Key_Backspace);
        QTRY_COMPARE_WITH_TIMEOUT(JavaUiTest::logLines(log).size(), 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(widget.status(), Status::Working, 20000);
        // Leaves time for a surplus probe to write its line; without the wait the second count
        // could pass too early.
        QTest::qWait(100);
        QCOMPARE(JavaUiTest::logLines(log).size(), 2);
        // The runtime reports "amd64", which the widget turns into "64"; the box below still shows
        // the word as reported.
        QCOMPARE(widget.platform(), QStringLiteral("64"));
        widget.javaStatusBtn->click();
        const auto boxes = JavaUiTest::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.at(0)->text(),
                 QStringLiteral("Java test succeeded!<br />Platform reported: amd64<br />Java version reported: 17.0.12<br />"));
    }

    void editingToSomethingElseWhileIdle()
    {
        JavaWizardWidget widget;
        widget.checkJavaPath(path(QStringLiteral("missing/java")));
        // No waiting is needed: a path without a file is settled inside the call, with no process
        // started.
        QCOMPARE(widget.status(), Status::NoExecutable);
        // The shell exists and can be run, but its name is not that of a Java, so the old verdict
        // is dropped and no probe starts.
        widget.javaPathEdited(QStringLiteral("/bin/sh"));
        QCOMPARE(widget.status(), Status::Unchecked);
    }

    void statusBoxes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("does not start")
            << QByteArray("echo 'no memory' >&2\nexit 1") << int(Status::FailedToStart)
            << "The specified Java binary didn't start properly.<br /><font color=\"red\">no memory<br /></font>";
        QTest::newRow("unexpected output") << QByteArray("echo hello") << int(Status::InvalidOutput)
                                           << "The specified Java binary returned unexpected results:<br /><font "
                                              "color=\"red\">hello<br /></font>";
        // The empty body stands for no file at all: statusBoxes() then writes no script and the
        // path leads nowhere.
        QTest::newRow("no executable") << QByteArray() << int(Status::NoExecutable)
                                       << "The specified file either doesn't exist or is not a proper executable.";
    }
    void statusBoxes()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, text);
        const QString java = path(QStringLiteral("fake/bin/java"));
        if (!body.isEmpty())
            QVERIFY(FakeJava::writeScript(java, body));
        JavaWizardWidget widget;
        // The path is put in the box as well as checked, so that text and status agree when the
        // status button is pressed.
        widget.javaPathTextBox->setText(java);
        widget.checkJavaPath(java);
        // The data column holds the status as an int, so both sides are compared as numbers.
        QTRY_COMPARE_WITH_TIMEOUT(int(widget.status()), status, 20000);
        widget.javaStatusBtn->click();
        const auto boxes = JavaUiTest::shownBoxes();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.at(0)->windowTitle(), QStringLiteral("Java test failure"));
        QCOMPARE(boxes.at(0)->icon(), QMessageBox::Critical);
        // Java's output in the red that reads under the theme in force.
        const QString red = StatusColors::readable(StatusColors::Kind::Error, boxes.at(0)->palette()).name();
        // The rows are written with color="red", and the word is exchanged for the colour name
        // worked out above. The row without a font tag passes through unchanged.
        QCOMPARE(boxes.at(0)->text(), QString(text).replace(QStringLiteral("color=\"red\""), QStringLiteral("color=\"%1\"").arg(red)));
        if (status == int(Status::FailedToStart))
            UiShots::save(boxes.at(0), QStringLiteral("JavaWizardFailedToStart"));
    }

    void listChoiceSetsPermGen_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("permGen");
        QTest::newRow("Java 7") << "1.7.0_80" << true;
        QTest::newRow("Java 8") << "1.8.0_412" << false;
    }
    void listChoiceSetsPermGen()
    {
        QFETCH(QString, version);
        QFETCH(bool, permGen);
        const QString log = path(QStringLiteral("args.log"));
        const QString java = path(QStringLiteral("jdk/bin/java"));
        QVERIFY(JavaUiTest::writeLoggingRuntime(java, log, version.toLatin1()));
        JavaWizardWidget widget;
        widget.initialize(512, 1024, 128);
        // Shown by hand first, so that the Java 8 row proves the choice hides the box; it starts
        // hidden and would pass without any effect of the choice.
        widget.permGenSpinBox->setVisible(true);
        // Choosing an install fills in the path and starts the probe by itself; the test never
        // calls checkJavaPath().
        widget.javaVersionSelected(std::make_shared<JavaInstall>(JavaVersion(version), QStringLiteral("amd64"), java, true));
        QCOMPARE(widget.permGenSpinBox->isVisibleTo(&widget), permGen);
        QCOMPARE(widget.labelPermGen->isVisibleTo(&widget), permGen);
        QCOMPARE(widget.javaPathTextBox->text(), java);
        QTRY_COMPARE_WITH_TIMEOUT(widget.status(), Status::Working, 20000);
        const QStringList lines = JavaUiTest::logLines(log);
        QCOMPARE(lines.size(), 1);
        // The probe runs with the memory values given to initialize(): 512, 1024 and, for Java 7
        // alone, 128 for PermGen.
        QVERIFY(lines.at(0).contains(QLatin1String("-Xms512m -Xmx1024m")));
        QCOMPARE(lines.at(0).contains(QLatin1String("-XX:PermSize=128m")), permGen);
    }

    void memoryChangeProbesAgain()
    {
        const QString log = path(QStringLiteral("args.log"));
        const QString java = path(QStringLiteral("jdk/bin/java"));
        QVERIFY(JavaUiTest::writeLoggingRuntime(java, log, "17.0.1"));
        JavaWizardWidget widget;
        widget.initialize(512, 1024, 128);
        // Setting the text must not probe by itself: that would add a line to the log, with
        // -Xmx1024m.
        widget.javaPathTextBox->setText(java);
        // Quick changes make one new probe.
        widget.maxMemSpinBox->setValue(1536);
        widget.maxMemSpinBox->setValue(2048);
        QTRY_COMPARE_WITH_TIMEOUT(JavaUiTest::logLines(log).size(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(widget.status(), Status::Working, 20000);
        // Long enough for a probe of the passing value 1536 to appear, if one had been started.
        // The one line must carry the last value, 2048.
        QTest::qWait(700);
        QCOMPARE(JavaUiTest::logLines(log).size(), 1);
        QVERIFY(JavaUiTest::logLines(log).at(0).contains(QLatin1String("-Xmx2048m")));
    }

    void autoDownloadHidesTheManualChoice()
    {
        JavaWizardWidget widget;
        widget.autodownloadCheckBox->setChecked(true);
        QVERIFY(spacerShown(widget));
        // The casts give the list one element type; the members are pointers to different widget
        // classes, from which none could be deduced.
        for (QWidget* hidden : {static_cast<QWidget*>(widget.m_versionWidget), static_cast<QWidget*>(widget.javaStatusBtn),
                                static_cast<QWidget*>(widget.javaBrowseBtn), static_cast<QWidget*>(widget.javaPathTextBox),
                                static_cast<QWidget*>(widget.javaDownloadBtn)})
            QVERIFY(!hidden->isVisibleTo(&widget));
        widget.resize(600, 400);
        UiShots::save(&widget, QStringLiteral("JavaWizardWidgetAutomatic"));
        // Auto-download depends on auto-detection: switching the latter off both unticks and
        // disables the former, and the manual controls come back in place of the spacer.
        widget.autodetectJavaCheckBox->setChecked(false);
        QVERIFY(!widget.autodownloadCheckBox->isChecked());
        QVERIFY(!widget.autodownloadCheckBox->isEnabled());
        QVERIFY(!spacerShown(widget));
        QVERIFY(widget.javaPathTextBox->isVisibleTo(&widget));
        QVERIFY(widget.m_versionWidget->isVisibleTo(&widget));
        widget.autodetectJavaCheckBox->setChecked(true);
        QVERIFY(widget.autodownloadCheckBox->isEnabled());
        // Switching auto-detection on again only makes the box usable; the earlier tick is not
        // restored.
        QVERIFY(!widget.autodownloadCheckBox->isChecked());
    }
};

// Builds the application object widgets need and runs the private slots. The moc file included
// below is required because a Q_OBJECT class is defined in a source file.
QTEST_MAIN(JavaWizardWidgetTest)
#include "tst_JavaWizardWidget.moc"
