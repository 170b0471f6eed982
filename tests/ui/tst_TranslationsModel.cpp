/*
 * Runs a list-of-languages model against real files in a temporary folder and, where a test needs
 * downloads, against a local HTTP server. Most tests prepare the folder, index or server routes
 * first, then build the model, because it reads the folder while being constructed. The effect of
 * a switch is read back through one translated word: "Hello" is the source text, "Hallo" comes
 * from the binary fixture and "Servus" from the PO text. Settings, cache and folder are made anew
 * before each test function and dropped after it. Results that arrive through the event loop are
 * awaited with the QTRY macros, while plain comparisons check what must already hold.
 */
#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <memory>

#include "HttpMetaCache.h"
#include "MessageCapture.h"
#include "TestApplicationServices.h"
#include "TestHttpServer.h"
#include "TestUtil.h"
#include "translations/LanguageSelectionWidget.h"
#include "translations/TranslationsModel.h"

namespace {

// Must equal the msgctxt in helloPo, since a translation is looked up by context and source text
// together.
const char* const fixtureContext = "TranslationFixture";

// Gives an empty array when the fixture cannot be opened, so a missing file shows up later as a
// failed comparison and not here.
QByteArray fixtureQm()
{
    QFile file(QStringLiteral(TARVEL_TEST_DATA "/translations/zvt_xq.qm"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Asks the installed translators anew on each call and returns "Hello" when none of them knows the
// text. The result therefore tells which translation is active at that moment.
QString hello()
{
    return QCoreApplication::translate(fixtureContext, "Hello");
}

// The word differs from the "Hallo" of the binary fixture, so a test can tell which of the two
// files was loaded.
const QByteArray helloPo = "msgctxt \"TranslationFixture\"\nmsgid \"Hello\"\nmsgstr \"Servus\"\n";

class TranslationServices : public TestApplicationServices {
public:
    explicit TranslationServices(const QString& dataFolder)
    {
        m_settings->registerSetting(QStringLiteral("Language"), QString());
        m_settings->registerSetting(QStringLiteral("UseSystemLocale"), false);
        // The cache is created before install(), so metacache() does not hand out a null pointer
        // once the services are installed.
        m_cache = std::make_shared<HttpMetaCache>(dataFolder + QStringLiteral("/metacache"));
        // This has to be the same directory as the test's folder(), because the tests expect
        // downloaded files to appear where the model reads its local ones.
        m_cache->addBase(QStringLiteral("translations"), dataFolder + QStringLiteral("/translations"));
        install();
    }
    std::shared_ptr<HttpMetaCache> metacache() override { return m_cache; }
    MemorySettingsObject& settingsStore() { return *m_settings; }

private:
    std::shared_ptr<HttpMetaCache> m_cache;
};

// A page that answers the language change as the program's pages do.
class Page : public QWidget {
public:
    // Filled at construction, so a page made before a switch starts with the old text and changes
    // only through changeEvent().
    QString text = hello();
    int retranslations = 0;

protected:
    // Qt posts LanguageChange to top-level widgets after a translator is installed or removed. The
    // text therefore follows one event loop pass later than hello() does, and tests wait for it.
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange) {
            text = hello();
            ++retranslations;
        }
        QWidget::changeEvent(event);
    }
};

// Wraps entries that the caller has already joined with commas. The default version and type make
// an index the model accepts; the rejection rows override one of them.
QByteArray indexWith(const QByteArray& languages, int version = 2, const QByteArray& type = "ZVT-TRANSLATION-INDEX")
{
    return "{\"file_type\":\"" + type + "\",\"version\":" + QByteArray::number(version) + ",\"languages\":{" + languages + "}}";
}

// Checksum and size are computed from content, so a download passes only if the server sends these
// same bytes. With content "a" the size is 1. The stats text is pasted in unchanged before the
// closing brace and so must begin with a comma.
QByteArray entry(const QByteArray& key, const QByteArray& file, const QByteArray& content, const QByteArray& stats = {})
{
    return "\"" + key + "\":{\"file\":\"" + file + "\",\"sha1\":\"" + QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex() +
           "\",\"size\":" + QByteArray::number(content.size()) + stats + "}";
}

}  // namespace

// The languages model over built-in, index and folder files, the switch between languages, the
// downloads from a translation server, and the language widget over it. The system locale of
// this test is de_DE (set in main, unless TARVEL_TEST_LOCALE names another).
class TranslationsModelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_data;
    // Declared after m_data, so it is also destroyed before the folder it points into.
    std::unique_ptr<TranslationServices> m_services;

    QString folder() const { return m_data->filePath("translations"); }
    // Each call builds a separate model that reads the folder as it is now. An empty base, the
    // default, means no server.
    std::unique_ptr<TranslationsModel> model(const QString& base = QString())
    {
        return std::make_unique<TranslationsModel>(folder(), base);
    }

private Q_SLOTS:
    // QTest calls this before each test function and again for each data row, so no files or
    // settings carry over. The services get the parent directory because they append the
    // translations part themselves.
    void init()
    {
        m_data = std::make_unique<QTemporaryDir>();
        QVERIFY(m_data->isValid());
        QDir(m_data->path()).mkpath("translations");
        m_services = std::make_unique<TranslationServices>(m_data->path());
    }
    void cleanup()
    {
        // The services go first, while the directory their cache refers to still exists. Models
        // are local to the test bodies and are already gone by now.
        m_services.reset();
        m_data.reset();
        // The default locale is global to the process, so it is reset to keep one test from
        // influencing the next.
        QLocale::setDefault(QLocale::c());
    }

    void freshListHoldsTheBuiltinLanguages()
    {
        auto languages = model();
        QCOMPARE(languages->rowCount(), 79);
        QCOMPARE(languages->columnCount(), 2);
        QCOMPARE(languages->selectedLanguage(), QStringLiteral("en_US"));
        // No built-in file says how much of it is translated: only the source language is known to
        // be complete.
        for (int row = 0; row < languages->rowCount(); ++row) {
            const QModelIndex completeness = languages->index(row, 1);
            // The user role gives the language key in both columns, here in the second and below
            // in the first.
            const bool source = completeness.data(Qt::UserRole).toString() == QLatin1String("en_US");
            QCOMPARE(completeness.data().toString(), source ? QStringLiteral("100.0%") : QString());
        }
        // The system's language leads; the rest by lower-cased native name.
        QCOMPARE(languages->index(0, 0).data(Qt::UserRole).toString(), QStringLiteral("de"));
        QString previous;
        // Starts at row 1 because row 0 holds the system's language out of alphabetical order. The
        // empty previous sorts before any name, so the first comparison passes.
        for (int row = 1; row < languages->rowCount(); ++row) {
            const QString name = languages->index(row, 0).data().toString().toLower();
            QVERIFY2(previous <= name, qPrintable(previous + " > " + name));
            previous = name;
        }
        QCOMPARE(languages->data(languages->index(languages->findLanguage("pt_BR"), 0), Qt::DisplayRole).toString(),
                 QStringLiteral("Portugu\u00EAs (Brasil)"));
        QVERIFY(!languages->data(languages->index(-1, 0), Qt::DisplayRole).isValid());
        // With 79 rows the last valid one is 78, so this index is one past the end and, like row
        // -1, must give no data.
        QVERIFY(!languages->data(languages->index(79, 0), Qt::DisplayRole).isValid());
        QCOMPARE(languages->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Completeness"));
        QCOMPARE(hello(), QStringLiteral("Hello"));
        QVERIFY(languages->language("de")->updated);
        QCOMPARE(languages->language("de")->localFileType, Language::FileType::QM);
    }

    // The rows of the system's locale name and of its language lead the list.
    void rowsOfTheSystemLocale()
    {
        auto languages = model();
        const QString system = QLocale::system().name();
        if (system == QLatin1String("pt_BR")) {
            const QStringList firstTwo{languages->index(0, 0).data(Qt::UserRole).toString(),
                                       languages->index(1, 0).data(Qt::UserRole).toString()};
            // A set is compared because either key may come first. The extra parentheses keep the
            // preprocessor from splitting the braced list at its comma.
            QCOMPARE(QSet<QString>(firstTwo.cbegin(), firstTwo.cend()), (QSet<QString>{"pt_BR", "pt"}));
        } else {
            QCOMPARE(languages->index(0, 0).data(Qt::UserRole).toString(), TranslationsModel::getSystemLanguage());
        }
    }

    void portugueseSystemLeadsWithBothKeys()
    {
        // The system locale is fixed early in a process, so another one needs a new process. The
        // child runs this same executable with a single test name, which keeps it from starting
        // further children.
        QProcess child;
        // Starts from the current environment because setProcessEnvironment() replaces everything,
        // including variables the child needs to run, such as the Qt platform choice.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TARVEL_TEST_LOCALE", "pt_BR.UTF-8");
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {"rowsOfTheSystemLocale"});
        QVERIFY(child.waitForFinished(120000));
        // The exit code comes from qExec(), which returns the number of failed tests; the child's
        // output becomes the failure message.
        QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());
    }

    void folderFiles()
    {
        TestUtil::writeFile(m_data->filePath("translations/xx.po"), helloPo);
        TestUtil::writeFile(m_data->filePath("translations/zvt_yy.qm"), fixtureQm());
        TestUtil::writeFile(m_data->filePath("translations/zvt_de.old.qm"), fixtureQm());
        TestUtil::writeFile(m_data->filePath("translations/Zvt_fr.qm"), fixtureQm());
        TestUtil::writeFile(m_data->filePath("translations/it.po"), helloPo);
        auto languages = model();
        // Of the five files only xx.po adds a row: 79 + 1 = 80. The PO file for "it" changes the
        // file type of a built-in row instead, and the three QM files create no new language.
        QCOMPARE(languages->rowCount(), 80);
        const Language* xx = languages->language("xx");
        QVERIFY(xx);
        // For this code the display name is simply the key.
        QCOMPARE(xx->languageName(), QStringLiteral("xx"));
        QCOMPARE(xx->localFileType, Language::FileType::PO);
        QVERIFY(!xx->updated);
        QVERIFY(!languages->language("yy"));
        QCOMPARE(languages->language("it")->localFileType, Language::FileType::PO);
        QCOMPARE(languages->language("fr")->localFileType, Language::FileType::QM);
    }

    // QTest pairs this table with index() by name and runs that function once for each row.
    void index_data()
    {
        QTest::addColumn<QByteArray>("index");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");

        QTest::newRow("two languages") << indexWith(entry("xa", "a.qm", "a") + "," + entry("xb", "b.qm", "b")) << QStringList{"xa", "xb"}
                                       << QStringList{};
        QTest::newRow("version 3") << indexWith(entry("xa", "a.qm", "a"), 3) << QStringList{} << QStringList{"xa"};
        QTest::newRow("wrong type") << indexWith(entry("xa", "a.qm", "a"), 2, "OTHER") << QStringList{} << QStringList{"xa"};
        // An entry without a checksum ends the reading: xa before it stays, xc after it is not
        // taken. The keys are in alphabetical order, so the result is the same whether the parser
        // keeps the text order or sorts.
        QTest::newRow("second lacks sha1") << indexWith(entry("xa", "a.qm", "a") + ",\"xb\":{\"file\":\"b.qm\",\"size\":1}," +
                                                        entry("xc", "c.qm", "c"))
                                           << QStringList{"xa"} << QStringList{"xb", "xc"};
        QTest::newRow("not json") << QByteArray("{\"file_type\":") << QStringList{} << QStringList{"xa"};
        // Keys containing a slash are skipped one by one and do not end the reading, unlike a
        // missing checksum. The key with "@" is still accepted after them.
        QTest::newRow("key leaving the folder")
            << indexWith(entry("../xa", "a.qm", "a") + "," + entry("x/b", "b.qm", "b") + "," + entry("en@evil", "c.qm", "c"))
            << QStringList{"en@evil"} << QStringList{"../xa", "x/b"};
        QTest::newRow("built-in keeps no statistics")
            << indexWith(entry("de", "de.qm", "d", ",\"translated\":5,\"untranslated\":5")) << QStringList{"de"} << QStringList{};
    }

    void index()
    {
        QFETCH(QByteArray, index);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // Written before the model exists and with no base address, so the index can come only
        // from the folder.
        TestUtil::writeFile(m_data->filePath("translations/index_v2.json"), index);
        auto languages = model();
        for (const QString& key : present)
            QVERIFY2(languages->language(key), qPrintable(key));
        for (const QString& key : absent)
            QVERIFY2(!languages->language(key), qPrintable(key));
        // Matters for the statistics row, where the index gives "de" 5 translated and 5
        // untranslated: the total must stay 0 and not become 10.
        if (const Language* de = languages->language("de"))
            QCOMPARE(de->total, 0u);
    }

    void completeness()
    {
        // For xa the total is 50 + 100 + 50 = 200, and 50 of 200 gives 25.0%. For xb the text
        // "many" counts as 0 and the absent untranslated count too, so 200 of 200 gives 100.0%.
        // For xd the total is 0, which must lead to an empty text and not to a division.
        TestUtil::writeFile(m_data->filePath("translations/index_v2.json"),
                            indexWith(entry("xa", "a.qm", "a", ",\"translated\":50,\"untranslated\":100,\"fuzzy\":50") + "," +
                                      entry("xb", "b.qm", "b", ",\"translated\":200,\"fuzzy\":\"many\"") + "," + entry("xc", "c.qm", "c") +
                                      "," + entry("xd", "d.qm", "d", ",\"translated\":0,\"untranslated\":0,\"fuzzy\":0")));
        auto languages = model();
        // Without counts nothing is known about a language, so no figure is shown.
        QCOMPARE(languages->index(languages->findLanguage("xc"), 1).data().toString(), QString());
        QCOMPARE(languages->index(languages->findLanguage("xd"), 1).data().toString(), QString());
        QCOMPARE(languages->index(languages->findLanguage("xa"), 1).data().toString(), QStringLiteral("25.0%"));
        QCOMPARE(languages->language("xa")->total, 200u);
        QCOMPARE(languages->index(languages->findLanguage("xb"), 1).data().toString(), QStringLiteral("100.0%"));
        QCOMPARE(languages->index(languages->findLanguage("xa"), 0).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("xa:\n50 translated\n50 fuzzy\n200 total"));
    }

    void aReloadWithoutChangeAnnouncesNothing()
    {
        TestUtil::writeFile(m_data->filePath("translations/xx.po"), helloPo);
        auto languages = model();
        // The spies are attached after construction, so the signals of the first fill are not
        // counted and only the explicit reload is measured.
        QSignalSpy changed(languages.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(languages.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(languages.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy layout(languages.get(), &QAbstractItemModel::layoutChanged);
        languages->reloadLocalFiles();
        QCOMPARE(changed.size() + inserted.size() + removed.size() + layout.size(), 0);
    }

    void poLanguageTranslatesAndGoesWithItsFile()
    {
        // A language chosen before: folder changes reload the list.
        m_services->set("Language", "en_US");
        TestUtil::writeFile(m_data->filePath("translations/xx.po"), helloPo);
        auto languages = model();
        // Created before the switch so that it starts with "Hello" and has to be told about the
        // change.
        Page page;
        languages->selectLanguage("xx");
        QCOMPARE(languages->selectedLanguage(), QStringLiteral("xx"));
        // The translator is active as soon as selectLanguage() returns; only the page has to wait
        // for its event.
        QCOMPARE(hello(), QStringLiteral("Servus"));
        QTRY_COMPARE(page.text, QStringLiteral("Servus"));

        // Nothing calls reloadLocalFiles() here. The model must notice the removal by itself
        // through the event loop and, having lost the selected language, fall back to en_US.
        QVERIFY(QFile::remove(m_data->filePath("translations/xx.po")));
        QTRY_COMPARE(languages->selectedLanguage(), QStringLiteral("en_US"));
        QVERIFY(!languages->language("xx"));
        QCOMPARE(hello(), QStringLiteral("Hello"));
    }

    void folderFileBeforeTheBuiltin()
    {
        // The fixture's bytes are stored under the name of a built-in language, so "Hallo" after
        // the selection shows that the folder's file was loaded.
        TestUtil::writeFile(m_data->filePath("translations/zvt_de.qm"), fixtureQm());
        auto languages = model();
        languages->selectLanguage("de");
        QCOMPARE(hello(), QStringLiteral("Hallo"));
        languages->selectLanguage("en_US");
        QCOMPARE(hello(), QStringLiteral("Hello"));
    }

    void emptyBaseDownloadsNothing()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        auto languages = model();
        languages->downloadIndex();
        languages->updateLanguage("en_US");
        languages->updateLanguage("de");
        // Runs the event loop for a moment, so that work deferred by the three calls gets its turn
        // before the requests are counted.
        QTest::qWait(50);
        QCOMPARE(server.requests().size(), 0);
    }

    // A first start: the index comes, the system's language is chosen and written.
    void indexSelectsTheSystemLanguage()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        // The route is set before the model is built, because giving a base address is enough to
        // start the index download; the test never calls downloadIndex(). The stored Language is
        // left empty, which makes this a first start.
        server.route("/tr/index_v2.json", TestHttpServer::Response::ok(indexWith(entry("xq", "zvt_xq.qm", fixtureQm()))));
        auto languages = model(server.url("/tr/").toString());
        QTRY_VERIFY(languages->language("xq"));
        QCOMPARE(languages->selectedLanguage(), QStringLiteral("de"));
        QCOMPARE(m_services->settingsStore().get("Language").toString(), QStringLiteral("de"));
        // Being listed in the index does not fetch a language's file.
        QCOMPARE(server.requestsTo("/tr/zvt_xq.qm").size(), 0);
    }

    void downloadedTranslationIsUsed()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        // With a language already stored, the arriving index does not take the first-start path
        // that would choose "de".
        m_services->set("Language", "en_US");
        server.route("/tr/index_v2.json", TestHttpServer::Response::ok(indexWith(entry("xq", "zvt_xq.qm", fixtureQm()))));
        server.route("/tr/zvt_xq.qm", TestHttpServer::Response::ok(fixtureQm()));
        auto languages = model(server.url("/tr/").toString());
        QTRY_VERIFY(languages->language("xq"));
        QCOMPARE(languages->language("xq")->localFileType, Language::FileType::NONE);
        // Selected while there is no local file yet. When the download finishes, the model must
        // load the new file for the language already selected, as no second selection follows.
        languages->selectLanguage("xq");
        languages->updateLanguage("xq");
        QTRY_COMPARE(hello(), QStringLiteral("Hallo"));
        QCOMPARE(languages->language("xq")->localFileType, Language::FileType::QM);
        QCOMPARE(QFile(m_data->filePath("translations/zvt_xq.qm")).size(), fixtureQm().size());
        // Ends on the source language, since translators are installed on the application object
        // that all tests share.
        languages->selectLanguage("en_US");
    }

    void wrongChecksumLeavesTheFolder()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        m_services->set("Language", "en_US");
        // The checksum and size belong to "other bytes" while the server sends the fixture, so the
        // transfer itself succeeds and the content check must reject it.
        server.route("/tr/index_v2.json", TestHttpServer::Response::ok(indexWith(entry("xq", "zvt_xq.qm", "other bytes"))));
        server.route("/tr/zvt_xq.qm", TestHttpServer::Response::ok(fixtureQm()));
        auto languages = model(server.url("/tr/").toString());
        QTRY_VERIFY(languages->language("xq"));
        // Taken after the index has arrived, so only the failed download could change the listing.
        // Hidden files are included to catch a leftover partial file.
        const QStringList before = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
        MessageCapture log;
        languages->updateLanguage("xq");
        QTRY_COMPARE(log.countContaining(QtCriticalMsg, "Translations Download Failed:"), 1);
        // Proves that the file was really requested; the lower bound leaves room for retries.
        QVERIFY(server.requestsTo("/tr/zvt_xq.qm").size() >= 1);
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), before);
    }

    void quickUpdatesDownloadTwice()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        m_services->set("Language", "en_US");
        server.route("/tr/index_v2.json", TestHttpServer::Response::ok(indexWith(entry("xa", "a.qm", "a") + "," + entry("xb", "b.qm", "b") +
                                                                                 "," + entry("xc", "c.qm", "c"))));
        // Character 4 of "/tr/a.qm" is "a", so each file's body is the one letter its index entry
        // was computed from.
        for (const char* file : {"/tr/a.qm", "/tr/b.qm", "/tr/c.qm"})
            server.route(file, TestHttpServer::Response::ok(QByteArray(file).mid(4, 1)));
        auto languages = model(server.url("/tr/").toString());
        QTRY_VERIFY(languages->language("xc"));
        languages->updateLanguage("xa");
        // The three calls follow each other without the event loop running. The first download is
        // under way, xb waits, and xc takes the waiting place, so xb is never fetched and two
        // requests remain.
        languages->updateLanguage("xb");
        languages->updateLanguage("xc");
        // Waits for the last file, because xa was started earlier and must be there by then. The
        // stored name is built from the key, not from the index's file name: c.qm becomes
        // zvt_xc.qm.
        QTRY_VERIFY(QFileInfo::exists(m_data->filePath("translations/zvt_xc.qm")));
        QVERIFY(QFileInfo::exists(m_data->filePath("translations/zvt_xa.qm")));
        QVERIFY(!QFileInfo::exists(m_data->filePath("translations/zvt_xb.qm")));
        QCOMPARE(server.requestsTo("/tr/a.qm").size() + server.requestsTo("/tr/b.qm").size() + server.requestsTo("/tr/c.qm").size(), 2);
    }

    void widgetSwitchesOncePerPass()
    {
        TestUtil::writeFile(m_data->filePath("translations/xx.po"), helloPo);
        auto languages = model();
        Page page;
        LanguageSelectionWidget widget(nullptr, languages.get());
        widget.retranslate();
        auto* view = widget.findChild<QTreeView*>("languageView");
        QVERIFY(view);
        QCOMPARE(widget.getSelectedLanguageKey(), QStringLiteral("en_US"));
        // Imitates quick scrolling: with xx below, five rows become current before the event loop
        // runs again.
        for (const char* key : {"fr", "it", "es", "nl"})
            view->setCurrentIndex(languages->index(languages->findLanguage(key), 0));
        view->setCurrentIndex(languages->index(languages->findLanguage("xx"), 0));
        // Still the old language, because the view's change only schedules the switch. The next
        // line lets the loop run, and only the last row, xx, may remain as the result.
        QCOMPARE(languages->selectedLanguage(), QStringLiteral("en_US"));
        QTRY_COMPARE(languages->selectedLanguage(), QStringLiteral("xx"));
        QTRY_COMPARE(page.text, QStringLiteral("Servus"));
        QVERIFY(page.retranslations >= 1);
        QCOMPARE(widget.getSelectedLanguageKey(), QStringLiteral("xx"));
        // Switching through the widget does not write the setting, whereas the check box below
        // stores its value at once.
        QVERIFY(m_services->settingsStore().get("Language").toString().isEmpty());

        auto* box = widget.findChild<QCheckBox*>("formatCheckbox");
        QVERIFY(box && !box->isChecked());
        box->setChecked(true);
        QCOMPARE(m_services->settingsStore().get("UseSystemLocale").toBool(), true);
        // Changing the format option must leave the chosen translation active.
        QCOMPARE(hello(), QStringLiteral("Servus"));
        languages->selectLanguage("en_US");
    }
};

int main(int argc, char** argv)
{
    // The variable lets portugueseSystemLeadsWithBothKeys() give its child process another locale.
    const QByteArray locale = qEnvironmentVariableIsSet("TARVEL_TEST_LOCALE") ? qgetenv("TARVEL_TEST_LOCALE") : "de_DE.UTF-8";
    // Both variables must be set before QApplication is created, because Qt picks up the system
    // locale from the environment at start. LC_ALL takes precedence over LANG.
    qputenv("LC_ALL", locale);
    qputenv("LANG", locale);
    QApplication app(argc, argv);
    TranslationsModelTest test;
    // The arguments are passed on so that a test name on the command line, as the child process
    // gets, limits the run to that function.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_TranslationsModel.moc"
