/*
 * Exercises AccountList against a real accounts.json in a temporary folder: loading, saving,
 * replacing, moving, removing, the item-model view and the refresh queue. Slots get a list from
 * makeList(), change it, and judge the outcome in memory and, where storage matters, by reading
 * the file back. The folder is shared by the whole run, so init() empties it first. Log lines
 * count as results too, which is why a MessageCapture is created just ahead of the call it has to
 * hear.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "AccountList.h"
#include "FileSystem.h"
#include "MessageCapture.h"
#include "TestLogging.h"
#include "TestUtil.h"

// Qt Test calls the private slots in the order they are declared. A slot ending in _data() fills a
// table, and the slot of the same name without the ending then runs once per row, with init()
// before each run.
class AccountListTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so files stay from one slot to the next until init()
    // deletes them. The folder itself goes with the object.
    QTemporaryDir m_dir;
    // Set by init(); makeList() and readFile() depend on that having run.
    QString m_file;

    // A second call within a slot acts like a restart of the program: the new list knows nothing
    // but the path, so what it loads is what was really stored. Nothing is loaded here; the slot
    // calls loadList() itself.
    std::unique_ptr<AccountList> makeList()
    {
        auto list = std::make_unique<AccountList>(nullptr);
        // With true passed here the slots find their changes in the file without calling a save of
        // their own.
        list->setListFilePath(m_file, true);
        return list;
    }

    // Text that does not parse, or whose root is not an object, gives an empty object. A field
    // looked up in it then has its default value, and the comparison in the slot fails instead of
    // crashing.
    QJsonObject readFile() const { return QJsonDocument::fromJson(FS::read(m_file)).object(); }

    // An account that looks signed in without a network. The id is what the list matches on, so
    // two accounts made with the same id count as the same profile. The token comes from the name:
    // "First" gives token-of-First, which roundTrip() looks for after reloading.
    static MinecraftAccountPtr onlineAccount(const QString& name, const QString& id)
    {
        auto account = makeShared<MinecraftAccount>();
        account->profile().name = name;
        account->profile().id = id;
        account->accountData()->yggdrasilToken.token = QStringLiteral("token-of-") + name;
        return account;
    }

    // Names in row order, so one comparison checks both the number of accounts and their order.
    QStringList names(const AccountList& list) const
    {
        QStringList out;
        for (int row = 0; row < list.rowCount(); ++row)
            out << list.at(row)->profileName();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The debug lines are part of what is checked.
        TestLogging::enableDebugOutput();
    }

    void init()
    {
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("accounts.json"));
        QFile::remove(m_file);
        // Loading an unreadable file leaves a second file beside accounts.json. A leftover from an
        // earlier row would turn the expected count of one set-aside file into two.
        for (const QString& name : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(name));
    }

    // A missing file is a successful load with no rows, and loading alone must not create the
    // file. An existing but empty file is treated differently, see
    // brokenFileIsMovedAsideNotOverwritten().
    void freshFolderWritesNothing()
    {
        auto list = makeList();
        QVERIFY(list->loadList());
        QCOMPARE(list->rowCount(), 0);
        QVERIFY(!QFile::exists(m_file));
    }

    // The expected id is written out as a literal because an offline id has to come out the same
    // for the same name on each run. A change in how it is made would give existing offline
    // players a new identity.
    void stableOfflineAccountInTheFile()
    {
        auto list = makeList();
        list->loadList();
        list->addAccount(MinecraftAccount::createOffline(QStringLiteral("Notch"), true));
        const QJsonObject root = readFile();
        QCOMPARE(root.value(QStringLiteral("formatVersion")).toInt(), 3);
        const QJsonArray accounts = root.value(QStringLiteral("accounts")).toArray();
        QCOMPARE(accounts.size(), 1);
        const QJsonObject account = accounts.first().toObject();
        QCOMPARE(account.value(QStringLiteral("type")).toString(), QStringLiteral("Offline"));
        QCOMPARE(account.value(QStringLiteral("profile")).toObject().value(QStringLiteral("id")).toString(),
                 QStringLiteral("b50ad385829d3141a2167e7d7539ba7f"));
    }

    void fileIsPrivateToItsOwner_data()
    {
        QTest::addColumn<bool>("existedOpen");
        QTest::newRow("new file") << false;
        QTest::newRow("file readable by all before") << true;
    }
    // Whatever the file's rights were before, a save must leave it readable and writable by its
    // owner alone, since it holds tokens. The second row starts from an existing file that group
    // and others may read.
    void fileIsPrivateToItsOwner()
    {
        QFETCH(bool, existedOpen);
        if (existedOpen) {
            // A valid list without accounts, so that loadList() succeeds and the permissions are
            // the only thing in question.
            FS::write(m_file, R"({"formatVersion": 3, "accounts": []})");
            QFile::setPermissions(m_file, QFile::permissions(m_file) | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        }
        auto list = makeList();
        QVERIFY(list->loadList());
        list->addAccount(onlineAccount(QStringLiteral("A"), QStringLiteral("a")));
        // On Unix, Qt reports the owner's rights twice, as Owner bits and as User bits. The mask
        // drops the Owner bits: 0x6600 becomes 0x0600, which is ReadUser | WriteUser. A group read
        // bit left over would make it 0x0640 and fail.
        QCOMPARE(QFile::permissions(m_file) & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);
    }

    // Three kinds of account pass through three lists in turn: the first writes them, the second
    // reads and changes them, the third reads the change.
    void roundTrip()
    {
        {
            // This list is destroyed at the end of the block, so the next one has only the file to
            // draw on.
            auto list = makeList();
            list->loadList();
            list->addAccount(onlineAccount(QStringLiteral("First"), QStringLiteral("1")));
            list->addAccount(MinecraftAccount::createOffline(QStringLiteral("Second"), true));
            // No sign-in runs here to fill in the profile, so its name and id are set by hand.
            auto custom = MinecraftAccount::createAuthlib(QStringLiteral("https://auth.example/api"));
            custom->profile().name = QStringLiteral("Third");
            custom->profile().id = QStringLiteral("3");
            list->addAccount(custom);
            // The default is the middle row, so a reload that simply took the first or the last
            // account would be noticed.
            list->setDefaultAccount(list->at(1));
        }
        const QByteArray written = FS::read(m_file);
        // The "active" mark belongs to the list's entry, not to the account. If an account carried
        // it along when loaded and saved again, the mark could stay behind after the default had
        // moved to another account.
        for (const QJsonValue& value : readFile().value(QStringLiteral("accounts")).toArray())
            QVERIFY(!MinecraftAccount::loadFromJsonV3(value.toObject())->accountData()->saveState().contains(QStringLiteral("active")));

        auto list = makeList();
        QVERIFY(list->loadList());
        QCOMPARE(names(*list), QStringList({"First", "Second", "Third"}));
        QCOMPARE(list->defaultAccount(), list->at(1));
        QCOMPARE(list->at(2)->authServerUrl(), QStringLiteral("https://auth.example/api"));
        QCOMPARE(list->at(0)->accessToken(), QStringLiteral("token-of-First"));

        // A change and a save, then the same again.
        list->at(0)->setAlias(QStringLiteral("Main"));
        // The second argument is an offset, not a target row: row 2 moves up by one, and First,
        // Second, Third becomes First, Third, Second. The default follows its account, so Second
        // is still the default, now at row 2.
        list->moveAccount(2, -1);
        auto again = makeList();
        QVERIFY(again->loadList());
        QCOMPARE(names(*again), QStringList({"First", "Third", "Second"}));
        QCOMPARE(again->defaultAccount(), again->at(2));
        QCOMPARE(again->at(0)->alias(), QStringLiteral("Main"));
        // Guards against a comparison of two equal files: the alias and the move must have reached
        // the disk.
        QVERIFY(written != FS::read(m_file));
    }

    // Reads a file the list did not write itself. A mistake made alike in saving and loading would
    // cancel out in roundTrip(), but not here.
    void handWrittenFile()
    {
        // QFile::copy() does not overwrite, so this relies on init() having removed the old file.
        // Working on a copy also keeps the list away from the test data.
        QFile::copy(TestUtil::dataPath(QStringLiteral("accounts/accounts-v3.json")), m_file);
        auto list = makeList();
        QVERIFY(list->loadList());
        QCOMPARE(list->rowCount(), 3);
        QCOMPARE(list->defaultAccount(), list->at(1));
        QCOMPARE(list->at(0)->alias(), QStringLiteral("Main"));
        QCOMPARE(list->at(1)->skinServerUrl(), QStringLiteral("https://skins.example/csl"));
        QCOMPARE(list->at(2)->accountType(), AccountType::Authlib);
    }

    // The second call must be refused with a warning. The account's own id matches too, so the
    // check for the same object has to win over replacement by id; the captured message tells
    // which one took place.
    void addingTheSameObjectTwice()
    {
        auto list = makeList();
        const auto account = onlineAccount(QStringLiteral("A"), QStringLiteral("a"));
        list->addAccount(account);
        MessageCapture capture;
        list->addAccount(account);
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(capture.count(QtWarningMsg, QStringLiteral("Tried to add account that's already on the accounts list!")), 1);
    }

    // A new object with a known profile id takes over the row and the default mark of the old one:
    // A, B becomes A2, B, with one signal for the list and one for the default.
    void sameProfileIdReplaces()
    {
        auto list = makeList();
        list->addAccount(onlineAccount(QStringLiteral("A"), QStringLiteral("a")));
        list->addAccount(onlineAccount(QStringLiteral("B"), QStringLiteral("b")));
        list->setDefaultAccount(list->at(0));
        // The spies start after the set-up, so their counts cover the replacement alone.
        QSignalSpy listChanged(list.get(), &AccountList::listChanged);
        QSignalSpy defaultChanged(list.get(), &AccountList::defaultAccountChanged);

        const auto replacement = onlineAccount(QStringLiteral("A2"), QStringLiteral("a"));
        MessageCapture capture;
        list->addAccount(replacement);
        QCOMPARE(capture.count(QtInfoMsg, QStringLiteral("Replacing old account with a new one with the same profile ID!")), 1);
        QCOMPARE(list->rowCount(), 2);
        QCOMPARE(list->at(0), replacement);
        QCOMPARE(list->defaultAccount(), replacement);
        QCOMPARE(listChanged.count(), 1);
        QCOMPARE(defaultChanged.count(), 1);

        // Accounts without a profile id never replace each other.
        list->addAccount(makeShared<MinecraftAccount>());
        list->addAccount(makeShared<MinecraftAccount>());
        QCOMPARE(list->rowCount(), 4);
        // Rows 2 and 3 both have an empty id, and still an empty id finds nothing. If it matched,
        // the second of them would have replaced the first and the row count would be 3.
        QCOMPARE(list->findAccountByProfileId(QString()), -1);
        QCOMPARE(list->findAccountByProfileId(QStringLiteral("b")), 1);
    }

    // The default does not pass on to a neighbour: afterwards there is none, in memory or in the
    // file, and the change is signalled once.
    void removingTheDefault()
    {
        auto list = makeList();
        list->addAccount(onlineAccount(QStringLiteral("A"), QStringLiteral("a")));
        list->addAccount(onlineAccount(QStringLiteral("B"), QStringLiteral("b")));
        list->setDefaultAccount(list->at(1));
        QSignalSpy defaultChanged(list.get(), &AccountList::defaultAccountChanged);
        list->removeAccount(1);
        QCOMPARE(defaultChanged.count(), 1);
        QVERIFY(!list->defaultAccount());
        const QJsonArray accounts = readFile().value(QStringLiteral("accounts")).toArray();
        QCOMPARE(accounts.size(), 1);
        QVERIFY(!accounts.first().toObject().contains(QStringLiteral("active")));
    }

    void movesPastTheEndsAreRefused_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("offset");
        QTest::newRow("first up") << 0 << -1;
        QTest::newRow("last down") << 2 << 1;
        // Row 0 plus 2 is row 2, which exists, and the move is refused all the same: an account
        // moves one step at a time.
        QTest::newRow("by two") << 0 << 2;
        QTest::newRow("no such row") << 5 << -1;
    }
    void movesPastTheEndsAreRefused()
    {
        QFETCH(int, row);
        QFETCH(int, offset);
        auto list = makeList();
        for (const char* name : {"A", "B", "C"})
            list->addAccount(onlineAccount(QLatin1String(name), QLatin1String(name)));
        const QByteArray before = FS::read(m_file);
        QSignalSpy listChanged(list.get(), &AccountList::listChanged);
        list->moveAccount(row, offset);
        QCOMPARE(names(*list), QStringList({"A", "B", "C"}));
        QCOMPARE(FS::read(m_file), before);
        QCOMPARE(listChanged.count(), 0);

        // A valid move at the end, as a moveAccount() that did nothing whatever would pass the
        // checks above.
        list->moveAccount(0, 1);
        QCOMPARE(names(*list), QStringList({"B", "A", "C"}));
    }

    void modelData()
    {
        auto list = makeList();
        list->addAccount(onlineAccount(QStringLiteral("A"), QStringLiteral("a")));
        list->addAccount(MinecraftAccount::createOffline(QStringLiteral("B"), true));
        // Not signed in, so it has no profile; the name column then shows a placeholder text.
        list->addAccount(MinecraftAccount::createAuthlib(QStringLiteral("https://auth.example/")));
        // The alias is shown in place of the profile name "A".
        list->at(0)->setAlias(QStringLiteral("Alias"));
        list->setDefaultAccount(list->at(1));

        QCOMPARE(list->columnCount(), 3);
        QCOMPARE(list->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Username"));
        QCOMPARE(list->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Type"));
        QCOMPARE(list->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Status"));
        QCOMPARE(list->data(list->index(0, 0)).toString(), QStringLiteral("Alias"));
        QCOMPARE(list->data(list->index(1, 0)).toString(), QStringLiteral("B"));
        QCOMPARE(list->data(list->index(2, 0)).toString(), QStringLiteral("No Minecraft profile"));
        const QStringList types{"MSA", "Offline", "Authlib"};
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(list->data(list->index(row, 1)).toString(), types.at(row));
            QCOMPARE(list->data(list->index(row, 0), AccountList::PointerRole).value<MinecraftAccountPtr>(), list->at(row));
            // The check mark in the first column stands for the default account, here row 1.
            QCOMPARE(list->data(list->index(row, 0), Qt::CheckStateRole).toInt(), row == 1 ? Qt::Checked : Qt::Unchecked);
            QVERIFY(!list->data(list->index(row, 2)).toString().isEmpty());
        }
        // Pins the role's number, so that a shift in the enum is noticed here.
        QCOMPARE(int(AccountList::PointerRole), 884067144);
        QVERIFY(list->flags(list->index(0, 0)).testFlag(Qt::ItemIsUserCheckable));

        QSignalSpy defaultChanged(list.get(), &AccountList::defaultAccountChanged);
        // Ticking a row is how a view chooses the default: it moves from row 1 to row 2, is
        // signalled once, and is saved.
        QVERIFY(list->setData(list->index(2, 0), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(list->defaultAccount(), list->at(2));
        QCOMPARE(defaultChanged.count(), 1);
        QCOMPARE(readFile().value(QStringLiteral("accounts")).toArray().at(2).toObject().value(QStringLiteral("active")).toBool(), true);
    }

    // Names need not be unique. The two Twins keep separate rows because their ids differ, and the
    // lookup returns the upper one. An account without a profile is found under its placeholder,
    // and an unknown name gives a null pointer.
    void profileNameLookup()
    {
        auto list = makeList();
        list->addAccount(makeShared<MinecraftAccount>());
        const auto first = onlineAccount(QStringLiteral("Twin"), QStringLiteral("t1"));
        list->addAccount(first);
        list->addAccount(onlineAccount(QStringLiteral("Twin"), QStringLiteral("t2")));
        QCOMPARE(list->getAccountByProfileName(QStringLiteral("Twin")), first);
        QCOMPARE(list->getAccountByProfileName(QStringLiteral("No Minecraft profile")), list->at(0));
        QVERIFY(!list->getAccountByProfileName(QStringLiteral("Nobody")));
    }

    void brokenFileIsMovedAsideNotOverwritten_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{\"formatVersion\": 3, \"accounts\": [");
        // Well-formed JSON with an account in it; the version number alone makes it unreadable.
        QTest::newRow("other version") << QByteArray(R"({"formatVersion": 2, "accounts": [{"type":"Offline","profile":{"name":"x"}}]})");
        QTest::newRow("not an object") << QByteArray("[]");
        QTest::newRow("empty") << QByteArray();
    }
    // The user's content must survive the next save. The load fails, the old bytes move to a file
    // beside it, and the error message names that file so it can be found.
    void brokenFileIsMovedAsideNotOverwritten()
    {
        QFETCH(QByteArray, content);
        FS::write(m_file, content);
        auto list = makeList();
        MessageCapture capture;
        QVERIFY(!list->loadList());
        QCOMPARE(list->rowCount(), 0);
        QCOMPARE(capture.count(QtCriticalMsg), 1);
        const QStringList aside = QDir(m_dir.path()).entryList({QStringLiteral("accounts.json.unreadable-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(FS::read(m_dir.filePath(aside.first())), content);
        QVERIFY(capture.messages().first().text.contains(aside.first()));

        // This writes a new accounts.json. The file set aside has to keep its bytes through it.
        list->addAccount(MinecraftAccount::createOffline(QStringLiteral("New"), true));
        QCOMPARE(FS::read(m_dir.filePath(aside.first())), content);
        QCOMPARE(readFile().value(QStringLiteral("accounts")).toArray().size(), 1);
    }

    // One entry can be read and one has an unknown type. The load succeeds with the readable one,
    // but the next save would lose the other, so the original is first copied aside, closed to
    // group and others.
    void partlyReadableFileIsCopiedFirst()
    {
        FS::write(m_file,
                  R"({"formatVersion": 3, "accounts": [{"type":"Offline","profile":{"id":"1","name":"Kept"}}, {"type":"FromTheFuture"}]})");
        const QByteArray original = FS::read(m_file);
        auto list = makeList();
        QVERIFY(list->loadList());
        QCOMPARE(names(*list), QStringList({"Kept"}));
        const QStringList aside = QDir(m_dir.path()).entryList({QStringLiteral("accounts.json.unreadable-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(FS::read(m_dir.filePath(aside.first())), original);
        QCOMPARE(QFile::permissions(m_dir.filePath(aside.first())) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
    }

    void activityAndUseAreReported()
    {
        auto list = makeList();
        const auto account = MinecraftAccount::createOffline(QStringLiteral("A"), true);
        list->addAccount(account);
        QSignalSpy activity(list.get(), &AccountList::listActivityChanged);
        // Two changes of use, two signals passed on by the list.
        account->incrementUses();
        account->decrementUses();
        QCOMPARE(activity.count(), 2);

        // login() marks the account active before the flow is started, which gives signal 3; the
        // end of the flow gives signal 4. An offline login without a skin server asks nobody, so
        // no network is needed.
        auto flow = account->login();
        QVERIFY(list->isActive());
        QCOMPARE(activity.count(), 3);
        flow->start();
        QTRY_VERIFY(!list->isActive());
        QCOMPARE(activity.count(), 4);
        QVERIFY(flow->wasSuccessful());
    }

    void pushToFront()
    {
        auto list = makeList();
        const auto a = onlineAccount(QStringLiteral("A"), QStringLiteral("a"));
        const auto b = onlineAccount(QStringLiteral("B"), QStringLiteral("b"));
        list->addAccount(a);
        list->addAccount(b);
        // An active account holds the queue back.
        auto flow = a->login();
        MessageCapture capture;
        list->requestRefresh(b->internalId());
        list->requestRefresh(a->internalId());
        // Asking again for b moves it ahead of a without adding a second entry: the queue ends as
        // b, a, and the log holds two push lines for b.
        list->requestRefresh(b->internalId());
        QCOMPARE(list->refreshQueue(), QStringList({b->internalId(), a->internalId()}));
        QCOMPARE(
            capture.count(QtDebugMsg,
                          QStringLiteral("AccountList: Pushed account with internal ID %1 to the front of the queue").arg(b->internalId())),
            2);
        // Ends the flow that kept the account active before the list goes out of scope.
        flow->abort();
    }
};

QTEST_MAIN(AccountListTest)
#include "tst_AccountList.moc"
