/*
 * Checks a proxy that lays check boxes and ignore rules over a file system model, on a small
 * folder tree made afresh for each test. init() writes the files, sets one fixed rule of each kind
 * (name, suffix, path) and waits until the model has listed the root and mods, since tests look
 * entries up by index. Some tests change check states and compare them with the set of blocked
 * paths, which are relative to the root. Others call filterFile() or read and write the list file,
 * which also work on a proxy that has no source model.
 */
#include <QDir>
#include <QFileSystemModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "TestUtil.h"
#include "dialogs/FileIgnoreProxy.h"

namespace {
// Waits until the model has listed the folder; the model loads on its own thread.
bool loadFolder(QFileSystemModel& model, const QString& path)
{
    // Made before the fetch, so that a listing that finishes quickly is not missed.
    QSignalSpy loaded(&model, &QFileSystemModel::directoryLoaded);
    const QModelIndex index = model.index(path);
    if (model.canFetchMore(index))
        model.fetchMore(index);
    // Waits up to 50 times 200 ms, 10 seconds in all, and ends once rows appear. Rows are counted
    // rather than signals, since a signal may be for another folder. An empty folder therefore
    // counts as not loaded.
    for (int i = 0; i < 50 && model.rowCount(index) == 0; i++)
        loaded.wait(200);
    return model.rowCount(index) > 0;
}
}  // namespace

class FileIgnoreProxyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_root = m_dir->path();
        for (const char* file : {"mods/a.jar", "mods/b.jar", "mods/c.jar", "config/x.cfg", "top.txt", "ignored.txt", "log.tmp"})
            TestUtil::writeFile(m_dir->filePath(QString::fromLatin1(file)), "x");
        m_model = std::make_unique<QFileSystemModel>();
        m_model->setRootPath(m_root);
        m_proxy = std::make_unique<FileIgnoreProxy>(m_root, nullptr);
        // These rules hide ignored.txt, log.tmp and config, which leaves mods and top.txt at the
        // root. They are set before the source model, so its rows are filtered by them from the
        // start.
        m_proxy->ignoredNames() << "ignored.txt";
        m_proxy->ignoredSuffixes() << ".tmp";
        m_proxy->ignoredPaths().insert("config");
        m_proxy->setSourceModel(m_model.get());
        QVERIFY(loadFolder(*m_model, m_root));
        // The model lists one folder at a time; loading the root does not bring in the files under
        // mods that the check box tests need.
        QVERIFY(loadFolder(*m_model, m_dir->filePath("mods")));
    }
    void cleanup()
    {
        // Users go before what they use: the proxy points at the model, and the model watches the
        // folder.
        m_proxy.reset();
        m_model.reset();
        m_dir.reset();
    }

    // Unchecking mods/a.jar leaves mods partly checked. Unchecking mods then blocks the folder
    // itself, which takes the place of the entry below it: the set goes from mods/a.jar to just
    // mods, and b.jar and c.jar count as blocked without entries of their own.
    void uncheckingAFileThenItsFolder()
    {
        const QModelIndex mods = entry("mods");
        QCOMPARE(state(mods), Qt::Checked);
        QVERIFY(m_proxy->setData(entry("mods/a.jar"), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(state(entry("mods/a.jar")), Qt::Unchecked);
        QCOMPARE(state(mods), Qt::PartiallyChecked);
        QVERIFY(m_proxy->shouldExpand(mods));
        QVERIFY(m_proxy->setData(mods, Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(state(entry("mods/b.jar")), Qt::Unchecked);
        QCOMPARE(m_proxy->blockedPaths().toStringList(), QStringList{"mods"});
        QVERIFY(m_proxy->filterFile(QFileInfo(m_dir->filePath("mods/c.jar"))));
    }

    // Freeing mods/b.jar while mods is blocked as a whole is not stored as an exception: the
    // folder's entry is replaced by its other children, mods/a.jar and mods/c.jar.
    void recheckingAFileInsideABlockedFolder()
    {
        const QModelIndex mods = entry("mods");
        m_proxy->setData(mods, Qt::Unchecked, Qt::CheckStateRole);
        // Set up after the folder is unchecked, so that first() below is a change from rechecking
        // b.jar.
        QSignalSpy changed(m_proxy.get(), &QAbstractItemModel::dataChanged);
        QVERIFY(m_proxy->setData(entry("mods/b.jar"), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(state(mods), Qt::PartiallyChecked);
        QCOMPARE(state(entry("mods/b.jar")), Qt::Checked);
        QCOMPARE(m_proxy->blockedPaths().toStringList(), (QStringList{"mods/a.jar", "mods/c.jar"}));
        // Argument 2 of dataChanged is the list of roles; naming the check state alone spares
        // views from reading the rest again.
        QCOMPARE(changed.first().at(2).value<QList<int>>(), QList<int>{Qt::CheckStateRole});
        // Checking the folder again releases all below it.
        QVERIFY(m_proxy->setData(mods, Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(m_proxy->blockedPaths().toStringList(), QStringList{});
        QCOMPARE(state(entry("mods/a.jar")), Qt::Checked);
    }

    void fixedRulesHideAndLeaveOut_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("name") << "ignored.txt" << true;
        QTest::newRow("suffix") << "log.tmp" << true;
        QTest::newRow("path") << "config" << true;
        QTest::newRow("below path") << "config/x.cfg" << true;
        QTest::newRow("plain") << "top.txt" << false;
    }
    void fixedRulesHideAndLeaveOut()
    {
        QFETCH(QString, path);
        QFETCH(bool, hidden);
        const QFileInfo info(m_dir->filePath(path));
        QCOMPARE(m_proxy->filterFile(info), hidden);
        // Paths with a slash are asked of filterFile() alone, as config has not been loaded into
        // the model. At the root, a hidden entry maps to an invalid index.
        if (!path.contains('/'))
            QCOMPARE(!entry(path).isValid(), hidden);
    }

    // The root and the files may be written in other ways; what is below the root is the same.
    void pathsWrittenOtherwise_data()
    {
        // root is appended to the temporary path, file is taken below the plain one, and left is
        // true where the file must be left out.
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("left");
        QTest::newRow("plain") << ""
                               << "config/x.cfg" << true;
        QTest::newRow("root with a slash") << "/"
                                           << "config/x.cfg" << true;
        QTest::newRow("root through a dot folder") << "/./mods/.."
                                                   << "config/x.cfg" << true;
        // Taken as text, this path lies below mods; once cleaned it is config/x.cfg, which the
        // ignored path config covers.
        QTest::newRow("file through its sibling") << ""
                                                  << "mods/../config/x.cfg" << true;
        QTest::newRow("file kept through its sibling") << "/mods/.."
                                                       << "mods/../top.txt" << false;
        QTest::newRow("blocked file through a dot") << ""
                                                    << "mods/./a.jar" << true;
        QTest::newRow("kept file next to it") << ""
                                              << "mods/b.jar" << false;
    }
    void pathsWrittenOtherwise()
    {
        QFETCH(QString, root);
        QFETCH(QString, file);
        QFETCH(bool, left);
        FileIgnoreProxy proxy(m_root + root, nullptr);
        proxy.ignoredPaths().insert("config");
        proxy.blockedPaths().insert("mods/a.jar");
        QCOMPARE(proxy.filterFile(QFileInfo(m_root + QLatin1Char('/') + file)), left);
    }

    void onlyNameAndSizeColumns()
    {
        // QFileSystemModel has four columns; the proxy lets two through.
        QCOMPARE(m_proxy->columnCount(), 2);
        QVERIFY(m_proxy->flags(entry("mods")) & Qt::ItemIsUserCheckable);
    }

    void packignoreRoundTrips()
    {
        m_proxy->setData(entry("mods/a.jar"), Qt::Unchecked, Qt::CheckStateRole);
        m_proxy->setData(entry("top.txt"), Qt::Unchecked, Qt::CheckStateRole);
        const QString list = m_dir->filePath(".packignore");
        m_proxy->saveBlockedPathsToFile(list);
        // Entries are separated by a newline, with none after the last.
        QCOMPARE(TestUtil::readFile(list), QByteArray("mods/a.jar\ntop.txt"));
        // A second proxy starts with nothing blocked, so its paths can have come only from the
        // file.
        FileIgnoreProxy other(m_root, nullptr);
        other.loadBlockedPathsFromFile(list);
        QCOMPARE(other.blockedPaths().toStringList(), (QStringList{"mods/a.jar", "top.txt"}));
    }

    void packignoreReading_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected");
        // A carriage return left on the line would become part of the name and match no file,
        // which the filterFile() check in the test would also show.
        QTest::newRow("crlf blocks what it names") << QByteArray("mods/a.jar\r\ntop.txt\r\n") << QStringList{"mods/a.jar", "top.txt"};
        QTest::newRow("empty lines skipped") << QByteArray("\n\ntop.txt\n\n") << QStringList{"top.txt"};
        // mods covers the mods/a.jar read before it, so one entry is left.
        QTest::newRow("folder replaces earlier lines") << QByteArray("mods/a.jar\nmods") << QStringList{"mods"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }
    void packignoreReading()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        const QString list = m_dir->filePath(".packignore");
        TestUtil::writeFile(list, content);
        m_proxy->loadBlockedPathsFromFile(list);
        QCOMPARE(m_proxy->blockedPaths().toStringList(), expected);
        if (expected.contains("top.txt"))
            QVERIFY(m_proxy->filterFile(QFileInfo(m_dir->filePath("top.txt"))));
    }

    // A list that cannot be read leaves the set as it was instead of emptying it.
    void missingListChangesNothing()
    {
        m_proxy->blockedPaths().insert("top.txt");
        m_proxy->loadBlockedPathsFromFile(m_dir->filePath("nothing-here"));
        QCOMPARE(m_proxy->blockedPaths().toStringList(), QStringList{"top.txt"});
    }

    void foldersFirstInBothOrders_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::newRow("name ascending") << 0 << int(Qt::AscendingOrder);
        QTest::newRow("size ascending") << 1 << int(Qt::AscendingOrder);
        // The telling case: simply reversing the ascending comparison would move the folder to the
        // end.
        QTest::newRow("size descending") << 1 << int(Qt::DescendingOrder);
    }
    void foldersFirstInBothOrders()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        m_proxy->sort(column, Qt::SortOrder(order));
        // The entries hang under the index of the temporary folder, not under the invalid top
        // index, so rows are counted there.
        const QModelIndex root = m_proxy->mapFromSource(m_model->index(m_root));
        QStringList names;
        for (int row = 0; row < m_proxy->rowCount(root); row++)
            names << m_proxy->index(row, 0, root).data().toString();
        QCOMPARE(names.first(), QStringLiteral("mods"));
    }

private:
    QModelIndex entry(const QString& relative) const { return m_proxy->mapFromSource(m_model->index(m_dir->filePath(relative))); }
    // An invalid index has no data, which converts to 0, the value of Qt::Unchecked, so a hidden
    // entry reads as unchecked.
    Qt::CheckState state(const QModelIndex& index) const { return Qt::CheckState(index.data(Qt::CheckStateRole).toInt()); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    std::unique_ptr<QFileSystemModel> m_model;
    std::unique_ptr<FileIgnoreProxy> m_proxy;
};

QTEST_MAIN(FileIgnoreProxyTest)
#include "tst_FileIgnoreProxy.moc"
