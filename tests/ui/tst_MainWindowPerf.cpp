/*
 * Builds one main window with a single instance selected, captures its debug messages and checks
 * that the construction steps are each reported once, in a fixed order and with a time in
 * milliseconds. The environment is set in main before the application object is created, so this
 * program has its own main in place of the macro.
 */
#include <QApplication>
#include <QDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "InstanceList.h"
#include "MessageCapture.h"
#include "ShellTestServices.h"
#include "TestInstanceKind.h"
#include "mainwindow/MainWindow.h"
#include "widgets/TarvelUI.h"

// The construction lap times written with TARVEL_PERF set. The switch is read once per run, so
// this program sets it in main, where it also lets the default category's debug lines through.
class MainWindowPerfTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fails the run at the start when the switch did not take effect, instead of later with a
    // puzzling empty list of lines.
    void initTestCase() { QVERIFY(Tarvel::UI::perfLogEnabled()); }

    void constructionWritesLapTimesInOrder()
    {
        QTemporaryDir dir;
        ShellTestServices services(dir.path());
        TestInstanceFactory factory;
        const QString root = dir.filePath(QStringLiteral("instances"));
        QVERIFY(writeTestInstance(root + QStringLiteral("/alpha"), "InstanceType=OneSix\nname=Alpha\n"));
        InstanceList instances(services.settings(), root, nullptr);
        // The services keep a plain pointer to this local list, which is taken back after the
        // window is gone.
        services.instances = &instances;
        instances.loadList();
        services.set(QStringLiteral("SelectedInstance"), QStringLiteral("alpha"));

        QStringList lines;
        {
            // Declared before the window, so it catches the messages of the constructor and is
            // still there when the window is destroyed.
            MessageCapture capture;
            MainWindow window;
            for (const MessageCapture::Message& message : capture.messages()) {
                // Other debug messages are let through as well, so type and prefix pick out the
                // marks.
                if (message.type == QtDebugMsg && message.text.startsWith(QStringLiteral("[perf] MainWindow ")))
                    lines.append(message.text);
            }
        }
        services.instances = nullptr;

        const QStringList marks = {QStringLiteral("MainWindow setupUi:"), QStringLiteral("MainWindow home page:"),
                                   QStringLiteral("MainWindow connects/accounts/menus:"),
                                   QStringLiteral("MainWindow P18 selection restore:"), QStringLiteral("MainWindow retranslateUi:")};
        // Compared first so that the loop can index both lists alike; an added, missing or
        // repeated mark fails here.
        QCOMPARE(lines.size(), marks.size());
        for (int i = 0; i < marks.size(); ++i) {
            // The mark is escaped since it is plain text, and the anchors allow nothing around it:
            // "[perf] MainWindow setupUi: 12 ms" matches, a time with a decimal point does not.
            const QRegularExpression line(QStringLiteral("^\\[perf\\] ") + QRegularExpression::escape(marks[i]) +
                                          QStringLiteral(" \\d+ ms$"));
            QVERIFY2(line.match(lines[i]).hasMatch(), qPrintable(lines[i]));
        }
    }
};

int main(int argc, char** argv)
{
    qputenv("TARVEL_PERF", "1");
    // The suite turns debug lines off; these marks are debug lines of the default category.
    qputenv("QT_LOGGING_RULES", "*.debug=false;default.debug=true");
    QApplication app(argc, argv);
    MainWindowPerfTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_MainWindowPerf.moc"
