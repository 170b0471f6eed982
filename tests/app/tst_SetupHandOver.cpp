#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "Application.h"
#include "ApplicationMessage.h"
#include "BaseInstance.h"
#include "DataFolder.h"
#include "InstanceList.h"
#include "LauncherSandbox.h"
#include "ProgramRun.h"
#include "TestInstanceKind.h"
#include "TestUtil.h"
#include "setupwizard/SetupWizard.h"

// What a later copy hands over while this one still waits in its setup wizard: the real
// application object on a data folder that needs the wizard, the later copy's message sent over
// the real single-instance channel by a helper process.

namespace {

QStringList s_launched;

class RecordingApplication : public Application {
public:
    RecordingApplication(int& argc, char** argv) : Application(argc, argv) {}
    bool launch(std::shared_ptr<BaseInstance> instance, LaunchMode, MinecraftTargetPtr, MinecraftAccountPtr, const QString&) override
    {
        s_launched << (instance ? instance->id() : QString());
        return true;
    }
};

SetupWizard* shownWizard()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* wizard = qobject_cast<SetupWizard*>(widget); wizard && wizard->isVisible())
            return wizard;
    }
    return nullptr;
}

}  // namespace

class SetupHandOverTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A shortcut's launch reaches a copy whose wizard is open: it starts once the wizard is done.
    void launchHandedOverDuringSetupStartsAfterIt()
    {
        auto* app = static_cast<Application*>(QCoreApplication::instance());
        QTRY_VERIFY_WITH_TIMEOUT(shownWizard(), 10000);
        QCOMPARE(app->status(), Application::StartingUp);

        const ApplicationMessage message{QStringLiteral("launch"), {{QStringLiteral("id"), QStringLiteral("wired")}}};
        QProcess shortcut;
        shortcut.start(QStringLiteral(LOCALPEER_HELPER),
                       {QStringLiteral("send"), DataFolder::applicationId(QDir::currentPath()), QString::fromUtf8(message.serialize())});
        QTRY_COMPARE_WITH_TIMEOUT(shortcut.state(), QProcess::NotRunning, 10000);
        QCOMPARE(shortcut.exitCode(), 0);
        QTest::qWait(100);
        QVERIFY(s_launched.isEmpty());

        shownWizard()->reject();
        QTRY_COMPARE_WITH_TIMEOUT(s_launched, QStringList{QStringLiteral("wired")}, 10000);
        QCOMPARE(app->status(), Application::Initialized);
    }
};

int main(int argc, char** argv)
{
    QTemporaryDir sandbox;
    enterLauncherSandbox(sandbox.path());
    const QString data = sandbox.filePath(QStringLiteral("data"));
    // No language chosen yet: the start-up opens the setup wizard.
    TestUtil::writeFile(QDir(data).filePath(QStringLiteral("dorozozirivodu.cfg")),
                        "[General]\nConfigVersion=1.3\nUpdateCheckOnStartup=false\n");
    if (!writeTestInstance(QDir(data).filePath(QStringLiteral("instances/wired")), "InstanceType=OneSix\nname=Wired\n"))
        return 2;

    return runTestInProgram<RecordingApplication, SetupHandOverTest>(argc, argv, data);
}

#include "tst_SetupHandOver.moc"
