/*
 * Drives a real SkinManageDialog through its child widgets, found by object name, with a temporary
 * skin folder and a fake identity server made anew for each test. The helpers put pictures into
 * the folder, choose one through the list view, or sign in an online account against the server.
 * Message boxes and the file picker are met by DialogAnswers, which must exist before the click or
 * key that opens them and records what it saw. Outcomes are read from the account, the files on
 * disk, the list model and the requests the server recorded.
 */
#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include "../accounts/AccountsTestServices.h"
#include "AccountList.h"
#include "DialogAnswers.h"
#include "FakeIdentityServer.h"
#include "UiShots.h"
#include "skins/SkinManageDialog.h"
#include "skins/SkinModel.h"

namespace {

// The same colour and size encode to the same bytes within a run, so tests call this again to get
// the expected content of a stored file.
QByteArray png(QRgb colour, QSize size = QSize(64, 64))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Whether a row of a picture holds ink: pixels far darker than the light background.
bool hasInk(const QImage& image, int y)
{
    // Lightness runs from 0 to 255. A grey of 100 at the edge of a letter counts as ink, one of
    // 128 does not, and a single dark pixel is enough for the row.
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y).lightness() < 110)
            return true;
    return false;
}

// Counts rows with ink, not the span from the highest to the lowest: a blank row between the dot
// of an i and its stem is left out.
int inkRows(const QImage& image)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y)
        rows += hasInk(image, y);
    return rows;
}

// The blank rows under the lowest ink.
int blankRowsBelowInk(const QImage& image)
{
    // In a picture 20 rows high whose lowest ink is in row 16 the loop stops at 16 and the result
    // is 19 - 16 = 3. Without ink y ends at -1 and the result is the full height, 20.
    int y = image.height() - 1;
    while (y >= 0 && !hasInk(image, y))
        --y;
    return image.height() - 1 - y;
}

}  // namespace

// The program registers its bundles at start; the default skin is in one.
static void initBundles()
{
    // The macro declares a function of the resource's name and does not work inside a namespace,
    // so this function stands outside the unnamed one above.
    Q_INIT_RESOURCE(tarvel);
}

class SkinManageDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AccountsTestServices> m_services;
    std::unique_ptr<FakeIdentityServer> m_server;
    // init() only sets this path; putSkin makes the folder when it needs it.
    QString m_skins;

    // Writes a 64 by 64 picture of one colour. The name is given without its suffix, as the skin
    // list names it. The tests call this before they build the dialog.
    void putSkin(const QString& name, QRgb colour)
    {
        QDir().mkpath(m_skins);
        QFile file(QDir(m_skins).filePath(name + QStringLiteral(".png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png(colour));
    }

    // Goes through the view's current index, as a user's click would, rather than telling the
    // dialog directly. The last check runs without a return to the event loop, so the dialog has
    // to follow the view at once.
    void select(SkinManageDialog& dialog, const QString& name)
    {
        auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
        const int row = dialog.skinList()->getSkinIndex(name);
        QVERIFY(row >= 0);
        view->setCurrentIndex(dialog.skinList()->index(row));
        QCOMPARE(dialog.selectedSkinName(), name);
    }

    // Runs a whole device code sign-in against the fake server. The result is null if the flow
    // fails or takes more than 20 seconds, so the caller has to check it.
    MinecraftAccountPtr signedInMicrosoftAccount()
    {
        m_server->pendingPolls = 0;
        auto account = makeShared<MinecraftAccount>();
        // The flow fills the data of the account it is given; the account is shared and outlives
        // the flow, which ends with this function.
        AuthFlow flow(account->accountData(), AuthFlow::Action::DeviceCode);
        QSignalSpy done(&flow, &Task::finished);
        flow.start();
        if (!done.wait(20000) || !flow.wasSuccessful())
            return nullptr;
        return account;
    }

private Q_SLOTS:
    void initTestCase() { initBundles(); }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_skins = m_dir->filePath(QStringLiteral("skins"));
        m_services = std::make_unique<AccountsTestServices>();
        m_server = std::make_unique<FakeIdentityServer>();
        QVERIFY(m_server->start());
        m_services->pointAt(*m_server);
        // Sends the dialog's files to the temporary folder. It has to be set before a test builds
        // its dialog.
        m_services->set(QStringLiteral("SkinsDir"), m_skins);
    }
    void cleanup()
    {
        // Taken down in the reverse order of init(). The folder goes last, because destroying the
        // QTemporaryDir deletes the files in it.
        m_server.reset();
        m_services.reset();
        m_dir.reset();
    }

    // Follows an offline skin all the way: chosen in the list, given a model, applied with OK,
    // then found in the account and in the saved account list.
    void offlineApplyStoresTheSkin()
    {
        putSkin(QStringLiteral("green"), qRgba(0, 200, 0, 255));
        AccountList accounts(nullptr);
        const QString file = m_dir->filePath(QStringLiteral("accounts.json"));
        // No test line saves the account: the list has to write this file by itself once the skin
        // has been applied.
        accounts.setListFilePath(file, true);
        auto account = MinecraftAccount::createOffline(QStringLiteral("Alex"));
        accounts.addAccount(account);
        SkinManageDialog dialog(nullptr, account);
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("offlineSkinNote")));
        // An account without capes still has one entry, the choice of no cape. The test waits for
        // it before it selects a skin, so that the dialog's deferred start cannot change the
        // selection afterwards.
        QTRY_COMPARE(dialog.findChild<QComboBox*>(QStringLiteral("capeCombo"))->count(), 1);
        select(dialog, QStringLiteral("green"));
        dialog.findChild<QRadioButton*>(QStringLiteral("alexBtn"))->setChecked(true);
        // The radio button acts on the selected skin at once, before OK is pressed.
        QCOMPARE(dialog.skinList()->skin(QStringLiteral("green"))->model(), SkinModel::SLIM);
        dialog.show();
        UiShots::save(&dialog, QStringLiteral("SkinManageDialog"));
        dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Equal bytes, not just equal pixels: the file is taken over as it is and not encoded
        // again.
        QCOMPARE(account->profile().skin.data, png(qRgba(0, 200, 0, 255)));
        QCOMPARE(account->profile().skin.variant, QStringLiteral("SLIM"));
        // The list may write later than the click, so the file is waited for.
        QTRY_VERIFY(QFile(file).exists());
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        // The account list is text, so the picture is kept in it as base64.
        QVERIFY(text.contains(png(qRgba(0, 200, 0, 255)).toBase64()));
        QVERIFY(text.contains("\"SLIM\""));
        // Applying a skin to an offline account must not talk to any service.
        QCOMPARE(m_server->http().requests().size(), 0);
    }

    void nothingSelectedRejects()
    {
        auto account = MinecraftAccount::createOffline(QStringLiteral("Alex"));
        SkinManageDialog dialog(nullptr, account);
        // The folder holds no skin and the account wears none, so there is nothing to apply.
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void embeddedBackEmitsZero()
    {
        auto account = MinecraftAccount::createOffline(QStringLiteral("Alex"));
        SkinManageDialog dialog(nullptr, account, true);
        dialog.show();
        QSignalSpy finished(&dialog, &SkinManageDialog::embeddedFinished);
        // The embedded dialog keeps the Cancel button of its box but labels it as the way back;
        // the ampersand only marks the shortcut letter.
        QPushButton* back = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel);
        QCOMPARE(back->text(), QStringLiteral("&Back"));
        back->click();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), 0);
        // Embedded, the dialog reports 0 and leaves itself visible; whoever embeds it decides what
        // is shown next.
        QVERIFY(dialog.isVisible());
    }

    void wornSkinCannotBeDeleted()
    {
        auto account = MinecraftAccount::createOffline(QStringLiteral("Alex"));
        // The worn skin exists in the account alone, no file is put down for it, yet the list must
        // offer an entry for it.
        account->profile().skin.url = QStringLiteral("https://textures.example/worn");
        account->profile().skin.data = png(qRgba(1, 2, 3, 255));
        putSkin(QStringLiteral("other"), qRgba(9, 9, 9, 255));
        SkinManageDialog dialog(nullptr, account);
        const int worn = dialog.skinList()->getSelectedAccountSkin();
        QVERIFY(worn >= 0);
        // The test does not choose the name of this entry, so it is read from the model.
        const QString wornName = dialog.skinList()->index(worn).data().toString();
        // The deferred start selects the worn skin.
        QTRY_COMPARE(dialog.selectedSkinName(), wornName);
        // Has to exist before the key is pressed: the box opens within keyClick and is already on
        // record when the next line looks.
        DialogAnswers answers;
        auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Delete error"));
        QVERIFY(dialog.skinList()->skin(wornName));
        // Another skin: No keeps it, Yes deletes it.
        select(dialog, QStringLiteral("other"));
        // One queued answer serves one box, so each key press below gets its own.
        answers.queueButton(QMessageBox::No);
        QTest::keyClick(view, Qt::Key_Delete);
        QVERIFY(dialog.skinList()->skin(QStringLiteral("other")));
        answers.queueButton(QMessageBox::Yes);
        QTest::keyClick(view, Qt::Key_Delete);
        QVERIFY(!dialog.skinList()->skin(QStringLiteral("other")));
        // Box 0 was the refusal for the worn skin; boxes 1 and 2 are the two questions about the
        // other one.
        QCOMPARE(answers.seen().at(1).title, QStringLiteral("Confirm Deletion"));
    }

    // An offline account without a skin wears none of the imported ones: none is chosen at the
    // start, and the first one can be deleted like any other.
    // Each skin of the list shows its figure above its name.
    void listShowsThumbnails()
    {
        const QColor green(0, 200, 0);
        // The whole skin has this one colour, so any pixel of exactly this colour in the list
        // comes from the figure and not from the name or the background.
        putSkin(QStringLiteral("green"), green.rgba());
        auto account = MinecraftAccount::createOffline(QStringLiteral("Alex"));
        SkinManageDialog dialog(nullptr, account);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
        QTRY_VERIFY(dialog.skinList()->getSkinIndex(QStringLiteral("green")) >= 0);
        const QRect tile = view->visualRect(dialog.skinList()->index(dialog.skinList()->getSkinIndex(QStringLiteral("green"))));
        // Only the top 48 rows of the tile are taken, which leaves out the name under the figure.
        // With a tile 100 pixels wide that makes 4800 pixels to look through.
        const QImage shown = view->viewport()->grab(QRect(tile.topLeft(), QSize(tile.width(), 48))).toImage();
        int skinColoured = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                skinColoured += shown.pixelColor(x, y) == green;
        // The front and the back of the figure, 48 pixels high: far more than a few stray pixels.
        QVERIFY2(skinColoured > 400, qPrintable(QString::number(skinColoured)));
        UiShots::save(&dialog, QStringLiteral("SkinManageDialog-thumbnails"));
    }

    // Rename in place: the editor is as tall as its text, and a name the folder cannot take is
    // refused with the reason.
    void renameInPlace_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expectedNames");
        QTest::addColumn<QString>("refusal");  // the start of the text of the box, or empty
        // The names are listed in the order of a sort that ignores case, as the test sorts what it
        // finds. A refused name leaves both skins as they were.
        QTest::newRow("free name") << "Jumpy" << QStringList{"Jumpy", "other"} << QString();
        QTest::newRow("slash") << "a/b" << QStringList{"other", "Typical"}
                               << QStringLiteral("The name \"a/b\" cannot be used: a skin's name cannot hold");
        QTest::newRow("another skin's name") << "other" << QStringList{"other", "Typical"}
                                             << QStringLiteral("Another skin is already called \"other\".");
    }
    void renameInPlace()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expectedNames);
        QFETCH(QString, refusal);
        putSkin(QStringLiteral("Typical"), qRgba(0, 0, 200, 255));
        putSkin(QStringLiteral("other"), qRgba(0, 100, 0, 255));
        auto account = MinecraftAccount::createOffline(QStringLiteral("Alex"));
        SkinManageDialog dialog(nullptr, account);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
        QTRY_VERIFY(dialog.skinList()->getSkinIndex(QStringLiteral("Typical")) >= 0);
        select(dialog, QStringLiteral("Typical"));
        // F2 is the platform's usual key for editing; the editor it opens is a child of the view
        // and is found there by its name.
        QTest::keyClick(view, Qt::Key_F2);
        auto* editor = view->findChild<QTextEdit*>(QStringLiteral("renameEditor"));
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        QCOMPARE(editor->toPlainText(), QStringLiteral("Typical"));

        // The name drawn whole: as many rows of ink as the same text drawn freely in its font.
        editor->moveCursor(QTextCursor::End);
        // The move to the end dropped the selection, and a width of zero hides the caret. Either
        // could put dark pixels into rows without letters.
        editor->setCursorWidth(0);
        const int frame = editor->frameWidth();
        // The frame is cut off, since its lines could count as ink.
        const QImage shown = editor->grab().toImage().copy(editor->rect().adjusted(frame, frame, -frame, -frame));
        // The baseline at row 60 of 100 leaves room on both sides, so nothing of this reference
        // text is cut.
        QImage free(200, 100, QImage::Format_RGB32);
        free.fill(Qt::white);
        {
            // The painter lives in a block of its own so that it has finished with the image
            // before the rows are counted.
            QPainter painter(&free);
            painter.setFont(editor->font());
            painter.setPen(Qt::black);
            painter.drawText(QPoint(10, 60), QStringLiteral("Typical"));
        }
        UiShots::save(view, QStringLiteral("SkinManageDialog-rename"));
        // "Typical" has tall letters as well as letters that reach below the line, so a cut at the
        // top or at the bottom would cost rows.
        QVERIFY2(inkRows(shown) == inkRows(free), qPrintable(QStringLiteral("%1 rows shown of %2").arg(inkRows(shown)).arg(inkRows(free))));
        // Not cut at the edge: the editor's margin is left under the letters.
        QVERIFY2(blankRowsBelowInk(shown) >= 2, qPrintable(QString::number(blankRowsBelowInk(shown))));

        DialogAnswers answers;
        // The typed keys replace the old name instead of being added after it.
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // A closed editor may be gone or merely hidden, because views release their editors with a
        // delayed delete. Either state will do.
        QTRY_VERIFY(!view->findChild<QTextEdit*>(QStringLiteral("renameEditor")) ||
                    !view->findChild<QTextEdit*>(QStringLiteral("renameEditor"))->isVisible());
        QStringList names;
        for (int row = 0; row < dialog.skinList()->rowCount(); ++row)
            names << dialog.skinList()->index(row).data().toString();
        // With case respected, "Typical" would come before "other", as capitals sort first, and
        // the expected lists would not match.
        names.sort(Qt::CaseInsensitive);
        QCOMPARE(names, expectedNames);
        if (refusal.isEmpty()) {
            // Zero boxes is true from the start, so a retrying check would pass at once. The pause
            // gives a late refusal time to appear.
            QTest::qWait(50);
            QCOMPARE(answers.seen().size(), 0);
        } else {
            QTRY_COMPARE(answers.seen().size(), 1);
            QCOMPARE(answers.seen().first().title, QStringLiteral("Rename failed"));
            // The expected text may be just a beginning: the row with the slash stops before the
            // characters that are listed.
            QVERIFY2(answers.seen().first().text.startsWith(refusal), qPrintable(answers.seen().first().text));
        }
    }

    // Without a skin to show, the flat preview shows the game's default skin, as the account's
    // card does, instead of nothing.
    void flatPreviewShowsTheDefaultSkinWithoutOne()
    {
        auto account = MinecraftAccount::createOffline(QStringLiteral("Alex"));
        SkinManageDialog dialog(nullptr, account);
        auto* preview = dialog.findChild<QLabel*>(QStringLiteral("flatPreview"));
        QVERIFY(preview);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Gives the deferred start time to run, so that the next check also shows that it selected
        // nothing.
        QTest::qWait(50);
        QCOMPARE(dialog.selectedSkinName(), QString());
        // The expected figure is made from the bundled picture with SkinModel's own functions, so
        // the colours are right even if that picture changes.
        const QImage figure =
            SkinModel::generatePreviews(SkinModel::improveSkin(QImage(QStringLiteral(":/tarvel/default_offline_skin.png"))), false);
        QVERIFY(!figure.isNull());
        // Opaque colours only: a translucent pixel blends with the label's background and would
        // not be found again in the grabbed picture.
        QSet<QRgb> colours;
        for (int y = 0; y < figure.height(); ++y)
            for (int x = 0; x < figure.width(); ++x)
                if (qAlpha(figure.pixel(x, y)) == 255)
                    colours.insert(figure.pixel(x, y));
        // Brings the grabbed picture to the same 32 bit layout with alpha, so that its pixel
        // values can be looked up in the set.
        const QImage shown = preview->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        int ofTheFigure = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                ofTheFigure += colours.contains(shown.pixel(x, y));
        UiShots::save(&dialog, QStringLiteral("SkinManageDialog-default"));
        // The figure has to fill more than a twentieth of the label: over 1000 pixels in a label
        // of 200 by 100.
        QVERIFY2(ofTheFigure > shown.width() * shown.height() / 20, qPrintable(QString::number(ofTheFigure)));
    }

    void offlineAccountWithoutSkinWearsNone()
    {
        putSkin(QStringLiteral("first"), qRgba(10, 10, 10, 255));
        putSkin(QStringLiteral("second"), qRgba(20, 20, 20, 255));
        auto account = MinecraftAccount::createOffline(QStringLiteral("Alex"));
        SkinManageDialog dialog(nullptr, account);
        auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
        QTRY_COMPARE(dialog.findChild<QComboBox*>(QStringLiteral("capeCombo"))->count(), 1);
        QCOMPARE(dialog.selectedSkinName(), QString());
        QVERIFY(!view->currentIndex().isValid());
        // The test does not rely on which of the two skins comes first, so it asks the list.
        const QString first = dialog.skinList()->index(0).data().toString();
        select(dialog, first);
        DialogAnswers answers;
        answers.queueButton(QMessageBox::Yes);
        // Unlike the worn skin of wornSkinCannotBeDeleted, this one brings up the question and
        // goes after a Yes.
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Confirm Deletion"));
        QVERIFY(!dialog.skinList()->skin(first));
    }

    // The upload comes first and the profile is read last, once everything is changed. In between
    // stands a cape request only if the chosen cape differs from the worn "cape-a": DELETE to take
    // it off, PUT to wear another.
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
        // Not the colour of the skin uploaded below, so the two pictures cannot be mistaken for
        // each other.
        m_server->skinPng = png(qRgba(5, 5, 5, 255));
        const MinecraftAccountPtr account = signedInMicrosoftAccount();
        QVERIFY(account);
        // The rows of the table count on this cape: were another one worn, "same cape" would also
        // send a request.
        QCOMPARE(account->currentCapeId(), QStringLiteral("cape-a"));
        putSkin(QStringLiteral("mine"), qRgba(0, 0, 200, 255));
        SkinManageDialog dialog(nullptr, account);
        QTRY_VERIFY(dialog.findChild<QComboBox*>(QStringLiteral("capeCombo"))->count() >= 1);
        select(dialog, QStringLiteral("mine"));
        // Set on the skin itself instead of in the combo box, because the cape to wear is kept
        // with each skin.
        dialog.skinList()->skin(QStringLiteral("mine"))->setCapeId(cape);
        // The sign-in has already sent requests of its own; only what comes after this mark
        // belongs to accept().
        const qsizetype before = m_server->http().requests().size();
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QStringList sent;
        const auto requests = m_server->http().requests();
        // Requests for other paths are passed over, so the comparison covers the order of the
        // profile calls alone.
        for (qsizetype i = before; i < requests.size(); ++i)
            if (requests.at(i).path.startsWith(QStringLiteral("/mc/minecraft/profile")))
                sent << QString::fromLatin1(requests.at(i).method) + QLatin1Char(' ') + requests.at(i).path;
        QCOMPARE(sent, paths);
        // The entry takes over the address the service gave the uploaded skin, which ties it to
        // the skin the account now wears.
        QCOMPARE(dialog.skinList()->skin(QStringLiteral("mine"))->url(), account->profile().skin.url);
    }

    void fileImport_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("added");
        QTest::newRow("64x32") << QSize(64, 32) << true;
        QTest::newRow("64x64") << QSize(64, 64) << true;
        // A square picture is not enough; its size has to be one of the two above.
        QTest::newRow("50x50") << QSize(50, 50) << false;
    }
    void fileImport()
    {
        QFETCH(QSize, size);
        QFETCH(bool, added);
        const QString source = m_dir->filePath(QStringLiteral("picked.png"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png(qRgba(0, 0, 90, 255), size));
        // Closed so that the whole picture is on disk before the dialog reads it.
        file.close();
        auto account = MinecraftAccount::createOffline(QStringLiteral("Alex"));
        SkinManageDialog dialog(nullptr, account);
        DialogAnswers answers;
        answers.queueFiles({source});
        dialog.findChild<QPushButton*>(QStringLiteral("fileBtn"))->click();
        // Checked without waiting: the file is in place, or refused, by the time the click
        // returns.
        QCOMPARE(QFileInfo::exists(QDir(m_skins).filePath(QStringLiteral("picked.png"))), added);
        if (added) {
            QTRY_VERIFY(dialog.skinList()->skin(QStringLiteral("picked")));
            // The file picker is itself on record as the first dialog, so a successful import
            // counts 1, and a refused one counts 2 with the message at index 1.
            QCOMPARE(answers.seen().size(), 1);
        } else {
            QTRY_COMPARE(answers.seen().size(), 2);
            QCOMPARE(answers.seen().at(1).title, QStringLiteral("Selected file is not a valid skin"));
            QCOMPARE(answers.seen().at(1).text, QStringLiteral("Skin images must be 64x64 or 64x32 pixel PNG files."));
        }
    }

    // An empty error marks a row that must succeed, and file is then the name to be found in the
    // folder. A "%1" in an error stands for the address that was typed.
    void urlImport_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("error");
        const QByteArray skin = png(qRgba(0, 120, 0, 255), QSize(64, 32));
        const QString notASkin = QStringLiteral("Skin images must be 64x64 or 64x32 pixel PNG files.");
        QTest::newRow("png") << "/skins/steve.png" << 200 << skin << "steve.png"
                             << "";
        // The address ends without a suffix, but the file gets one.
        QTest::newRow("no suffix") << "/skins/plain" << 200 << skin << "plain.png"
                                   << "";
        // putSkin lays down taken.png before each row, so the import has to move on to taken1.png.
        QTest::newRow("existing name kept") << "/skins/taken.png" << 200 << skin << "taken1.png"
                                            << "";
        QTest::newRow("not an image") << "/skins/text.png" << 200 << QByteArray("hello") << "" << notASkin;
        QTest::newRow("wrong size") << "/skins/big.png" << 200 << png(qRgba(1, 1, 1, 255), QSize(128, 128)) << "" << notASkin;
        QTest::newRow("missing") << "/skins/missing.png" << 404 << QByteArray() << ""
                                 << "Unable to download the skin: '%1'.";
        // 3 * 1024 * 1024 is 3145728 bytes. The expected text is that of a failed download, not
        // the one for a wrong picture.
        QTest::newRow("too large") << "/skins/huge.png" << 200 << QByteArray(3 * 1024 * 1024, 'x') << ""
                                   << "Unable to download the skin: '%1'.";
        // The picture itself would pass, but an address that ends in a slash gives no file name to
        // keep it under.
        QTest::newRow("folder address") << "/skins/" << 200 << skin << "" << notASkin;
    }
    void urlImport()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, file);
        QFETCH(QString, error);
        // A skin of the same name is there already and must stay as it was.
        const QByteArray taken = png(qRgba(200, 0, 0, 255));
        putSkin(QStringLiteral("taken"), qRgba(200, 0, 0, 255));
        m_server->http().route(
            path, status == 200 ? TestHttpServer::Response::ok(body, "image/png") : TestHttpServer::Response::withStatus(status));
        auto account = MinecraftAccount::createOffline(QStringLiteral("Alex"));
        SkinManageDialog dialog(nullptr, account);
        DialogAnswers answers;
        auto* line = dialog.findChild<QLineEdit*>(QStringLiteral("urlLine"));
        const QString typed = m_server->http().url(path).toString();
        line->setText(typed);
        dialog.findChild<QPushButton*>(QStringLiteral("urlBtn"))->click();
        if (error.isEmpty()) {
            // The click returns only after the download is done, so the file can be looked for at
            // once, while the list may take it up a little later.
            QVERIFY(QFileInfo::exists(QDir(m_skins).filePath(file)));
            QCOMPARE(line->text(), QString());
            QTRY_VERIFY(dialog.skinList()->skin(QFileInfo(file).completeBaseName()));
        } else {
            QTRY_COMPARE(answers.seen().size(), 1);
            QCOMPARE(answers.seen().first().title, QStringLiteral("URL is not a valid skin"));
            // The address is filled in only where the text has a place for it; arg() warns about a
            // text without one.
            QCOMPARE(answers.seen().first().text, error.contains(QLatin1String("%1")) ? error.arg(typed) : error);
            // The address stays in the line after a failure, so it can be corrected; a success
            // clears it.
            QCOMPARE(line->text(), typed);
            QStringList pngs = QDir(m_skins).entryList({QStringLiteral("*.png")}, QDir::Files);
            // A failed import leaves no file behind, not even a partial one under the .png suffix.
            QCOMPARE(pngs, QStringList{QStringLiteral("taken.png")});
        }
        QFile kept(QDir(m_skins).filePath(QStringLiteral("taken.png")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), taken);
        // An import without a file name would aim at the folder's own path, so the folder must
        // still be a folder.
        QVERIFY(QFileInfo(m_skins).isDir());
    }

    // None of these inputs may reach the download: each gets the same box, whether it names
    // another scheme or is no address at all.
    void urlImportOnlyFetchesWebAddresses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("file") << QStringLiteral("file:///etc/hostname");
        QTest::newRow("no scheme") << QStringLiteral("just words");
        QTest::newRow("empty") << QString();
    }
    void urlImportOnlyFetchesWebAddresses()
    {
        QFETCH(QString, typed);
        auto account = MinecraftAccount::createOffline(QStringLiteral("Alex"));
        SkinManageDialog dialog(nullptr, account);
        DialogAnswers answers;
        dialog.findChild<QLineEdit*>(QStringLiteral("urlLine"))->setText(typed);
        dialog.findChild<QPushButton*>(QStringLiteral("urlBtn"))->click();
        QTRY_COMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Invalid url"));
        QCOMPARE(answers.seen().first().text, QStringLiteral("Invalid url"));
        // A folder that was never made gives an empty list too.
        QVERIFY(QDir(m_skins).entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty());
    }

    // Cape addresses come from the services, a custom server's among them: only web addresses
    // are fetched, and no more than a skin may weigh.
    void capeDownloadsAreBounded_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("local file") << "file";
        QTest::newRow("too large") << "large";
    }
    void capeDownloadsAreBounded()
    {
        QFETCH(QString, kind);
        const QString local = m_dir->filePath(QStringLiteral("private.png"));
        QFile file(local);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A picture of a cape's proper size, so only the address can be the reason for its
        // refusal.
        file.write(png(qRgba(9, 9, 9, 255), QSize(64, 32)));
        file.close();
        m_server->http().route(QStringLiteral("/capes/huge.png"),
                               TestHttpServer::Response::ok(QByteArray(3 * 1024 * 1024, 'x'), "image/png"));
        auto account = MinecraftAccount::createOffline(QStringLiteral("Alex"));
        MinecraftCape cape;
        cape.id = QStringLiteral("cape");
        cape.alias = QStringLiteral("Cape");
        cape.url = kind == QLatin1String("file") ? QUrl::fromLocalFile(local).toString()
                                                 : m_server->http().url(QStringLiteral("/capes/huge.png")).toString();
        account->profile().capes.insert(cape.id, cape);
        DialogAnswers answers;
        SkinManageDialog dialog(nullptr, account);
        auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("capeCombo"));
        // The cape keeps its entry after the one for no cape, even though its picture was not
        // fetched.
        QTRY_COMPARE(combo->count(), 2);
        QVERIFY(combo->itemIcon(1).isNull());
        QVERIFY(dialog.capes().value(cape.id).isNull());
        // Nothing of the refused picture may stay in the folder where capes are kept.
        QCOMPARE(QDir(QDir(m_skins).filePath(QStringLiteral("capes"))).entryList(QDir::Files), QStringList());
    }

    // A custom server calls every player's cape "cape": each account still sees its own.
    void customServerCapesBelongToTheirAccount()
    {
        const QList<std::pair<QString, QRgb>> players{{QStringLiteral("Alice"), qRgba(250, 0, 0, 255)},
                                                      {QStringLiteral("Bob"), qRgba(0, 0, 250, 255)}};
        // Both rounds use the same skin folder, so Alice's cape is already on disk when Bob's
        // dialog looks for one with the same id.
        for (const auto& [name, colour] : players) {
            const QString path = QStringLiteral("/capes/%1.png").arg(name);
            m_server->http().route(path, TestHttpServer::Response::ok(png(colour, QSize(64, 32)), "image/png"));
            auto account = MinecraftAccount::createAuthlib(m_server->http().url(QStringLiteral("/auth")).toString());
            account->profile().name = name;
            // The id is worked out from the name, so the two accounts differ in it although their
            // capes do not.
            account->profile().id = MinecraftAccount::uuidFromUsername(name);
            MinecraftCape cape;
            cape.id = QStringLiteral("cape");
            cape.url = m_server->http().url(path).toString();
            account->profile().capes.insert(cape.id, cape);
            account->profile().currentCape = cape.id;
            SkinManageDialog dialog(nullptr, account);
            auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("capeCombo"));
            QTRY_COMPARE(combo->count(), 2);
            // Entry 0 is the choice of no cape, so the worn one is at 1.
            QCOMPARE(combo->currentIndex(), 1);
            // The picture has a single colour, so one pixel tells whose cape it is.
            QCOMPARE(dialog.capes().value(cape.id).pixel(5, 5), colour);
        }
        // One file for each player: had the second taken the place of the first, there would be
        // only one.
        QCOMPARE(QDir(QDir(m_skins).filePath(QStringLiteral("capes"))).entryList(QDir::Files).size(), 2);
    }

    void playerImportTakesTheProfileSkin()
    {
        m_server->skinPng = png(qRgba(0, 0, 250, 255));
        auto account = MinecraftAccount::createOffline(QStringLiteral("Alex"));
        SkinManageDialog dialog(nullptr, account);
        DialogAnswers answers;
        auto* line = dialog.findChild<QLineEdit*>(QStringLiteral("urlLine"));
        // The second round imports the same player again, which must neither add a copy nor open a
        // box.
        for (int round = 0; round < 2; ++round) {
            line->setText(QStringLiteral("TestPlayer"));
            dialog.findChild<QPushButton*>(QStringLiteral("userBtn"))->click();
            QCOMPARE(line->text(), QString());
            QTRY_VERIFY(dialog.skinList()->skin(QStringLiteral("TestPlayer")));
        }
        QCOMPARE(answers.seen().size(), 0);
        // The same skin twice is one entry; the profile says slim.
        QCOMPARE(QDir(m_skins).entryList({QStringLiteral("*.png")}, QDir::Files), QStringList{QStringLiteral("TestPlayer.png")});
        SkinModel* entry = dialog.skinList()->skin(QStringLiteral("TestPlayer"));
        QCOMPARE(entry->model(), SkinModel::SLIM);
        QCOMPARE(entry->url(), m_server->http().url(QStringLiteral("/textures/skin.png")).toString());
        QCOMPARE(entry->capeId(), QString());
        // Both rounds ask the server, so the second import does not rest on a remembered answer.
        QCOMPARE(m_server->lookedUpNames, (QStringList{QStringLiteral("TestPlayer"), QStringLiteral("TestPlayer")}));
    }

    void playerImportFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("lookupAnswer");
        QTest::addColumn<QSize>("skinSize");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("lookups");
        // The first failure is the one shown: the steps after it fail for want of an address.
        QTest::newRow("unknown player") << "Nobody" << QByteArray() << QSize(64, 64) << "failed to get user UUID" << 1;
        // The lookup succeeds here but gives nothing to go on with, so the import has to stop with
        // a reason of its own.
        QTest::newRow("empty id") << "TestPlayer" << QByteArray(R"({"id": ""})") << QSize(64, 64) << "user id is empty" << 1;
        QTest::newRow("lookup not json") << "TestPlayer" << QByteArray("nope") << QSize(64, 64) << "failed to parse get user UUID response"
                                         << 1;
        // The lookup gives an id, and the profile asked for with it does not exist: the failure
        // comes one step later than for an unknown player.
        QTest::newRow("unknown id") << "TestPlayer" << QByteArray(R"({"id": "ffff"})") << QSize(64, 64) << "failed to get user profile"
                                    << 1;
        QTest::newRow("skin of the wrong size") << "TestPlayer" << QByteArray() << QSize(50, 50) << "the skin is invalid" << 1;
        // An imported skin is saved under the player's name, so a name that reads as a path is
        // refused before any lookup, hence 0.
        QTest::newRow("not a player name") << "../../evil" << QByteArray() << QSize(64, 64) << "the name is not a valid player name" << 0;
        // 17 letters, one more than the 16 a player name may have.
        QTest::newRow("name too long") << "abcdefghijklmnopq" << QByteArray() << QSize(64, 64) << "the name is not a valid player name"
                                       << 0;
    }
    void playerImportFailures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, lookupAnswer);
        QFETCH(QSize, skinSize);
        QFETCH(QString, reason);
        QFETCH(int, lookups);
        m_server->skinPng = png(qRgba(0, 0, 250, 255), skinSize);
        m_server->lookupAnswer = lookupAnswer;
        auto account = MinecraftAccount::createOffline(QStringLiteral("Alex"));
        SkinManageDialog dialog(nullptr, account);
        DialogAnswers answers;
        dialog.findChild<QLineEdit*>(QStringLiteral("urlLine"))->setText(name);
        dialog.findChild<QPushButton*>(QStringLiteral("userBtn"))->click();
        // Exactly one box, however many later steps fail as well.
        QTRY_COMPARE(answers.seen().size(), 1);
        QCOMPARE(answers.seen().first().title, QStringLiteral("Username not found"));
        // Both values go in with one arg() call, which fills the two places in a single pass; a
        // name that held "%2" would not be filled in again.
        QCOMPARE(answers.seen().first().text, QStringLiteral("Unable to find the skin for '%1'\n because: %2.").arg(name, reason));
        QCOMPARE(int(m_server->lookedUpNames.size()), lookups);
        // No failure may leave a picture in the folder, the one with a wrong size included.
        QVERIFY(QDir(m_skins).entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty());
    }
};

// The macro supplies main() with an application object that the widgets need. The moc output
// follows the class, since a class with Q_OBJECT in a .cpp file has its meta-object code included
// there.
QTEST_MAIN(SkinManageDialogTest)
#include "tst_SkinManageDialog.moc"
