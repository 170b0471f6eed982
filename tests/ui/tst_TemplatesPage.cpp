/*
 * Drives the templates page inside a real NewInstanceDialog and checks what the user sees in the
 * list and what selecting, double-clicking and deleting a template lead to. Each test lays out its
 * files first, then builds the dialog and switches to the page. Paths are relative, so they land
 * in whatever folder is current. Tests that click also show the dialog and wait for its window,
 * because click positions come from the laid-out rows. The fixture is shared through one member
 * that is rebuilt around each test function and each data row.
 */
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "DialogAnswers.h"
#include "NewInstanceFixture.h"
#include "UiShots.h"
#include "pages/modplatform/TemplatesPage.h"

namespace {
// With empty metadata no JSON file is written at all, which is different from writing a broken
// one; the listing test relies on both cases.
void writeTemplate(const QString& folder, const QByteArray& metadata = {}, const QByteArray& config = "InstanceType=OneSix\n")
{
    TestUtil::writeFile(QStringLiteral("templates/%1/instance.cfg").arg(folder), config);
    if (!metadata.isEmpty())
        TestUtil::writeFile(QStringLiteral("templates/%1/tarvel-template.json").arg(folder), metadata);
}

// Keeps the rows in display order, so one comparison covers both the wording and the sorting.
QStringList itemTexts(QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); row++)
        texts.append(list->item(row)->text());
    return texts;
}
}  // namespace

// The templates page: the list of saved templates, the copy it suggests and deletion.
class TemplatesPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<NewInstanceFixture> m_fixture;

    // The lookup is by object name and yields null when nothing matches, so renaming the widget
    // means changing this string too.
    static QListWidget* list(NewInstanceDialog& dialog) { return dialog.findChild<QListWidget*>(QStringLiteral("templatesList")); }
    static TemplatesPage* page(NewInstanceDialog& dialog) { return dialog.findChild<TemplatesPage*>(); }
    static void open(NewInstanceDialog& dialog) { dialog.findChild<PageContainer*>()->selectPage(QStringLiteral("templates")); }

    // The dialog must already be on screen. Item rectangles are in viewport coordinates, so the
    // events go to the viewport and not to the list itself. With twice set, a plain click precedes
    // the double click, as with a real mouse.
    static void clickRow(NewInstanceDialog& dialog, int row, bool twice = false)
    {
        QListWidget* view = list(dialog);
        const QRect rect = view->visualItemRect(view->item(row));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        if (twice)
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<NewInstanceFixture>();
        // A failed check in init() makes Qt Test skip the test function, so no test runs on a
        // half-ready fixture.
        QVERIFY(m_fixture->listening);
    }
    // The dialogs are locals of the test functions, so they are already gone when the fixture is
    // dropped here.
    void cleanup() { m_fixture.reset(); }

    // The setup word selects which files listing() writes; "none" matches no branch there and so
    // leaves the folder missing. An empty items list also means that the placeholder label is
    // expected instead of the list.
    void listing_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("no templates folder") << "none" << QStringList{};
        QTest::newRow("no valid template") << "invalid" << QStringList{};
        QTest::newRow("no metadata") << "plain" << QStringList{"Plain  —  0 mod(s)"};
        QTest::newRow("full metadata") << "full" << QStringList{"Modded  —  Minecraft 1.20.1 · Fabric · 12 mod(s)"};
        // When the JSON cannot be parsed, the folder name stands in for the title and the count is
        // 0. "Not this" must not leak out of the readable first half.
        QTest::newRow("broken metadata") << "broken" << QStringList{"Broken  —  0 mod(s)"};
        // A loader id that is not recognised is left out of the line, while the game version and
        // the mod count stay.
        QTest::newRow("unknown loader") << "odd" << QStringList{"Odd  —  Minecraft 1.12.2 · 1 mod(s)"};
        QTest::newRow("sorted by name") << "several" << QStringList{"alpha  —  0 mod(s)", "beta  —  0 mod(s)", "gamma  —  0 mod(s)"};
    }
    void listing()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, items);
        if (setup == QLatin1String("invalid")) {
            // Two folders that must not be listed: one has no instance.cfg, the other has one but
            // its name starts with a dot.
            QDir().mkpath(QStringLiteral("templates/NoConfig/minecraft"));
            writeTemplate(QStringLiteral(".hidden"));
        } else if (setup == QLatin1String("plain")) {
            writeTemplate(QStringLiteral("Plain"));
        } else if (setup == QLatin1String("full")) {
            m_fixture->addIcon(QStringLiteral("red.png"), Qt::red);
            writeTemplate(QStringLiteral("modded"), R"({"name": "Modded", "iconKey": "red", "mcVersion": "1.20.1",
                "loaderId": "net.fabricmc.fabric-loader", "loaderVersion": "0.15.0", "modCount": 12})");
        } else if (setup == QLatin1String("broken")) {
            writeTemplate(QStringLiteral("Broken"), "{\"name\": \"Not this\", ");
        } else if (setup == QLatin1String("odd")) {
            writeTemplate(QStringLiteral("odd"), R"({"name": "Odd", "mcVersion": "1.12.2", "loaderId": "net.example", "modCount": 1})");
        } else if (setup == QLatin1String("several")) {
            // Written in reverse order, so the expected alphabetical list cannot come from
            // creation order.
            for (const char* name : {"gamma", "beta", "alpha"})
                writeTemplate(QString::fromLatin1(name));
        }
        NewInstanceDialog dialog(QString(), {}, {}, nullptr, true);
        open(dialog);
        QCOMPARE(itemTexts(list(dialog)), items);
        auto* empty = dialog.findChild<QLabel*>(QStringLiteral("templatesEmptyLabel"));
        // The dialog is not shown in this test, so isVisibleTo() is used: it tells whether the
        // widget would be visible once the dialog is. The label and the list must swap places,
        // never appear together.
        QCOMPARE(empty->isVisibleTo(&dialog), items.isEmpty());
        QCOMPARE(list(dialog)->isVisibleTo(&dialog), !items.isEmpty());
        if (items.isEmpty())
            QCOMPARE(empty->text(),
                     QStringLiteral("No templates yet.\n\nRight-click an instance and choose \"Save as template…\" to create one."));
        // Nothing is selected after opening: the page holds no task.
        QVERIFY(!NewInstanceFixture::okButton(dialog)->isEnabled());
        QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("deleteTemplateButton"))->isEnabled());
        if (setup == QLatin1String("full")) {
            QVERIFY(!list(dialog)->item(0)->icon().isNull());
            UiShots::save(&dialog, QStringLiteral("NewInstanceDialog-templates"));
        }
        if (setup == QLatin1String("plain"))
            QVERIFY(list(dialog)->item(0)->icon().isNull());
    }

    // Two templates share the title "Same", so only the row can tell them apart. The differing mod
    // counts tie each row's text to the template that the page reports for it.
    void equalNamesMapToTheirFolders()
    {
        writeTemplate(QStringLiteral("first"), R"({"name": "Same", "modCount": 1})");
        writeTemplate(QStringLiteral("second"), R"({"name": "Same", "modCount": 2})");
        NewInstanceDialog dialog(QString(), {}, {}, nullptr, true);
        open(dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(list(dialog)->count(), 2);
        QStringList folders;
        for (int row = 0; row < 2; row++) {
            clickRow(dialog, row);
            const auto chosen = page(dialog)->currentTemplate();
            QVERIFY(chosen);
            // For the template with modCount 2 this looks for "2 mod" in the row that was clicked.
            QVERIFY(list(dialog)->item(row)->text().contains(QString::number(chosen->modCount) + QStringLiteral(" mod")));
            folders.append(chosen->folderName);
        }
        // The order of equal names is left open, hence the sort. Both folders must still turn up,
        // so two rows cannot map to the same one.
        folders.sort();
        QCOMPARE(folders, (QStringList{"first", "second"}));
    }

    void doubleClickCreatesTheInstance()
    {
        m_fixture->addIcon(QStringLiteral("red.png"), Qt::red);
        // The config name differs from the metadata name, and the play time is not zero, so the
        // checks below can tell which values are carried over and which are replaced or reset.
        writeTemplate(QStringLiteral("Survival"), R"({"name": "Survival Kit", "iconKey": "red"})",
                      "InstanceType=OneSix\nname=Survival\ntotalTimePlayed=3600\nlastTimePlayed=60\nJvmArgs=-Xmx3G\n");
        TestUtil::writeFile(QStringLiteral("templates/Survival/zvt-pack.json"), R"({"formatVersion": 1, "components": []})");
        TestUtil::writeFile(QStringLiteral("templates/Survival/minecraft/saves/World/level.dat"), "level");
        TestUtil::writeFile(QStringLiteral("templates/Survival/minecraft/mods/a.jar"), "mod");
        TestUtil::writeFile(QStringLiteral("templates/Survival/minecraft/options.txt"), "fov:90");

        NewInstanceDialog dialog(QString(), {}, {}, nullptr, true);
        open(dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The spy has to be connected before the click, since the signal is expected during it. A
        // count of 1 also shows that the click before the double click does not finish the dialog
        // by itself.
        QSignalSpy finished(&dialog, &NewInstanceDialog::embeddedFinished);
        clickRow(dialog, 0, true);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), 1);
        QCOMPARE(dialog.suggestedName(), QStringLiteral("Survival Kit"));
        // The template's icon shows; the key handed over stays the user's.
        QCOMPARE(dialog.findChild<QToolButton*>(QStringLiteral("iconButton"))->icon().pixmap(16, 16).toImage(),
                 m_fixture->icons->getIcon(QStringLiteral("red")).pixmap(16, 16).toImage());
        QCOMPARE(dialog.iconKey(), QStringLiteral("default"));

        QString reason;
        const BaseInstance::Ptr instance = m_fixture->createFrom(dialog, &reason);
        QVERIFY2(instance, qPrintable(reason));
        QCOMPARE(instance->name(), QStringLiteral("Survival Kit"));
        // The template's 3600 seconds must not count for the new instance, whereas its JvmArgs
        // line is kept.
        QCOMPARE(instance->totalTimePlayed(), qint64(0));
        const QDir root(instance->instanceRoot());
        for (const char* file : {"minecraft/saves/World/level.dat", "minecraft/mods/a.jar", "minecraft/options.txt"})
            QVERIFY2(root.exists(QString::fromLatin1(file)), file);
        QVERIFY(TestUtil::readFile(root.filePath(QStringLiteral("instance.cfg"))).contains("JvmArgs=-Xmx3G"));
        // The template itself stays as it was.
        QVERIFY(QFileInfo::exists(QStringLiteral("templates/Survival/minecraft/mods/a.jar")));
    }

    void reopeningWithdrawsTheTask()
    {
        writeTemplate(QStringLiteral("Plain"));
        NewInstanceDialog dialog(QString(), {}, {}, nullptr, true);
        open(dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        clickRow(dialog, 0);
        QVERIFY(NewInstanceFixture::okButton(dialog)->isEnabled());
        QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("deleteTemplateButton"))->isEnabled());
        dialog.findChild<PageContainer*>()->selectPage(QStringLiteral("import"));
        open(dialog);
        // A list can keep a current item that is no longer selected, so either state counts as
        // nothing chosen.
        QVERIFY(!list(dialog)->currentItem() || !list(dialog)->currentItem()->isSelected());
        QVERIFY(!NewInstanceFixture::okButton(dialog)->isEnabled());
    }

    // "yes" is the answer given and "deleted" the expected result. They differ in the last two
    // rows: even after a Yes, a folder with ".." or a backslash in its name must stay. On Unix a
    // backslash is an ordinary character, so that name is one folder there.
    void deletion_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("yes") << "Plain" << true << true;
        QTest::newRow("no") << "Plain" << false << false;
        QTest::newRow("dots in the name") << "a..b" << true << false;
        QTest::newRow("backslash in the name") << "back\\slash" << true << false;
    }
    void deletion()
    {
        QFETCH(QString, folder);
        QFETCH(bool, yes);
        QFETCH(bool, deleted);
        writeTemplate(folder, R"({"name": "Doomed"})");
        NewInstanceDialog dialog(QString(), {}, {}, nullptr, true);
        open(dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        clickRow(dialog, 0);
        DialogAnswers answers;
        // Queued before the click because the confirmation opens and closes within it; seen() is
        // checked straight afterwards.
        answers.queueButton(yes ? QMessageBox::Yes : QMessageBox::No);
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("deleteTemplateButton")), Qt::LeftButton);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().at(0).title, QStringLiteral("Delete template"));
        QCOMPARE(answers.seen().at(0).text, QStringLiteral("Delete the template \"Doomed\"? This cannot be undone."));
        QCOMPARE(answers.seen().at(0).format, Qt::PlainText);  // the name may come from a pack
        // The prompt shows the title "Doomed", but the disk check uses the folder name. For "a..b"
        // with Yes, the folder still exists and the list still has 1 row.
        QCOMPARE(QFileInfo::exists(QStringLiteral("templates/") + folder), !deleted);
        QCOMPARE(list(dialog)->count(), deleted ? 0 : 1);
        QVERIFY(QFileInfo::exists(QStringLiteral("templates")));
        // A Yes always re-reads the list, which leaves nothing selected.
        QCOMPARE(NewInstanceFixture::okButton(dialog)->isEnabled(), !yes);
    }
};

// The .moc include after this is needed because the Q_OBJECT class is defined in a .cpp and not in
// a header.
QTEST_MAIN(TemplatesPageTest)
#include "tst_TemplatesPage.moc"
