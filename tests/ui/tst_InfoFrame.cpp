/*
 * Feeds names, descriptions, licences and links to an InfoFrame and reads back what its labels
 * hold, show or draw. Labels are found by object name, and links are followed or hovered by
 * emitting the label's own signals, without a mouse. Among the rules checked: long texts are cut
 * and open in one shared message box, plain text is escaped before it becomes markup, and the
 * frame hides when it has no text. Each test makes its own frame, so no state passes between them.
 */
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include "ShownText.h"
#include "ThemeContrast.h"
#include "UiShots.h"
#include "content/Mod.h"
#include "content/TexturePack.h"
#include "widgets/InfoFrame.h"

class InfoFrameTest : public QObject {
    Q_OBJECT

    static QLabel* label(InfoFrame& frame, const char* name) { return frame.findChild<QLabel*>(QString::fromLatin1(name)); }

    // The frame's message boxes are its children, so a closed box is still found here until it is
    // destroyed.
    static QList<QMessageBox*> boxes(InfoFrame& frame) { return frame.findChildren<QMessageBox*>(); }

    // A description whose HTML document has exactly that many characters (the paragraph separator counts).
    static QString descriptionOfDocumentLength(int length)
    {
        // A document counts its closing paragraph separator, so 289 letters make 290 characters.
        // The count is checked rather than assumed: a mismatch gives an empty string, which the
        // caller reports as a failure.
        const QString text(length - 1, QLatin1Char('d'));
        QTextDocument document;
        document.setHtml(text);
        return document.characterCount() == length ? text : QString();
    }

private Q_SLOTS:
    void descriptionCutAt290_data()
    {
        QTest::addColumn<int>("documentLength");
        QTest::addColumn<bool>("cut");
        // The two sides of the limit: 289 letters count as 290 and stay whole, 290 letters count
        // as 291 and are cut.
        QTest::newRow("290 whole") << 290 << false;
        QTest::newRow("291 cut") << 291 << true;
    }

    void descriptionCutAt290()
    {
        QFETCH(int, documentLength);
        QFETCH(bool, cut);

        InfoFrame frame;
        const QString text = descriptionOfDocumentLength(documentLength);
        QVERIFY(!text.isEmpty());
        frame.setDescription(text);
        auto* description = label(frame, "descriptionLabel");
        // The "#mod_desc" link is expected only in a cut text, so its presence tells whether the
        // cut took place.
        QCOMPARE(description->text().contains(QStringLiteral("#mod_desc")), cut);
        if (!cut) {
            QCOMPARE(description->text(), text);
            return;
        }
        // The label's markup is turned back into plain text, so the check covers what a reader
        // sees. In the 291 case the text has 290 letters: left(290) takes them all, and the three
        // dots follow.
        QTextDocument shown;
        shown.setHtml(description->text());
        QCOMPARE(shown.toPlainText(), text.left(290) + QStringLiteral("..."));

        // Any link of the cut text opens one selectable box with the whole text.
        Q_EMIT description->linkActivated(QStringLiteral("#mod_desc"));
        QCOMPARE(boxes(frame).size(), 1);
        QCOMPARE(boxes(frame).first()->text(), text);
        QVERIFY(boxes(frame).first()->textInteractionFlags() & Qt::TextSelectableByMouse);
        // button() gives null when the box has no OK button, which fails the check.
        QVERIFY(boxes(frame).first()->button(QMessageBox::Ok));
        UiShots::save(boxes(frame).first(), QStringLiteral("InfoFrame-fulltext"));
    }

    void oneBoxServesBothTexts()
    {
        InfoFrame frame;
        // Both texts are over the limit, so both labels get a link and share the box.
        const QString longDescription = QString(400, QLatin1Char('x'));
        // Repeated line feeds collapse: 291 characters after cleaning.
        const QString longLicense = QString(200, QLatin1Char('l')) + QStringLiteral("\n\n\n") + QString(90, QLatin1Char('m'));
        frame.setDescription(longDescription);
        frame.setLicense(longLicense);
        auto* license = label(frame, "licenseLabel");
        // The licence is cut to fit the limit with its dots: 200 letters, one line feed and 86
        // letters make 287, and three dots bring it to 290. The dots themselves are the link.
        QCOMPARE(license->text(), QStringLiteral("<html><body>") + QString(200, QLatin1Char('l')) + QStringLiteral("\n") +
                                      QString(86, QLatin1Char('m')) + QStringLiteral("<a href=\"#mod_desc\">...</a></body></html>"));

        Q_EMIT label(frame, "descriptionLabel")->linkActivated(QStringLiteral("#mod_desc"));
        Q_EMIT license->linkActivated(QStringLiteral("#mod_desc"));
        QCOMPARE(boxes(frame).size(), 1);
        // The licence has taken over the box the description opened. It appears as it was set,
        // with all three line feeds, not in the cleaned form.
        QCOMPARE(boxes(frame).first()->text(), longLicense);

        // Once closed, the next link opens a new box.
        QMessageBox* first = boxes(frame).first();
        // boxes() counts a closed box until it is destroyed. deleteLater() does that from the
        // event loop, so the count is polled, and "first" must not be used afterwards.
        first->done(QMessageBox::Ok);
        first->deleteLater();
        QTRY_COMPARE(boxes(frame).size(), 0);
        Q_EMIT license->linkActivated(QStringLiteral("#mod_desc"));
        QCOMPARE(boxes(frame).size(), 1);

        // A short licence of 290 characters is shown whole.
        frame.setLicense(QString(290, QLatin1Char('k')));
        // At the limit the text is set as it is, with neither the html wrapper nor a link.
        QCOMPARE(license->text(), QString(290, QLatin1Char('k')));
    }

    void hoverSetsToolTipsOnlyForWebLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("toolTip");
        QTest::newRow("https") << "https://example.org/issues"
                               << "https://example.org/issues";
        QTest::newRow("http") << "http://example.org/"
                              << "http://example.org/";
        QTest::newRow("mail") << "mailto:dev@example.org"
                              << "";
        QTest::newRow("anchor") << "#mod_desc"
                                << "";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
    }

    void hoverSetsToolTipsOnlyForWebLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, toolTip);
        // A fresh frame for each row starts with an empty tool tip, so the rows that expect none
        // are not disturbed by an earlier link.
        InfoFrame frame;
        auto* tracker = label(frame, "issueTrackerLabel");
        Q_EMIT tracker->linkHovered(link);
        QCOMPARE(tracker->toolTip(), toolTip);
    }

    void plainTextsAreEscaped()
    {
        QTemporaryDir dir;
        // No jar is written: a QFileInfo can name a missing file, and the details are set by hand
        // below.
        Mod mod{QFileInfo(dir.filePath(QStringLiteral("evil.jar")))};
        ModDetails details;
        details.name = QStringLiteral("<img src=x>Mod");
        // The section sign followed by l is a formatting code for bold. Escaping has to come
        // before codes turn into tags: the typed tag ends up as entities while the code yields a
        // real bold tag. In the other order both would be escaped.
        details.description = QStringLiteral("<b>not bold</b> \u00a7lbold");
        details.authors = {QStringLiteral("A & B"), QStringLiteral("C")};
        // One licence with an address and one without bring both forms into a single label: a link
        // and escaped text, joined by a line break.
        details.licenses = {ModLicense(QStringLiteral("MIT"), {}, QStringLiteral("https://opensource.org/mit"), {}),
                            ModLicense(QStringLiteral("<i>x</i>"), {}, {}, {})};
        mod.setDetails(details);

        InfoFrame frame;
        frame.updateWithMod(mod);
        const QString name = label(frame, "nameLabel")->text();
        // The entity form must be present and the raw tag absent; either check alone would accept
        // a label holding both.
        QVERIFY2(name.contains(QStringLiteral("&lt;img src=x&gt;Mod")) && !name.contains(QStringLiteral("<img")), qPrintable(name));
        QVERIFY(name.endsWith(QStringLiteral(" by A &amp; B, C")));
        const QString description = label(frame, "descriptionLabel")->text();
        QVERIFY2(description.contains(QStringLiteral("&lt;b&gt;not bold&lt;/b&gt; <b>bold</b>")), qPrintable(description));
        QCOMPARE(label(frame, "licenseLabel")->text(),
                 QStringLiteral("License: <a href=\"https://opensource.org/mit\">MIT</a><br>&lt;i&gt;x&lt;/i&gt;"));

        // A texture pack's "pack.txt" is plain text too.
        TexturePack pack{QFileInfo(dir.filePath(QStringLiteral("old.zip")))};
        pack.setDescription(QStringLiteral("<script>x</script>"));
        // The frame still holds the mod's texts here, and the pack's description has to replace
        // them.
        frame.updateWithTexturePack(pack);
        QVERIFY(label(frame, "descriptionLabel")->text().contains(QStringLiteral("&lt;script&gt;")));
    }

    // The frame is handed escaped markup; a label that guessed plain text would show the entities.
    void escapedTextsReadAsWritten_data()
    {
        // The columns hold the texts as a reader should see them: "Tom & Jerry" is passed on with
        // an entity and has to show as a plain ampersand again.
        QTest::addColumn<QString>("licenseName");
        QTest::addColumn<QString>("description");
        QTest::newRow("ampersand") << "MIT & Apache-2.0"
                                   << "Tom & Jerry";
        QTest::newRow("angle brackets") << "<GPL>"
                                        << "a < b";
        // toHtmlEscaped() changes double quotes but not single ones, so this row has both.
        QTest::newRow("quotes") << "\"Public\" 'Domain'"
                                << "\"quoted\"";
    }
    void escapedTextsReadAsWritten()
    {
        QFETCH(QString, licenseName);
        QFETCH(QString, description);
        QTemporaryDir dir;
        Mod mod{QFileInfo(dir.filePath(QStringLiteral("plain.jar")))};
        ModDetails details;
        details.name = QStringLiteral("Plain");
        details.licenses = {ModLicense(licenseName, {}, {}, {})};
        mod.setDetails(details);
        InfoFrame frame;
        frame.updateWithMod(mod);
        // The licence name goes in raw and is escaped on its way through updateWithMod(), which
        // also adds the prefix.
        QCOMPARE(ShownText::texts(label(frame, "licenseLabel")), QStringList{QStringLiteral("License: ") + licenseName});
        // A version problem is escaped the same way before it reaches the description.
        frame.setDescription(description.toHtmlEscaped());
        // setDescription() takes markup, so the escaping was done by its caller. If it escaped
        // once more, the entity itself would show here.
        QCOMPARE(ShownText::texts(label(frame, "descriptionLabel")), QStringList{description});
    }

    // A license as text and as a link reads under every built-in theme, measured on what is drawn.
    void licenseReadsUnderEveryTheme_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("url");
        // Two rows for each theme: an empty url gives the licence as text, a filled one as a link.
        // The row's name also goes into the screenshot's name, so it tells the pictures apart.
        for (const QString& theme : ThemeContrast::builtInThemes()) {
            QTest::newRow(qPrintable(theme + QStringLiteral(" text"))) << theme << QString();
            QTest::newRow(qPrintable(theme + QStringLiteral(" link"))) << theme << QStringLiteral("https://opensource.org/mit");
        }
    }
    void licenseReadsUnderEveryTheme()
    {
        QFETCH(QString, theme);
        QFETCH(QString, url);
        // Made before the frame, so the frame is built while the scope is in place and destroyed
        // before the scope ends.
        ThemeContrast::ThemeScope scope(theme);
        QTemporaryDir dir;
        Mod mod{QFileInfo(dir.filePath(QStringLiteral("plain.jar")))};
        ModDetails details;
        details.name = QStringLiteral("Plain");
        details.licenses = {ModLicense(QStringLiteral("MIT & Apache-2.0"), {}, url, {})};
        mod.setDetails(details);
        InfoFrame frame;
        frame.resize(500, 200);
        frame.updateWithMod(mod);
        // The contrast is measured on drawn pixels, so the window has to be exposed before
        // anything is read from it.
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QLabel* license = label(frame, "licenseLabel");
        QCOMPARE(ShownText::texts(license), QStringList{QStringLiteral("License: MIT & Apache-2.0")});
        UiShots::save(&frame, QStringLiteral("InfoFrame-license-") + QTest::currentDataTag());
        if (url.isEmpty()) {
            const double contrast = ThemeContrast::labelText(license);
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1:1").arg(contrast, 0, 'f', 1)));
            return;
        }
        // The link's own colour against the frame's background. The themes fix their link colours
        // (4.0:1 on the bright theme's window); an underlined link is held to 3:1.
        const QImage shown = ThemeContrast::shown(license);
        // The pixel just inside the corner stands for the background, so the label must draw no
        // text there.
        const QColor background = shown.pixelColor(1, 1);
        // The label also draws the prefix "License: " in the normal text colour, so the link's
        // colour is passed along to have the link measured and not the prefix.
        const double contrast = ThemeContrast::strongestOfHue(shown, background, license->palette().color(QPalette::Link));
        QVERIFY2(contrast >= 3.0, qPrintable(QStringLiteral("%1:1").arg(contrast, 0, 'f', 1)));
    }

    void clearHidesAndAnIconAloneShowsNothing()
    {
        InfoFrame frame;
        frame.setName(QStringLiteral("Name"));
        frame.setIssueTracker(QStringLiteral("Report issues to: somewhere"));
        QVERIFY(!frame.isHidden());
        frame.clear();
        QVERIFY(frame.isHidden());
        // An icon has no text to go with it after clear(), so it must not bring the frame back by
        // itself.
        frame.setImage(QPixmap(16, 16));
        QVERIFY(frame.isHidden());
    }
};

QTEST_MAIN(InfoFrameTest)
#include "tst_InfoFrame.moc"
