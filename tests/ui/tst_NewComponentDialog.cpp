/*
 * Types a name and a uid into the dialog for an empty component and reads back what it proposes,
 * returns and allows. Each data row holds the typed texts with the expected placeholder, uid and
 * OK state, and one test body runs it through a new dialog. A typed uid wins; without one, uid()
 * gives the proposal built from the name, which the box shows as its placeholder. OK depends on
 * the name and the blocked uids too. Another test gives both texts to the constructor and accepts
 * without typing.
 */
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "UiShots.h"
#include "dialogs/NewComponentDialog.h"

class NewComponentDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void proposesAndChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typedUid");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("ok");
        // The proposal keeps the letters of the name in lower case and drops spaces and digits:
        // "My Patch 2" becomes "mypatch" after the fixed prefix.
        QTest::newRow("proposal") << "My Patch 2"
                                  << ""
                                  << "org.quorvik.custom.mypatch"
                                  << "org.quorvik.custom.mypatch" << true;
        // With no letter to build from, the placeholder is a bare "uid". That is a hint and not a
        // proposal, so uid() stays empty and OK stays off.
        QTest::newRow("no letters") << "1.2.3"
                                    << ""
                                    << "uid"
                                    << "" << false;
        QTest::newRow("no letters, typed") << "1.2.3"
                                           << "com.example.x"
                                           << "uid"
                                           << "com.example.x" << true;
        // The Ü is dropped, not turned into a plain u, so "Über" leaves "ber".
        QTest::newRow("letters outside a-z") << QString::fromUtf8("Über") << ""
                                             << "org.quorvik.custom.ber"
                                             << "org.quorvik.custom.ber" << true;
        QTest::newRow("typed trimmed") << "Patch"
                                       << "  my.uid "
                                       << "org.quorvik.custom.patch"
                                       << "my.uid" << true;
        // A valid uid does not make up for a name that is empty once trimmed.
        QTest::newRow("blank name") << "   "
                                    << "my.uid"
                                    << "uid"
                                    << "my.uid" << false;
        QTest::newRow("blocked") << "Patch"
                                 << "net.minecraft"
                                 << "org.quorvik.custom.patch"
                                 << "net.minecraft" << false;
        // Blocked uids are compared with case: the capital M makes this another uid, and OK stays
        // on.
        QTest::newRow("blocked in other case") << "Patch"
                                               << "net.Minecraft"
                                               << "org.quorvik.custom.patch"
                                               << "net.Minecraft" << true;
    }
    void proposesAndChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, typedUid);
        QFETCH(QString, placeholder);
        QFETCH(QString, uid);
        QFETCH(bool, ok);
        NewComponentDialog dialog;
        dialog.setBlockedUids({"net.minecraft"});
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Add Empty Component"));
        QTest::keyClicks(dialog.findChild<QLineEdit*>("nameTextBox"), name);
        QTest::keyClicks(dialog.findChild<QLineEdit*>("uidTextBox"), typedUid);
        QCOMPARE(dialog.findChild<QLineEdit*>("uidTextBox")->placeholderText(), placeholder);
        QCOMPARE(dialog.uid(), uid);
        QCOMPARE(dialog.name(), name.trimmed());
        QCOMPARE(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->isEnabled(), ok);
        if (QByteArray(QTest::currentDataTag()) == "proposal")
            UiShots::save(&dialog, QStringLiteral("NewComponentDialog"));
    }

    void startsWithTheGivenTexts()
    {
        NewComponentDialog dialog("Given", "given.uid");
        QCOMPARE(dialog.uid(), QStringLiteral("given.uid"));
        QVERIFY(dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->isEnabled());
        dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(NewComponentDialogTest)
#include "tst_NewComponentDialog.moc"
