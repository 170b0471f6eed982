/*
 * Runs the new-instance dialog without a user and checks what its host gets from it: name, group,
 * icon key, task and result. The init slot builds a new fixture for each run, and the dialogs are
 * made on top of it. Pages feed the dialog through setSuggestedPack, setSuggestedIcon and
 * suggestIconFile, so the tests call these directly, after moving to a page that suggests nothing
 * and could not overwrite them. The dialog owns a suggested task until another replaces it, it is
 * withdrawn, the dialog dies or takeTask hands it over. Accepting or rejecting then ends the
 * dialog, with a signal when embedded and as a plain dialog result otherwise.
 */
#include <QComboBox>
#include <QListView>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "DialogAnswers.h"
#include "NewInstanceFixture.h"
#include "SizeChecks.h"
#include "dialogs/IconPickerDialog.h"
#include "pages/modplatform/ImportPage.h"

namespace {
// A creation task that makes nothing; the dialog only holds it.
class StubTask : public InstanceTask {
    Q_OBJECT
protected:
    void executeTask() override { emitSucceeded(); }
};

// QIcon has no equality operator, so icons are compared by their pixels. The fixed size and the
// conversion to one format keep two pictures of the same icon from differing just in how they are
// stored.
QImage iconImage(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Shows what the user sees on the button, which can differ from iconKey(): a page's icon changes
// the button but not the key.
QImage buttonImage(NewInstanceDialog& dialog)
{
    return iconImage(dialog.findChild<QToolButton*>(QStringLiteral("iconButton"))->icon());
}

// Picks the icon of that key in the icon picker and accepts it, as the user would.
DialogAnswers::Answer pickIcon(const QString& key)
{
    // The key is captured by value because the answer runs later, when the picker opens, and the
    // caller's string may be gone by then.
    return [key](QDialog* dialog) -> int {
        auto* view = dialog->findChild<QListView*>(QStringLiteral("iconView"));
        for (int row = 0; view && row < view->model()->rowCount(); row++) {
            const QModelIndex index = view->model()->index(row, 0);
            if (index.data(Qt::UserRole).toString() == key)
                view->setCurrentIndex(index);
        }
        // OK is clicked whether or not a row matched, so a key missing from the list leaves the
        // picker's own selection in place and shows up as a wrong key in the test.
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return dialog->result();
    };
}
}  // namespace

// The new-instance dialog itself: its header card, page list, suggestions and results.
class NewInstanceDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<NewInstanceFixture> m_fixture;

    // A dialog on the templates page, which (with no templates) suggests nothing by itself.
    static void onQuietPage(NewInstanceDialog& dialog) { dialog.findChild<PageContainer*>()->selectPage(QStringLiteral("templates")); }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each of its data rows, so no
    // setting, group or icon carries over from one row to the next.
    void init()
    {
        m_fixture = std::make_unique<NewInstanceFixture>();
        QVERIFY(m_fixture->listening);
    }
    void cleanup() { m_fixture.reset(); }

    // The box holds the blank entry first, then the initial group if the list does not know it,
    // then the known groups. The selected row is the one that holds the initial group.
    void groupBox_data()
    {
        QTest::addColumn<QString>("initialGroup");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("selected");
        QTest::newRow("empty group") << "" << QStringList{"", "Alpha", "Beta"} << 0;
        QTest::newRow("known group") << "Beta" << QStringList{"", "Alpha", "Beta"} << 2;
        QTest::newRow("new group goes second") << "Gamma" << QStringList{"", "Gamma", "Alpha", "Beta"} << 1;
        // Group names are compared with case, so "alpha" is a new group beside "Alpha" and takes
        // row 1 itself.
        QTest::newRow("case matters") << "alpha" << QStringList{"", "alpha", "Alpha", "Beta"} << 1;
    }
    void groupBox()
    {
        QFETCH(QString, initialGroup);
        QFETCH(QStringList, items);
        QFETCH(int, selected);
        for (const char* id : {"a", "b"})
            TestUtil::writeFile(QStringLiteral("instances/%1/instance.cfg").arg(QLatin1String(id)), "InstanceType=OneSix\n");
        // Both groups name an instance written just above. The files must be in place before the
        // list is reloaded, and the reload must come before the dialog is built and fills its box.
        TestUtil::writeFile(QStringLiteral("instances/instgroups.json"),
                            R"({"formatVersion":"1","groups":{"Alpha":{"instances":["a"]},"Beta":{"instances":["b"]}}})");
        m_fixture->reloadList();
        NewInstanceDialog dialog(initialGroup, {}, {}, nullptr, true);
        auto* box = dialog.findChild<QComboBox*>(QStringLiteral("groupBox"));
        QStringList shown;
        for (int row = 0; row < box->count(); row++)
            shown.append(box->itemText(row));
        QCOMPARE(shown, items);
        QCOMPARE(box->currentIndex(), selected);
        // The group handed to the host is the text of the selected row, so the blank first row
        // means no group; the placeholder says so to the user.
        QCOMPARE(dialog.instGroup(), items.at(selected));
        QCOMPARE(box->lineEdit()->placeholderText(), QStringLiteral("No group"));
    }

    void pagesAndStartPage_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("page");
        QTest::newRow("no url") << ""
                                << "vanilla";
        QTest::newRow("url") << "https://example.invalid/packs/Pack.zip"
                             << "import";
    }
    void pagesAndStartPage()
    {
        QFETCH(QString, url);
        QFETCH(QString, page);
        NewInstanceDialog dialog(QString(), url, {{"pack_id", "7"}}, nullptr, true);
        auto* container = dialog.findChild<PageContainer*>();
        QStringList ids;
        // A page that is not there leaves an empty string in its place, so a failed comparison
        // shows which id is absent.
        for (const char* id : {"vanilla", "templates", "import", "atl", "legacy_ftb", "import_ftb"})
            ids.append(container->getPage(QString::fromLatin1(id)) ? QString::fromLatin1(id) : QString());
        QCOMPARE(ids, (QStringList{"vanilla", "templates", "import", "atl", "legacy_ftb", "import_ftb"}));
        // Without a CurseForge key the modpack platforms bring no CurseForge page.
        QVERIFY(!container->getPage(QStringLiteral("flame")));
        QVERIFY(container->getPage(QStringLiteral("modrinth")));
        QVERIFY(container->getPage(QStringLiteral("technic")));
        QVERIFY(container->getPage(QStringLiteral("ftb")));
        // The six ids above and the three platform pages make nine, so an extra page fails here
        // even if no check names it.
        QCOMPARE(container->pageModel()->rowCount(), 9);
        QCOMPARE(NewInstanceFixture::currentPageId(dialog), page);
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("modpackEdit"))->text(), url);
        QCOMPARE(container->captionLabel()->text(), QStringLiteral("SOURCE"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("New Instance"));
        QCOMPARE(dialog.dialogTitle(), QStringLiteral("New Instance"));
        if (!url.isEmpty()) {
            // The link suggests its import at once, under its file name.
            QCOMPARE(dialog.suggestedName(), QStringLiteral("Pack"));
            // OK is already on with nothing typed: the link brings both things it needs, a name
            // ("Pack" from Pack.zip) and a task.
            QVERIFY(NewInstanceFixture::okButton(dialog)->isEnabled());
        }
    }

    // OK needs a task and a name that is not blank. The typed name counts if something is left of
    // it after trimming, otherwise the trimmed suggestion does.
    void nameAndOkRule_data()
    {
        QTest::addColumn<QString>("suggestion");
        QTest::addColumn<bool>("withTask");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::newRow("suggestion") << "1.20.1" << true << ""
                                    << "1.20.1" << true;
        QTest::newRow("typed name wins") << "1.20.1" << true << " Mine "
                                         << "Mine" << true;
        QTest::newRow("blanks count as empty") << "1.20.1" << true << "   "
                                               << "1.20.1" << true;
        QTest::newRow("blank suggestion") << "  " << true << ""
                                          << "" << false;
        QTest::newRow("blank suggestion, typed") << "  " << true << "x"
                                                 << "x" << true;
        // The typed name is still reported without a task; only OK is held back.
        QTest::newRow("no task") << "1.20.1" << false << "Mine"
                                 << "Mine" << false;
    }
    void nameAndOkRule()
    {
        QFETCH(QString, suggestion);
        QFETCH(bool, withTask);
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(bool, ok);
        NewInstanceDialog dialog(QString(), {}, {}, nullptr, true);
        onQuietPage(dialog);
        // The dialog takes over the stub and deletes it, so the test must not delete it as well. A
        // null task stands for a page that has a name but nothing to create yet.
        dialog.setSuggestedPack(suggestion, withTask ? new StubTask : nullptr);
        QTest::keyClicks(NewInstanceFixture::nameBox(dialog), typed);
        QCOMPARE(dialog.instName(), name);
        QCOMPARE(dialog.suggestedName(), suggestion.trimmed());
        QCOMPARE(NewInstanceFixture::okButton(dialog)->isEnabled(), ok);
        // Clearing the box brings the suggestion back.
        NewInstanceFixture::nameBox(dialog)->clear();
        QCOMPARE(dialog.instName(), suggestion.trimmed());
        // Once the box is empty only the suggestion counts. In the row with a blank suggestion and
        // "x" typed, OK was on above and goes off here.
        QCOMPARE(NewInstanceFixture::okButton(dialog)->isEnabled(), withTask && !suggestion.trimmed().isEmpty());
    }

    // QPointer turns null when its object is deleted, so first and second show whether the dialog
    // freed a task, without the test owning one.
    void suggestionsReplaceTasks()
    {
        NewInstanceDialog dialog(QString(), {}, {}, nullptr, true);
        onQuietPage(dialog);
        QPointer<InstanceTask> first = new StubTask;
        dialog.setSuggestedPack(QStringLiteral("Pack"), QStringLiteral("1.2"), first);
        QCOMPARE(dialog.packVersion(), QStringLiteral("1.2"));
        QVERIFY(NewInstanceFixture::okButton(dialog)->isEnabled());
        QPointer<InstanceTask> second = new StubTask;
        // This overload carries no version, so the "1.2" of the previous suggestion must go as
        // well or it would be reported for the wrong pack.
        dialog.setSuggestedPack(QStringLiteral("Other"), second);
        // No event loop runs between the call and this check, so the old task has to be gone by
        // the time setSuggestedPack returns.
        QVERIFY(!first);
        QVERIFY(dialog.packVersion().isEmpty());
        QCOMPARE(dialog.suggestedName(), QStringLiteral("Other"));
        // Without arguments the call withdraws the suggestion: the task is deleted, OK goes off
        // and there is nothing left to take.
        dialog.setSuggestedPack();
        QVERIFY(!second);
        QVERIFY(!NewInstanceFixture::okButton(dialog)->isEnabled());
        QVERIFY(!dialog.takeTask());
    }

    void heldTaskLifetime_data()
    {
        QTest::addColumn<bool>("taken");
        QTest::newRow("closed without accepting") << false;
        QTest::newRow("taken by the host") << true;
    }
    void heldTaskLifetime()
    {
        QFETCH(bool, taken);
        QPointer<InstanceTask> task = new StubTask;
        // Declared outside the inner block so that a taken task outlives the dialog. It also frees
        // that task at the end, as the host would have to.
        std::unique_ptr<InstanceTask> owned;
        {
            NewInstanceDialog dialog(QString(), {}, {}, nullptr, true);
            onQuietPage(dialog);
            dialog.setSuggestedPack(QStringLiteral("Pack"), task);
            // A page that is left keeps its suggestion until the next one: the import page with a
            // folder in its box suggests nothing when it opens.
            dialog.findChild<QLineEdit*>(QStringLiteral("modpackEdit"))->setText(m_fixture->dir.path());
            dialog.findChild<PageContainer*>()->selectPage(QStringLiteral("import"));
            QVERIFY(task);
            QVERIFY(NewInstanceFixture::okButton(dialog)->isEnabled());
            QSignalSpy finished(&dialog, &NewInstanceDialog::embeddedFinished);
            if (taken) {
                NewInstanceFixture::okButton(dialog)->click();
                QCOMPARE(finished.value(0).value(0).toInt(), 1);
                // takeTask passes ownership to the caller and leaves the dialog empty. The second
                // call must give null, or two owners would delete the same task.
                owned.reset(dialog.takeTask());
                QCOMPARE(owned.get(), task.data());
                QVERIFY(!dialog.takeTask());
            } else {
                dialog.reject();
                QCOMPARE(finished.value(0).value(0).toInt(), 0);
            }
        }
        // The dialog is destroyed by now. A task that nobody took went with it and the pointer is
        // null; a taken one is still alive in owned.
        QCOMPARE(bool(task), taken);
    }

    void buttonsAndResults_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("okText");
        QTest::addColumn<QString>("cancelText");
        QTest::addColumn<QString>("header");
        // Button texts include the & that marks the shortcut letter. Embedded, the page header
        // also carries the dialog's title in front, since there is no window title bar of its own
        // to show it.
        QTest::newRow("embedded, accepted") << true << true << "&Create Instance"
                                            << "&Back"
                                            << "New Instance > Templates";
        QTest::newRow("embedded, rejected") << true << false << "&Create Instance"
                                            << "&Back"
                                            << "New Instance > Templates";
        QTest::newRow("window, accepted") << false << true << "OK"
                                          << "Cancel"
                                          << "Templates";
        QTest::newRow("window, rejected") << false << false << "OK"
                                          << "Cancel"
                                          << "Templates";
    }
    void buttonsAndResults()
    {
        QFETCH(bool, embedded);
        QFETCH(bool, accept);
        QFETCH(QString, okText);
        QFETCH(QString, cancelText);
        QFETCH(QString, header);
        NewInstanceDialog dialog(QString(), {}, {}, nullptr, embedded);
        onQuietPage(dialog);
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QCOMPARE(buttons->button(QDialogButtonBox::Ok)->text(), okText);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), cancelText);
        QCOMPARE(buttons->button(QDialogButtonBox::Help)->text(), QStringLiteral("Help"));
        QCOMPARE(dialog.findChild<PageContainer*>()->headerLabel()->text(), header);
        QVERIFY(!buttons->button(QDialogButtonBox::Ok)->isEnabled());
        // OK must be enabled before the click below, because click() does nothing on a disabled
        // button.
        dialog.setSuggestedPack(QStringLiteral("Pack"), new StubTask);

        QSignalSpy finished(&dialog, &NewInstanceDialog::embeddedFinished);
        // The window case is shown first so that the later visibility check proves the dialog
        // closed itself.
        if (!embedded)
            dialog.show();
        buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        if (embedded) {
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.at(0).at(0).toInt(), accept ? 1 : 0);
        } else {
            // The two ways of ending do not mix: embeddedFinished belongs to the embedded dialog
            // alone, and a window reports through result(). The window's geometry is stored on
            // cancel as well as on OK.
            QVERIFY(finished.isEmpty());
            QCOMPARE(dialog.result(), accept ? int(QDialog::Accepted) : int(QDialog::Rejected));
            QVERIFY(!dialog.isVisible());
            QVERIFY(!m_fixture->services->settings()->get(QStringLiteral("NewInstanceGeometry")).toString().isEmpty());
        }
        // The visible page was closed on the way out.
        QVERIFY(!dialog.findChild<PageContainer*>()->selectedPage()->isOpen);
    }

    void storedGeometryComesBack()
    {
        QByteArray stored;
        {
            // The braces matter: with round brackets this line would declare a function that
            // returns a dialog.
            NewInstanceDialog dialog{QString()};
            QVERIFY2(SizeChecks::roomyFault(&dialog).isEmpty(), qPrintable(SizeChecks::roomyFault(&dialog)));
            dialog.resize(800, 600);
            dialog.reject();
            // The setting holds the geometry as base64 text. It is read after reject(), which is
            // what writes it, and kept outside the block so that the first dialog is gone before
            // the second one opens.
            stored =
                QByteArray::fromBase64(m_fixture->services->settings()->get(QStringLiteral("NewInstanceGeometry")).toString().toLatin1());
        }
        QVERIFY(!stored.isEmpty());
        NewInstanceDialog dialog{QString()};
        // The size the user left, not the default one, is what the second dialog opens with.
        QCOMPARE(dialog.size(), QSize(800, 600));
    }

    void pickedIcon()
    {
        // An icon's key is its file name without the ending, so these two become "blue" and "red".
        m_fixture->addIcon(QStringLiteral("blue.png"), Qt::blue);
        m_fixture->addIcon(QStringLiteral("red.png"), Qt::red);
        NewInstanceDialog dialog(QString(), {}, {}, nullptr, true);
        onQuietPage(dialog);
        QCOMPARE(dialog.iconKey(), QStringLiteral("default"));
        {
            DialogAnswers answers;
            // The answer must be queued before the click, as the picker opens and is answered
            // while the click is still being handled; the check right after it already finds one
            // dialog seen.
            answers.queue(pickIcon(QStringLiteral("blue")));
            QTest::mouseClick(dialog.findChild<QToolButton*>(QStringLiteral("iconButton")), Qt::LeftButton);
            QCOMPARE(answers.seen().size(), 1);
        }
        QCOMPARE(dialog.iconKey(), QStringLiteral("blue"));
        const QImage blue = iconImage(m_fixture->icons->getIcon(QStringLiteral("blue")));
        QCOMPARE(buttonImage(dialog), blue);
        // A page that suggests "default" has no icon of its own to offer, so the user's choice
        // stays on the button.
        dialog.setSuggestedIcon(QStringLiteral("default"));
        QCOMPARE(buttonImage(dialog), blue);
        // A page's icon shows on the button; the key handed to the host stays the user's.
        dialog.setSuggestedIcon(QStringLiteral("red"));
        QCOMPARE(buttonImage(dialog), iconImage(m_fixture->icons->getIcon(QStringLiteral("red"))));
        QCOMPARE(dialog.iconKey(), QStringLiteral("blue"));
        // Withdrawing the task puts the key's icon back.
        dialog.setSuggestedPack();
        QCOMPARE(buttonImage(dialog), blue);
    }

    // A page's icon file shows on the button at once but is copied into the icon folder only when
    // the dialog is accepted with that suggestion still standing. Until then the key stays
    // "default", so a cancelled dialog leaves no stray icon behind.
    void importedIcon_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("installed");
        QTest::newRow("accepted") << "accept" << true;
        QTest::newRow("rejected") << "reject" << false;
        QTest::newRow("suggestion withdrawn") << "withdraw" << false;
        QTest::newRow("other icon suggested") << "suggest" << false;
    }
    void importedIcon()
    {
        QFETCH(QString, how);
        QFETCH(bool, installed);
        m_fixture->addIcon(QStringLiteral("red.png"), Qt::red);
        const QString logo =
            TestUtil::writeFile(m_fixture->dir.filePath(QStringLiteral("download/logo.png")), TestImage::png(16, 16, Qt::green));
        NewInstanceDialog dialog(QString(), {}, {}, nullptr, true);
        onQuietPage(dialog);
        dialog.setSuggestedPack(QStringLiteral("Pack"), new StubTask);
        // The second argument is the file name to store the icon under, apart from the name of the
        // download: logo.png becomes icons/Pack_7.png, with the key "Pack_7".
        dialog.suggestIconFile(logo, QStringLiteral("Pack_7.png"));
        QCOMPARE(buttonImage(dialog), iconImage(QIcon(logo)));
        if (how == QLatin1String("withdraw"))
            dialog.setSuggestedPack();
        if (how == QLatin1String("suggest"))
            dialog.setSuggestedIcon(QStringLiteral("red"));
        // The withdrawn and replaced cases are accepted too, straight through accept() and not
        // through the button. What stops the copy there is the lost suggestion and not a rejected
        // dialog.
        if (how == QLatin1String("reject"))
            dialog.reject();
        else
            dialog.accept();
        QCOMPARE(QFileInfo::exists(m_fixture->dir.filePath(QStringLiteral("icons/Pack_7.png"))), installed);
        // In the "suggest" row the key is "default" and not "red", as an icon suggested by key
        // never becomes the user's choice.
        QCOMPARE(dialog.iconKey(), installed ? QStringLiteral("Pack_7") : QStringLiteral("default"));
    }
};

// Both classes with Q_OBJECT are defined in this source file, so the moc output has to be included
// here, after their definitions.
QTEST_MAIN(NewInstanceDialogTest)
#include "tst_NewInstanceDialog.moc"
