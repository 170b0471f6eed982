/*
 * Checks that an export writes the accounts in full and for the owner alone, or else leaves the
 * earlier file as it was and says why. exportToFile() returns an empty string on success and the
 * error text otherwise; the slots judge by that text and by the file on disk.
 */
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "AccountList.h"
#include "AccountTransfer.h"
#include "FileSizeLimit.h"
#include "TestUtil.h"

namespace {

// The permission bits as the kernel holds them. A failed stat gives 0xFFFF, which no value masked
// with 0777 can equal, so a missing file fails the comparison with 0600.
unsigned modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0xFFFF;
    return st.st_mode & 0777;
}

}  // namespace

class AccountTransferTest : public QObject {
    Q_OBJECT

private:
    static MinecraftAccountPtr onlineAccount(const QString& name)
    {
        auto account = makeShared<MinecraftAccount>();
        account->profile().name = name;
        account->profile().id = QStringLiteral("id-of-") + name;
        account->accountData()->yggdrasilToken.token = QStringLiteral("token-of-") + name;
        return account;
    }

private Q_SLOTS:
    void exportWritesEveryAccountOwnerOnly()
    {
        QTemporaryDir dir;
        AccountList list(nullptr);
        list.addAccount(onlineAccount(QStringLiteral("Alex")));
        list.addAccount(MinecraftAccount::createOffline(QStringLiteral("Steve"), true));
        const QString path = dir.filePath("accounts-export.json");

        QCOMPARE(AccountTransfer::exportToFile(list, path, true), QString());
        const QJsonObject root = QJsonDocument::fromJson(TestUtil::readFile(path)).object();
        QCOMPARE(root.value("formatVersion").toInt(), 3);
        QCOMPARE(root.value("accounts").toArray().size(), 2);
        QCOMPARE(modeOf(path), 0600u);
    }

    // A disk that fills up while the export is written must not put a cut file in place of the
    // earlier export, nor report it as written.
    void exportThatCannotBeWrittenKeepsTheOldFile()
    {
        QTemporaryDir dir;
        AccountList list(nullptr);
        for (const QString& name : {QStringLiteral("Alex"), QStringLiteral("Steve"), QStringLiteral("Notch")})
            list.addAccount(onlineAccount(name));
        const QString path = dir.filePath("accounts-export.json");
        const QByteArray earlier = "{\"formatVersion\": 3, \"accounts\": []}\n";
        TestUtil::writeFile(path, earlier);

        QString error;
        {
            // Limited to this block, so the export alone is cut short. The ids (32 characters),
            // the names (14) and the two outer keys with their quotes (25) already come to 71,
            // more than 64.
            FileSizeLimit limit(64);
            error = AccountTransfer::exportToFile(list, path, true);
        }
        QCOMPARE(error, QStringLiteral("Could not write the file."));
        QCOMPARE(TestUtil::readFile(path), earlier);
    }
};

QTEST_GUILESS_MAIN(AccountTransferTest)
#include "tst_AccountTransfer.moc"
