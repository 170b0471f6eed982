#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "AccountData.h"
#include "FileSystem.h"
#include "MinecraftAccount.h"
#include "TestUtil.h"

class AccountDataTest : public QObject {
    Q_OBJECT

private:
    static QJsonObject fixtureAccount(int index)
    {
        const QJsonObject root =
            QJsonDocument::fromJson(FS::read(TestUtil::dataPath(QStringLiteral("accounts/accounts-v3.json")))).object();
        return root.value(QStringLiteral("accounts")).toArray().at(index).toObject();
    }

private Q_SLOTS:
    void secureAuthServerUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("secure");
        QTest::newRow("https") << "https://a.example/api" << true;
        QTest::newRow("https with port") << "https://a.example:8443/" << true;
        QTest::newRow("localhost") << "http://localhost:8080/x" << true;
        QTest::newRow("loopback v4") << "http://127.0.0.1:25585" << true;
        QTest::newRow("loopback v6") << "http://[::1]/" << true;
        QTest::newRow("upper-case localhost") << "http://LOCALHOST/" << true;
        QTest::newRow("local network") << "http://192.168.1.5/" << false;
        QTest::newRow("plain http") << "http://a.example/api" << false;
        QTest::newRow("a host named like loopback") << "http://127.0.0.1.example/" << false;
        QTest::newRow("ftp") << "ftp://a.example" << false;
        QTest::newRow("ftp on loopback") << "ftp://127.0.0.1/" << false;
        QTest::newRow("no URL") << "" << false;
    }
    void secureAuthServerUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, secure);
        QCOMPARE(AccountData::isSecureAuthServerUrl(QUrl(url)), secure);
    }

    void eachKindSurvivesSaveAndLoad_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("MSA") << 0;
        QTest::newRow("Offline") << 1;
        QTest::newRow("Authlib") << 2;
    }
    void eachKindSurvivesSaveAndLoad()
    {
        QFETCH(int, index);
        const QJsonObject original = fixtureAccount(index);
        AccountData data;
        QVERIFY(data.resumeStateFromV3(original));
        const QJsonObject saved = data.saveState();
        QVERIFY(!saved.contains(QStringLiteral("active")));

        AccountData again;
        QVERIFY(again.resumeStateFromV3(saved));
        QCOMPARE(again.saveState(), saved);
        QCOMPARE(again.typeString(), original.value(QStringLiteral("type")).toString());
        QCOMPARE(again.profileId(), original.value(QStringLiteral("profile")).toObject().value(QStringLiteral("id")).toString());
    }

    void msaAccountKeepsItsTokens()
    {
        AccountData data;
        QVERIFY(data.resumeStateFromV3(fixtureAccount(0)));
        QCOMPARE(data.msaClientID, QStringLiteral("test-client-id"));
        QCOMPARE(data.msaToken.refreshToken, QStringLiteral("msa-refresh-fixture"));
        QCOMPARE(data.userToken.extra.value(QStringLiteral("uhs")).toString(), QStringLiteral("uhs-fixture"));
        QCOMPARE(data.accessToken(), QStringLiteral("game-token-fixture"));
        QCOMPARE(data.yggdrasilToken.notAfter, QDateTime::fromSecsSinceEpoch(1700086400, Qt::UTC));
        QCOMPARE(data.profile.currentCape, QStringLiteral("c1"));
        QCOMPARE(data.profile.capes.value(QStringLiteral("c1")).alias, QStringLiteral("Migrator"));
        QCOMPARE(data.alias, QStringLiteral("Main"));
        QCOMPARE(data.accountState, AccountState::Unchecked);
    }

    void tokenObjectsOnlyWhenStored()
    {
        auto offline = MinecraftAccount::createOffline(QStringLiteral("Alex"), true);
        const QJsonObject offlineState = offline->accountData()->saveState();
        QCOMPARE(offlineState.value(QStringLiteral("type")).toString(), QStringLiteral("Offline"));
        for (const char* key : {"msa", "utoken", "xrp-mc", "ygg", "msa-client-id", "alias", "skinServerUrl", "authServerUrl", "active"})
            QVERIFY2(!offlineState.contains(QLatin1String(key)), key);
        QVERIFY(offlineState.contains(QStringLiteral("profile")));
        QVERIFY(offlineState.contains(QStringLiteral("entitlement")));

        MinecraftAccount fresh;
        const QJsonObject msaState = fresh.accountData()->saveState();
        QCOMPARE(msaState.value(QStringLiteral("type")).toString(), QStringLiteral("MSA"));
        QVERIFY(msaState.contains(QStringLiteral("msa-client-id")));
        for (const char* key : {"msa", "utoken", "xrp-mc", "ygg"})
            QVERIFY2(!msaState.contains(QLatin1String(key)), key);

        fresh.accountData()->msaToken.refreshToken = QStringLiteral("r");
        QVERIFY(fresh.accountData()->saveState().contains(QStringLiteral("msa")));
    }

    void skinPictureIsKept()
    {
        auto offline = MinecraftAccount::createOffline(QStringLiteral("Alex"), true);
        const QByteArray png("\x89PNG\r\n\x1a\n-not-really", 19);
        offline->profile().skin.data = png;
        offline->profile().skin.variant = QStringLiteral("SLIM");
        AccountData again;
        QVERIFY(again.resumeStateFromV3(offline->accountData()->saveState()));
        QCOMPARE(again.profile.skin.data, png);
        QCOMPARE(again.profile.skin.variant, QStringLiteral("SLIM"));
    }

    void unreadableObjects_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty") << QByteArray("{}");
        QTest::newRow("unknown type") << QByteArray(R"({"type":"Mojang","profile":{"id":"x","name":"y"}})");
        QTest::newRow("type not a string") << QByteArray(R"({"type":0})");
        QTest::newRow("offline without a name") << QByteArray(R"({"type":"Offline","profile":{"id":"x"}})");
        QTest::newRow("custom server without server") << QByteArray(R"({"type":"Authlib","profile":{"id":"x","name":"y"}})");
    }
    void unreadableObjects()
    {
        QFETCH(QByteArray, json);
        QVERIFY(!MinecraftAccount::loadFromJsonV3(QJsonDocument::fromJson(json).object()));
    }

    void insecureCustomServerIsKeptButMarked()
    {
        const QJsonObject profile{{QStringLiteral("id"), QStringLiteral("x")}, {QStringLiteral("name"), QStringLiteral("y")}};
        const auto account = MinecraftAccount::loadFromJsonV3({{QStringLiteral("type"), QStringLiteral("Authlib")},
                                                               {QStringLiteral("authServerUrl"), QStringLiteral("http://192.168.1.5/api")},
                                                               {QStringLiteral("profile"), profile}});
        QVERIFY(account);
        QCOMPARE(account->accountState(), AccountState::Errored);
        QVERIFY(account->needsAttention());
    }

    void profileNameWithoutProfile()
    {
        MinecraftAccount fresh;
        QCOMPARE(fresh.profileName(), QStringLiteral("No Minecraft profile"));
        QVERIFY(fresh.profileId().isEmpty());
    }
};

QTEST_GUILESS_MAIN(AccountDataTest)
#include "tst_AccountData.moc"
