#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "DialogAnswers.h"
#include "MemorySettingsObject.h"
#include "ShellTestServices.h"
#include "TestInstanceKind.h"
#include "UiLaunchInteraction.h"
#include "UiShots.h"

namespace {

// Clicks the button of that object name in the message box; its picture first, when asked.
DialogAnswers::Answer clickNamed(const QString& name, const QString& shot = {})
{
    return [name, shot](QDialog* dialog) -> int {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        auto* button = box ? box->findChild<QPushButton*>(name) : nullptr;
        if (!button)
            return QDialog::Rejected;
        if (!shot.isEmpty())
            UiShots::save(box, shot);
        button->click();
        return box->result();
    };
}

}  // namespace

// The boxes a launch shows through the user interface when it ends before or after its game.
class LaunchBoxesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ShellTestServices> m_services;

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_services = std::make_unique<ShellTestServices>(m_dir->path());
    }
    void cleanup()
    {
        m_services.reset();
        m_dir.reset();
    }

    void errorBoxTellsTheReason()
    {
        DialogAnswers answers;
        UiLaunchInteraction interaction;
        QWidget parent;
        interaction.showLaunchError(QStringLiteral("This account cannot play online: no game."), &parent);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Error"));
        QCOMPARE(answers.seen().first().text, QStringLiteral("This account cannot play online: no game."));
    }

    void withoutAccountTheBoxOffersTheWaysOn_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("answer");
        using A = LaunchInteraction::NoAccountAnswer;
        QTest::newRow("accounts") << "manageAccountsButton" << int(A::ManageAccounts);
        QTest::newRow("offline") << "playOfflineButton" << int(A::PlayOffline);
        QTest::newRow("cancel") << "" << int(A::Cancel);
    }
    void withoutAccountTheBoxOffersTheWaysOn()
    {
        QFETCH(QString, button);
        QFETCH(int, answer);
        DialogAnswers answers;
        // No answer queued: the box is closed as with Escape.
        if (!button.isEmpty())
            answers.queue(
                clickNamed(button, button == QLatin1String("playOfflineButton") ? QStringLiteral("launch-no-account") : QString()));
        UiLaunchInteraction interaction;
        const QString reason = QStringLiteral("No account was chosen to launch with. Add an account, or launch offline.");
        QCOMPARE(int(interaction.askWithoutAccount(reason, nullptr)), answer);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Error"));
        QCOMPARE(answers.seen().first().text, reason);
    }

    void accountsPageIsTheSettingsPage()
    {
        UiLaunchInteraction interaction;
        interaction.showAccounts(nullptr);
        QCOMPARE(m_services->settingsShown, QStringList{"accounts"});
    }

    void crashAssistantPointsToTheConsole_data()
    {
        QTest::addColumn<bool>("openConsole");
        QTest::newRow("open the console") << true;
        QTest::newRow("close") << false;
    }
    void crashAssistantPointsToTheConsole()
    {
        QFETCH(bool, openConsole);
        BaseInstance::Ptr instance(new TestGameInstance(m_services->settings(), std::make_shared<MemorySettingsObject>(),
                                                        m_dir->filePath(QStringLiteral("inst"))));
        instance->setName(QStringLiteral("Alpha"));
        DialogAnswers answers;
        QString details;
        answers.queue([&details, openConsole](QDialog* dialog) -> int {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            details = box ? box->informativeText() : QString();
            if (openConsole)
                return clickNamed(QStringLiteral("openConsoleButton"), QStringLiteral("crash-assistant"))(dialog);
            return DialogAnswers::answerButton(QMessageBox::Close)(dialog);
        });
        UiLaunchInteraction interaction;
        interaction.showCrashAssistant(instance, QStringLiteral("Game exited with code 1."), nullptr);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Crash Assistant"));
        QCOMPARE(answers.seen().first().text, QStringLiteral("Alpha stopped: Game exited with code 1."));
        QVERIFY2(details.contains(QStringLiteral("console")), qPrintable(details));
        if (openConsole)
            QCOMPARE(m_services->instanceWindowsShown, (QList<QPair<BaseInstance*, QString>>{{instance.get(), QStringLiteral("console")}}));
        else
            QVERIFY(m_services->instanceWindowsShown.isEmpty());
    }
};

QTEST_MAIN(LaunchBoxesTest)
#include "tst_LaunchBoxes.moc"
