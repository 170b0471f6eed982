/*
 * Shows a description page with small HTML snippets, serves its images from a test HTTP server and
 * checks the resulting document, the requests made and the links opened. Server and routes are set
 * up once and live for the whole run, while the services object and the request log start fresh
 * for each test or data row. An image occupies one placeholder character; tests find its position,
 * wait until the loader has put a property on that character's format, and then read the size the
 * layout gives it. Because loading is asynchronous, checks on the outcome come after a wait, and
 * checks on absence come after a fixed delay.
 */
#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDesktopServices>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtEndian>

#include "Markdown.h"
#include "TestHttpServer.h"
#include "TestImage.h"
#include "TestServices.h"
#include "UiShots.h"
#include "widgets/ProjectDescriptionPage.h"
#include "widgets/VariableSizedImageObject.h"

namespace {

// Bitwise CRC-32 as PNG chunks use it, lowest bit first. The register starts as all ones and is
// inverted at the end; without either step the checksum would not match the one a PNG reader
// computes.
quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : data) {
        // Widening a plain char directly would sign-extend bytes from 0x80 up and disturb the
        // upper 24 bits, hence the cast to quint8.
        crc ^= quint8(byte);
        // The mask 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A valid PNG whose header claims the given size; decoding it would need gigabytes.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    // Only the header is altered; the pixel data stays that of a 1x1 image. At 50000 x 50000 and 4
    // bytes a pixel, a decoder that trusted the header would have to allocate 10,000,000,000
    // bytes.
    QByteArray png = TestImage::png(1, 1, Qt::red);
    // IHDR: length (4) at 8, type at 12, data at 16 (width, height, ...13 bytes), CRC at 29.
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    // The checksum covers the chunk type and its data, 4 + 13 = 17 bytes from offset 12, but not
    // the length field. It has to be computed after both sizes are written, or a reader would
    // reject the file for a bad checksum rather than for its size.
    qToBigEndian(crc32(png.mid(12, 4 + 13)), png.data() + 29);
    return png;
}

// Encodes a plain blue picture in memory. JPEG is lossy, so tests should rely on its dimensions
// and not on exact pixel values.
QByteArray jpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return data;
}

// Records what reaches the desktop's URL handler.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder()
    {
        // URL handlers are registered for the whole process, one per scheme. Schemes the page must
        // not open are taken over too, so an unwanted open is counted here instead of starting a
        // program on the desktop.
        for (const char* scheme : {"http", "https", "mailto", "file", "ftp"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~UrlRecorder() override
    {
        // The list must match the one in the constructor: a scheme left registered would keep
        // pointing at a destroyed object.
        for (const char* scheme : {"http", "https", "mailto", "file", "ftp"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;
public Q_SLOTS:
    // Invoked by its name through the meta-object system, so it has to remain a slot called "open"
    // that takes one QUrl.
    void open(const QUrl& url) { opened.append(url); }
};

}  // namespace

class ProjectDescriptionPageTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<TestServices> services;
    TestHttpServer server;

    // The positions of the image characters of the page's document.
    static QList<int> imagePositions(QTextDocument* doc)
    {
        QList<int> positions;
        // The raw text has one character per document position, block separators included, so an
        // index in it can be used as a cursor position. For "ab", a separator and an image, the
        // result is 3.
        const QString text = doc->toRawText();
        for (int i = 0; i < text.size(); ++i)
            if (text.at(i) == QChar::ObjectReplacementCharacter)
                positions << i;
        return positions;
    }

    static QTextFormat formatAt(QTextDocument* doc, int position)
    {
        QTextCursor cursor(doc);
        cursor.setPosition(position);
        // charFormat() reports the character before the cursor, so the cursor must first step over
        // the one asked about. Without the step, an image at position 5 would yield the format of
        // position 4.
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        return cursor.charFormat();
    }

    static bool dealtWith(QTextDocument* doc, int position)
    {
        // True once loading has ended, whether or not it worked: a failed image carries the
        // property too, holding a null QImage. Check shownSize() or the image itself to tell the
        // two apart.
        return formatAt(doc, position).hasProperty(VariableSizedImageObject::LoadedImageProperty);
    }

    static QSizeF shownSize(ProjectDescriptionPage& page, int position)
    {
        return page.imageObject()->intrinsicSize(page.document(), position, formatAt(page.document(), position));
    }

    // Returns null if the window is not exposed in time, so callers must verify the pointer before
    // using it. QVERIFY cannot be used in here, because it returns without a value.
    std::unique_ptr<ProjectDescriptionPage> showPage(const QString& html, int width = 800)
    {
        auto page = std::make_unique<ProjectDescriptionPage>();
        page->setMetaEntry(QStringLiteral("ModrinthPacks"));
        page->resize(width, 600);
        page->setHtml(html);
        // Tests that replace the content later follow the same order, setHtml() and then flush(),
        // before they look at the document.
        page->flush();
        page->show();
        if (!QTest::qWaitForWindowExposed(page.get()))
            return nullptr;
        return page;
    }

    QString img(const QString& path, const QString& attributes = {}) const
    {
        return QStringLiteral("<img src=\"%1\" %2>").arg(server.url(path).toString(), attributes);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(server.listen());
        server.route(QStringLiteral("/wide.png"), TestHttpServer::Response::ok(TestImage::png(2000, 100, Qt::green), "image/png"));
        server.route(QStringLiteral("/small.png"), TestHttpServer::Response::ok(TestImage::png(100, 50, Qt::green), "image/png"));
        server.route(QStringLiteral("/photo.jpg"), TestHttpServer::Response::ok(jpeg(300, 200), "image/jpeg"));
        server.route(QStringLiteral("/missing.png"), TestHttpServer::Response::withStatus(404));
        server.route(QStringLiteral("/empty.png"), TestHttpServer::Response::ok({}, "image/png"));
        server.route(QStringLiteral("/page.png"), TestHttpServer::Response::ok("<html>not an image</html>", "text/html"));
        server.route(QStringLiteral("/huge.png"), TestHttpServer::Response::ok(pngClaiming(50000, 50000), "image/png"));
        auto slow = TestHttpServer::Response::ok(TestImage::png(40, 40, Qt::red), "image/png");
        // The delay leaves a test time to replace the content while the request is still
        // unanswered. Waits that depend on it, 800 ms and 500 ms below, must stay longer than
        // this.
        slow.delayMs = 400;
        server.route(QStringLiteral("/slow.png"), slow);
    }

    void init()
    {
        // Runs before each test and each data row. Several rows load /small.png and each expects
        // exactly one request, so nothing stored by an earlier row may answer for a later one;
        // hence a new directory named after the current time.
        services = std::make_unique<TestServices>(dir.filePath(QString::number(QDateTime::currentMSecsSinceEpoch())));
        server.clearRequests();
    }

    // Pages are local to the test functions, so they are already destroyed when the services go
    // away here.
    void cleanup() { services.reset(); }

    void imageFitsTheWidth_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QSizeF>("size");
        // The page's text width minus the margins is 600 in every row.
        QTest::newRow("wide image shrinks") << "/wide.png"
                                            << "" << QSizeF(600, 30);
        QTest::newRow("small image stays") << "/small.png"
                                           << "" << QSizeF(100, 50);
        // One given dimension scales the other: 50 * 60 / 100 = 30. In the next row the height
        // leads, 100 * 100 / 50 = 200.
        QTest::newRow("width keeps the ratio") << "/small.png"
                                               << "width=\"60\"" << QSizeF(60, 30);
        QTest::newRow("height keeps the ratio") << "/small.png"
                                                << "height=\"100\"" << QSizeF(200, 100);
        // With both attributes the picture's own 2:1 ratio is ignored.
        QTest::newRow("both given") << "/small.png"
                                    << "width=\"50\" height=\"50\"" << QSizeF(50, 50);
        // The attributes are applied first and the fit to the width second: 1200 x 60 is halved to
        // 600 x 30, keeping the ratio the attributes asked for.
        QTest::newRow("both given, then shrunk") << "/small.png"
                                                 << "width=\"1200\" height=\"60\"" << QSizeF(600, 30);
        QTest::newRow("jpeg") << "/photo.jpg"
                              << "" << QSizeF(300, 200);
    }

    void imageFitsTheWidth()
    {
        QFETCH(QString, path);
        QFETCH(QString, attributes);
        QFETCH(QSizeF, size);

        auto page = showPage(QStringLiteral("<p>before</p>") + img(path, attributes) + QStringLiteral("<p>after</p>"));
        QVERIFY(page);
        // The text width includes the document margin on both sides, so it is added twice to leave
        // exactly 600 for the content.
        page->document()->setTextWidth(600 + 2 * page->document()->documentMargin());
        const int position = imagePositions(page->document()).value(0, -1);
        QVERIFY(position >= 0);
        // Until it arrives the image takes no room.
        QCOMPARE(shownSize(*page, position), QSizeF(0, 0));
        // Has to be read before the wait below, while the image still takes no room.
        const qreal heightBefore = page->document()->size().height();
        QTRY_VERIFY(dealtWith(page->document(), position));
        QCOMPARE(shownSize(*page, position), size);
        // The text reflows around the image that arrived.
        QVERIFY(page->document()->size().height() > heightBefore);
        QCOMPARE(page->document()->toPlainText().remove(QChar::ObjectReplacementCharacter).simplified(), QStringLiteral("before after"));
        QCOMPARE(server.hits(path), 1);
    }

    void sameAddressTwiceIsOneRequest()
    {
        auto page = showPage(img(QStringLiteral("/small.png")) + QStringLiteral("<p>and again</p>") + img(QStringLiteral("/small.png")));
        QVERIFY(page);
        const QList<int> positions = imagePositions(page->document());
        QCOMPARE(positions.size(), 2);
        // Both placeholders must be filled by the single download, so the wait covers the two of
        // them; stopping at the first could hide a second one left empty.
        QTRY_VERIFY(dealtWith(page->document(), positions.at(0)) && dealtWith(page->document(), positions.at(1)));
        QCOMPARE(shownSize(*page, positions.at(1)), QSizeF(100, 50));
        QCOMPARE(server.hits(QStringLiteral("/small.png")), 1);
        UiShots::save(page.get(), QStringLiteral("ProjectDescriptionPage"));
    }

    void badImagesShowNothing_data()
    {
        // A source starting with a slash is a path on the test server; others are used as written.
        // An empty requestedPath means the page must refuse the address without sending any
        // request.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("requestedPath");
        QTest::newRow("404") << "/missing.png"
                             << "/missing.png";
        QTest::newRow("empty body") << "/empty.png"
                                    << "/empty.png";
        QTest::newRow("not an image") << "/page.png"
                                      << "/page.png";
        QTest::newRow("50,000 pixels claimed") << "/huge.png"
                                               << "/huge.png";
        QTest::newRow("local file") << "file:///etc/hostname"
                                    << "";
        QTest::newRow("bundled resource") << "qrc:/icons/x.png"
                                          << "";
        QTest::newRow("relative") << "pictures/x.png"
                                  << "";
    }

    void badImagesShowNothing()
    {
        QFETCH(QString, source);
        QFETCH(QString, requestedPath);

        const QString address = source.startsWith(QLatin1Char('/')) ? server.url(source).toString() : source;
        auto page = showPage(QStringLiteral("<p>text</p><img src=\"%1\"><p>more</p>").arg(address));
        QVERIFY(page);
        const int position = imagePositions(page->document()).value(0, -1);
        QVERIFY(position >= 0);
        // Refused addresses get the property as well, so this wait also ends for rows that never
        // reach the network.
        QTRY_VERIFY(dealtWith(page->document(), position));
        const QImage image =
            qvariant_cast<QImage>(formatAt(page->document(), position).property(VariableSizedImageObject::LoadedImageProperty));
        QVERIFY(image.isNull());
        QCOMPARE(shownSize(*page, position), QSizeF(0, 0));

        // Later repaints do not ask for it again.
        for (int i = 0; i < 3; ++i) {
            // Painting is what could start a load again; the short wait lets such a request reach
            // the server before the count is compared.
            page->viewport()->repaint();
            QTest::qWait(20);
        }
        QCOMPARE(server.requests().size(), requestedPath.isEmpty() ? 0 : 1);
        QCOMPARE(page->document()->toPlainText().remove(QChar::ObjectReplacementCharacter).simplified(), QStringLiteral("text more"));
    }

    void flushedDownloadsAreDropped()
    {
        auto page = showPage(QStringLiteral("<p>old</p>") + img(QStringLiteral("/slow.png")));
        QVERIFY(page);
        // Makes sure the request is under way before the content changes; otherwise there would be
        // no old download to drop.
        QTRY_COMPARE(server.hits(QStringLiteral("/slow.png")), 1);
        // New content without images: the old download must not land in it.
        page->setHtml(QStringLiteral("<p>new text only</p>"));
        page->flush();
        // Created after the flush so that the replacement of the text is not counted, only changes
        // that come later.
        QSignalSpy changed(page->document(), &QTextDocument::contentsChange);
        QTest::qWait(800);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(page->document()->toPlainText(), QStringLiteral("new text only"));
        QVERIFY(imagePositions(page->document()).isEmpty());
    }

    void reshownContentGetsItsImageOnce()
    {
        const QString html = QStringLiteral("<p>text</p>") + img(QStringLiteral("/slow.png")) + QStringLiteral("<p>tail</p>");
        auto page = showPage(html);
        QVERIFY(page);
        QTRY_COMPARE(server.hits(QStringLiteral("/slow.png")), 1);
        // The HTML is identical, so the late answer to the first request would fit the new
        // document by address. The checks below make sure the image still appears once and at its
        // own size.
        page->setHtml(html);
        page->flush();
        const int position = imagePositions(page->document()).value(0, -1);
        QTRY_VERIFY_WITH_TIMEOUT(dealtWith(page->document(), position), 5000);
        QTest::qWait(500);  // the first download also ends; it is dropped
        QCOMPARE(imagePositions(page->document()).size(), 1);
        QCOMPARE(shownSize(*page, position), QSizeF(40, 40));
        QCOMPARE(page->document()->toPlainText().remove(QChar::ObjectReplacementCharacter).simplified(), QStringLiteral("text tail"));
    }

    void cacheKeyDependsOnTheAddressOnly()
    {
        const QUrl url(QStringLiteral("https://cdn.example.org/a b.png"));
        // toString() shows the space decoded, and parsing that again must give the same key. The
        // key is the SHA-1 of the encoded form, with %20, as 40 hex digits after "images/".
        QCOMPARE(VariableSizedImageObject::cacheKey(url), VariableSizedImageObject::cacheKey(QUrl(url.toString())));
        QCOMPARE(VariableSizedImageObject::cacheKey(url),
                 QStringLiteral("images/") +
                     QString::fromLatin1(QCryptographicHash::hash("https://cdn.example.org/a%20b.png", QCryptographicHash::Sha1).toHex()));
        QVERIFY(VariableSizedImageObject::cacheKey(url) !=
                VariableSizedImageObject::cacheKey(QUrl(QStringLiteral("https://cdn.example.org/c.png"))));
    }

    void imagesCarryNoApiHeaders()
    {
        // Both API base addresses point at the test server, one under its default host and one
        // under localhost, and one image is loaded from each. Headers chosen by host would
        // therefore show up in the requests. The keys must be set before the page is shown, since
        // that starts the downloads.
        services->flameBase = server.url(QStringLiteral("/v1")).toString();
        services->flameKey = QStringLiteral("secret-key");
        services->setCapabilities(Tarvel::ApplicationServices::SupportsFlame);
        services->set(QStringLiteral("ModrinthToken"), QStringLiteral("secret-token"));
        services->modrinthBase = server.url(QStringLiteral("/v2"), QStringLiteral("localhost")).toString();
        auto page = showPage(
            img(QStringLiteral("/small.png")) +
            QStringLiteral("<img src=\"%1\">").arg(server.url(QStringLiteral("/photo.jpg"), QStringLiteral("localhost")).toString()));
        QVERIFY(page);
        // Wait for both requests first; looping over an incomplete list would pass without
        // checking the missing one.
        QTRY_COMPARE(server.requests().size(), 2);
        for (const auto& request : server.requests()) {
            QVERIFY(!request.hasHeader("x-api-key"));
            QVERIFY(!request.hasHeader("Authorization"));
        }
    }

    void readsNoOtherResource()
    {
        ProjectDescriptionPage page;
        const QString file = dir.filePath(QStringLiteral("style.css"));
        QFile css(file);
        QVERIFY(css.open(QIODevice::WriteOnly));
        css.write("p { color: red; }");
        css.close();
        // The file exists and has been closed, so its content is on disk: an invalid result means
        // the page declined to read it, not that there was nothing to read.
        QVERIFY(!page.loadResource(QTextDocument::StyleSheetResource, QUrl::fromLocalFile(file)).isValid());
        QVERIFY(!page.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("qrc:/tarvel/index.theme"))).isValid());
        QVERIFY(!page.loadResource(QTextDocument::HtmlResource, QUrl::fromLocalFile(file)).isValid());
    }

    void linksGoOnlyToTheWeb_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("openExternal");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https, external on") << "https://modrinth.com/mod/sodium" << true << true;
        QTest::newRow("http, external on") << "http://example.org/" << true << true;
        QTest::newRow("mailto, external on") << "mailto:someone@example.org" << true << false;
        QTest::newRow("file, external on") << "file:///etc/passwd" << true << false;
        QTest::newRow("ftp, external on") << "ftp://example.org/x" << true << false;
        QTest::newRow("https, external off") << "https://modrinth.com/mod/sodium" << false << false;
    }

    void linksGoOnlyToTheWeb()
    {
        QFETCH(QString, link);
        QFETCH(bool, openExternal);
        QFETCH(bool, opened);

        // Declared before the page so that it is destroyed after it and the handlers stay in place
        // for the page's whole life.
        UrlRecorder recorder;
        auto page = showPage(QStringLiteral("<p><a href=\"%1\">the link text here</a></p><p>rest</p>").arg(link));
        QVERIFY(page);
        page->setOpenExternalLinks(openExternal);
        QSignalSpy clicked(page.get(), &QTextBrowser::anchorClicked);
        QSignalSpy sourceChanged(page.get(), &QTextBrowser::sourceChanged);

        QTextCursor cursor(page->document());
        // Position 3 lies just after "the", inside the link text. cursorRect() gives viewport
        // coordinates, which is why the click goes to the viewport and not to the page.
        cursor.setPosition(3);
        const QPoint where = page->cursorRect(cursor).center();
        QTest::mouseClick(page->viewport(), Qt::LeftButton, Qt::NoModifier, where);

        // The click is reported in every row, including those where nothing may be opened, which
        // proves that the link was really hit before the recorder is checked.
        QTRY_COMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().first().toUrl(), QUrl(link));
        QCOMPARE(recorder.opened.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(recorder.opened.first(), QUrl(link));
        // The page itself never follows the link.
        QCOMPARE(sourceChanged.size(), 0);
        QVERIFY(page->document()->toPlainText().contains(QStringLiteral("the link text here")));
    }

    void markdownKeepsHtmlAndJoinsLines_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("html");
        QTest::newRow("empty") << ""
                               << "";
        // A single line break inside a paragraph becomes a space, not a <br>. The newline after
        // </p> is part of the expected output.
        QTest::newRow("soft break") << "one\ntwo"
                                    << "<p>one two</p>\n";
        QTest::newRow("inline image tag") << "see <img src=\"https://x.org/a.png\" width=\"10\">"
                                          << "<p>see <img src=\"https://x.org/a.png\" width=\"10\"></p>\n";
    }

    void markdownKeepsHtmlAndJoinsLines()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, html);
        QCOMPARE(markdownToHTML(markdown), html);
    }
};

// Runs the private slots in the order they are declared, with a QApplication for the widgets. The
// .moc include has to follow because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(ProjectDescriptionPageTest)
#include "tst_ProjectDescriptionPage.moc"
