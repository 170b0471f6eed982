#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "../accounts/AccountsTestServices.h"
#include "AccountList.h"
#include "DialogAnswers.h"
#include "FakeIdentityServer.h"
#include "UiShots.h"
#include "skins/SkinManageDialog.h"

namespace {

QByteArray png(QRgb colour)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

class SkinManageDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AccountsTestServices> m_services;
    std::unique_ptr<FakeIdentityServer> m_server;
    QString m_skins;

    void putSkin(const QString& name, QRgb colour)
    {
        QDir().mkpath(m_skins);
        QFile file(QDir(m_skins).filePath(name + QStringLiteral(".png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png(colour));
    }

    void select(SkinManageDialog& dialog, const QString& name)
    {
        auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
        const int row = dialog.skinList()->getSkinIndex(name);
        QVERIFY(row >= 0);
        view->setCurrentIndex(dialog.skinList()->index(row));
        QCOMPARE(dialog.selectedSkinName(), name);
    }

    MinecraftAccountPtr signedInMicrosoftAccount()
    {
        m_server->pendingPolls = 0;
        auto account = makeShared<MinecraftAccount>();
        AuthFlow flow(account->accountData(), AuthFlow::Action::DeviceCode);
        QSignalSpy done(&flow, &Task::finished);
        flow.start();
        if (!done.wait(20000) || !flow.wasSuccessful())
            return nullptr;
        return account;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_skins = m_dir->filePath(QStringLiteral("skins"));
        m_services = std::make_unique<AccountsTestServices>();
        m_server = std::make_unique<FakeIdentityServer>();
        QVERIFY(m_server->start());
        m_services->pointAt(*m_server);
        m_services->set(QStringLiteral("SkinsDir"), m_skins);
    }
    void cleanup()
    {
        m_server.reset();
        m_services.reset();
        m_dir.reset();
    }

    void offlineApplyStoresTheSkin()
    {
        putSkin(QStringLiteral("green"), qRgba(0, 200, 0, 255));
        AccountList accounts(nullptr);
        const QString file = m_dir->filePath(QStringLiteral("accounts.json"));
        accounts.setListFilePath(file, true);
        auto account = MinecraftAccount::createOffline(QStringLiteral("Alex"));
        accounts.addAccount(account);
        SkinManageDialog dialog(nullptr, account);
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("offlineSkinNote")));
        QTRY_COMPARE(dialog.findChild<QComboBox*>(QStringLiteral("capeCombo"))->count(), 1);
        select(dialog, QStringLiteral("green"));
        dialog.findChild<QRadioButton*>(QStringLiteral("alexBtn"))->setChecked(true);
        QCOMPARE(dialog.skinList()->skin(QStringLiteral("green"))->model(), SkinModel::SLIM);
        dialog.show();
        UiShots::save(&dialog, QStringLiteral("SkinManageDialog"));
        dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(account->profile().skin.data, png(qRgba(0, 200, 0, 255)));
        QCOMPARE(account->profile().skin.variant, QStringLiteral("SLIM"));
        QTRY_VERIFY(QFile(file).exists());
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        QVERIFY(text.contains(png(qRgba(0, 200, 0, 255)).toBase64()));
        QVERIFY(text.contains("\"SLIM\""));
        QCOMPARE(m_server->http().requests().size(), 0);
    }

    void nothingSelectedRejects()
    {
        auto account = MinecraftAccount::createOffline(QStringLiteral("Alex"));
        SkinManageDialog dialog(nullptr, account);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void embeddedBackEmitsZero()
    {
        auto account = MinecraftAccount::createOffline(QStringLiteral("Alex"));
        SkinManageDialog dialog(nullptr, account, true);
        dialog.show();
        QSignalSpy finished(&dialog, &SkinManageDialog::embeddedFinished);
        QPushButton* back = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel);
        QCOMPARE(back->text(), QStringLiteral("&Back"));
        back->click();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), 0);
        QVERIFY(dialog.isVisible());
    }

    void wornSkinCannotBeDeleted()
    {
        auto account = MinecraftAccount::createOffline(QStringLiteral("Alex"));
        account->profile().skin.url = QStringLiteral("https://textures.example/worn");
        account->profile().skin.data = png(qRgba(1, 2, 3, 255));
        putSkin(QStringLiteral("other"), qRgba(9, 9, 9, 255));
        SkinManageDialog dialog(nullptr, account);
        const int worn = dialog.skinList()->getSelectedAccountSkin();
        QVERIFY(worn >= 0);
        const QString wornName = dialog.skinList()->index(worn).data().toString();
        // The deferred start selects the worn skin.
        QTRY_COMPARE(dialog.selectedSkinName(), wornName);
        DialogAnswers answers;
        auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Delete error"));
        QVERIFY(dialog.skinList()->skin(wornName));
        // Another skin: No keeps it, Yes deletes it.
        select(dialog, QStringLiteral("other"));
        answers.queueButton(QMessageBox::No);
        QTest::keyClick(view, Qt::Key_Delete);
        QVERIFY(dialog.skinList()->skin(QStringLiteral("other")));
        answers.queueButton(QMessageBox::Yes);
        QTest::keyClick(view, Qt::Key_Delete);
        QVERIFY(!dialog.skinList()->skin(QStringLiteral("other")));
        QCOMPARE(answers.seen().at(1).title, QStringLiteral("Confirm Deletion"));
    }

    void microsoftApplySendsInOrder_data()
    {
        QTest::addColumn<QString>("cape");
        QTest::addColumn<QStringList>("paths");
        const QString upload = QStringLiteral("POST /mc/minecraft/profile/skins");
        const QString profile = QStringLiteral("GET /mc/minecraft/profile");
        QTest::newRow("same cape") << "cape-a" << QStringList{upload, profile};
        QTest::newRow("no cape") << "" << QStringList{upload, QStringLiteral("DELETE /mc/minecraft/profile/capes/active"), profile};
        QTest::newRow("other cape") << "cape-b" << QStringList{upload, QStringLiteral("PUT /mc/minecraft/profile/capes/active"), profile};
    }
    void microsoftApplySendsInOrder()
    {
        QFETCH(QString, cape);
        QFETCH(QStringList, paths);
        m_server->skinPng = png(qRgba(5, 5, 5, 255));
        const MinecraftAccountPtr account = signedInMicrosoftAccount();
        QVERIFY(account);
        QCOMPARE(account->currentCapeId(), QStringLiteral("cape-a"));
        putSkin(QStringLiteral("mine"), qRgba(0, 0, 200, 255));
        SkinManageDialog dialog(nullptr, account);
        QTRY_VERIFY(dialog.findChild<QComboBox*>(QStringLiteral("capeCombo"))->count() >= 1);
        select(dialog, QStringLiteral("mine"));
        dialog.skinList()->skin(QStringLiteral("mine"))->setCapeId(cape);
        const qsizetype before = m_server->http().requests().size();
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QStringList sent;
        const auto requests = m_server->http().requests();
        for (qsizetype i = before; i < requests.size(); ++i)
            if (requests.at(i).path.startsWith(QStringLiteral("/mc/minecraft/profile")))
                sent << QString::fromLatin1(requests.at(i).method) + QLatin1Char(' ') + requests.at(i).path;
        QCOMPARE(sent, paths);
        QCOMPARE(dialog.skinList()->skin(QStringLiteral("mine"))->url(), account->profile().skin.url);
    }
};

QTEST_MAIN(SkinManageDialogTest)
#include "tst_SkinManageDialog.moc"
