/*
 * Checks account objects in memory: how offline ids are made, how a skin becomes a face picture,
 * which states mark the display name, and what fillSession writes for each kind of account. No
 * sign-in runs; the tests set names, tokens, skins and states directly through profile() and
 * accountData() and read the result from the account or the session. The server addresses are
 * plain data here and are not contacted.
 */
#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "MinecraftAccount.h"

// Lets the enum travel as a test column through addColumn and QFETCH. It has to stand at global
// scope, ahead of that use.
Q_DECLARE_METATYPE(AccountState)

namespace {

// A 64 x 64 skin: face red, hat layer blue over the left half of the face (transparent elsewhere).
QByteArray skinPng()
{
    QImage skin(64, 64, QImage::Format_ARGB32);
    skin.fill(Qt::transparent);
    // In a skin the face is the 8 x 8 square at (8, 8) and its hat layer the one at (40, 8). Blue
    // fills hat columns 40 to 43, so face columns 0 to 3 are covered and 4 to 7 show red.
    for (int y = 8; y < 16; ++y) {
        for (int x = 8; x < 16; ++x)
            skin.setPixelColor(x, y, Qt::red);
        for (int x = 40; x < 44; ++x)
            skin.setPixelColor(x, y, Qt::blue);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    skin.save(&buffer, "PNG");
    return png;
}

}  // namespace

class MinecraftAccountTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stableOfflineUuid_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("uuid");
        // The third group starts with 3, the mark of a name-based UUID: the id follows from the
        // name alone. These fixed values catch a change in the derivation, which would give an
        // existing name a new id.
        QTest::newRow("Notch") << "Notch"
                               << "b50ad385-829d-3141-a216-7e7d7539ba7f";
        QTest::newRow("Steve") << "Steve"
                               << "5627dd98-e6be-3c21-b8a8-e92344183641";
    }
    void stableOfflineUuid()
    {
        QFETCH(QString, name);
        QFETCH(QString, uuid);
        const auto account = MinecraftAccount::createOffline(name, true);
        QCOMPARE(account->accountType(), AccountType::Offline);
        QCOMPARE(account->profileName(), name);
        // Profile ids are kept without dashes, so the expected value loses its own before the
        // comparison.
        QCOMPARE(account->profileId().toLower(), QString(uuid).remove(QLatin1Char('-')));
        QCOMPARE(MinecraftAccount::uuidFromUsername(name), account->profileId());
    }

    void randomOfflineUuid()
    {
        const auto first = MinecraftAccount::createOffline(QStringLiteral("Notch"), false);
        const auto second = MinecraftAccount::createOffline(QStringLiteral("Notch"), false);
        // Passing false makes the id random: equal names give different ids, and neither call
        // falls back to the one derived from the name.
        QVERIFY(first->profileId() != second->profileId());
        QVERIFY(first->profileId() != MinecraftAccount::uuidFromUsername(QStringLiteral("Notch")));
        QCOMPARE(first->profileId().size(), 32);
        QVERIFY(first->internalId() != second->internalId());
    }

    void newAccountIsAnEmptyMicrosoftAccount()
    {
        MinecraftAccount account;
        QCOMPARE(account.accountType(), AccountType::MSA);
        QCOMPARE(account.typeString(), QStringLiteral("MSA"));
        // QUuid::fromString gives a null id for text it cannot read, so this shows both that an id
        // was set and that it is well formed.
        QVERIFY(!QUuid::fromString(account.internalId()).isNull());
        QVERIFY(!account.currentTask());
        QVERIFY(account.accessToken().isEmpty());
    }

    void faceWithHatLayer()
    {
        MinecraftAccount account;
        QVERIFY(account.getFace(64, 64).isNull());
        account.profile().skin.data = skinPng();
        const QImage face = account.getFace(64, 64);
        QCOMPARE(face.size(), QSize(64, 64));
        // At 64 pixels each skin pixel is 8 wide. x = 4 is column 0, hat pixel 40, blue; x = 60 is
        // column 7, hat pixel 47, transparent, so the red beneath shows. y = 32 is row 4 in both.
        QCOMPARE(face.pixelColor(4, 32), QColor(Qt::blue));
        QCOMPARE(face.pixelColor(60, 32), QColor(Qt::red));
        QCOMPARE(account.getFace(24, 24).size(), QSize(24, 24));

        // Data that cannot be read must give a null image, not the face drawn from the earlier
        // skin.
        account.profile().skin.data = QByteArray("not a picture");
        QVERIFY(account.getFace(24, 24).isNull());
    }

    void displayNameMarksTrouble_data()
    {
        QTest::addColumn<AccountState>("state");
        QTest::addColumn<bool>("marked");
        QTest::newRow("online") << AccountState::Online << false;
        // An account that has not been checked yet counts as untroubled, like one that is online.
        QTest::newRow("unchecked") << AccountState::Unchecked << false;
        QTest::newRow("errored") << AccountState::Errored << true;
        QTest::newRow("expired") << AccountState::Expired << true;
        QTest::newRow("gone") << AccountState::Gone << true;
    }
    void displayNameMarksTrouble()
    {
        QFETCH(AccountState, state);
        QFETCH(bool, marked);
        MinecraftAccount account;
        account.profile().name = QStringLiteral("Player");
        account.accountData()->accountState = state;
        QCOMPARE(account.displayName(), marked ? QStringLiteral("⚠ Player") : QStringLiteral("Player"));
    }

    void useCount()
    {
        MinecraftAccount account;
        QSignalSpy spy(&account, &MinecraftAccount::useCountChanged);
        account.incrementUses();
        account.incrementUses();
        QVERIFY(account.isInUse());
        account.decrementUses();
        account.decrementUses();
        // One decrement more than there were increments: the count stops at 0 and this call emits
        // nothing, which leaves two signals up and two down, four in all.
        account.decrementUses();
        QCOMPARE(account.useCount(), 0);
        QCOMPARE(spy.count(), 4);
    }

    void offlineSession()
    {
        const auto account = MinecraftAccount::createOffline(QStringLiteral("Alex"), true);
        auto session = std::make_shared<AuthSession>();
        account->fillSession(session);
        QCOMPARE(session->playerName, QStringLiteral("Alex"));
        QCOMPARE(session->profileId, account->profileId());
        // An offline session carries fixed fillers in place of a token and a session id, not empty
        // strings.
        QCOMPARE(session->accessToken, QStringLiteral("0"));
        QCOMPARE(session->sessionId, QStringLiteral("-"));
        QVERIFY(!session->usesCustomAuthServer);
    }

    void onlineSessions()
    {
        MinecraftAccount msa;
        msa.profile().id = QStringLiteral("abc");
        msa.profile().name = QStringLiteral("Player");
        msa.accountData()->yggdrasilToken.token = QStringLiteral("T0k3n");
        auto session = std::make_shared<AuthSession>();
        msa.fillSession(session);
        QCOMPARE(session->accessToken, QStringLiteral("T0k3n"));
        QCOMPARE(session->userType, QStringLiteral("msa"));
        QVERIFY(session->sessionId.contains(QStringLiteral("T0k3n")));

        const auto custom = MinecraftAccount::createAuthlib(QStringLiteral("https://auth.example/api"));
        custom->accountData()->yggdrasilToken.token = QStringLiteral("Y");
        // The same session is filled again, so the token of the earlier account must be
        // overwritten.
        custom->fillSession(session);
        QVERIFY(session->usesCustomAuthServer);
        QCOMPARE(session->authServerUrl, QStringLiteral("https://auth.example/api"));
        QCOMPARE(session->accessToken, QStringLiteral("Y"));

        // A server that tokens may not go to gets none.
        const auto insecure = MinecraftAccount::createAuthlib(QStringLiteral("http://192.168.1.5/api"));
        // The account does hold a token, but its server is reached over plain http on another
        // machine. The session still has "Y" from the fill before, so finding "0" shows that it
        // was replaced and not just left alone.
        insecure->accountData()->yggdrasilToken.token = QStringLiteral("Y");
        insecure->fillSession(session);
        QCOMPARE(session->accessToken, QStringLiteral("0"));
    }

    void setAliasReportsChange()
    {
        MinecraftAccount account;
        QSignalSpy changed(&account, &MinecraftAccount::changed);
        account.setAlias(QStringLiteral("Main"));
        account.setAlias(QStringLiteral("Main"));
        account.setSkinServerUrl(QStringLiteral("https://skins.example/csl"));
        // The first alias and the skin server address count; setting the same alias again is no
        // change and stays silent.
        QCOMPARE(changed.count(), 2);
    }
};

QTEST_MAIN(MinecraftAccountTest)
#include "tst_MinecraftAccount.moc"
