#include <QTest>

#include "Markdown.h"

class MarkdownTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void conversion_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("html");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("heading and list") << QStringLiteral("# Title\n\n- one\n- two\n")
                                          << QStringLiteral("<h1>Title</h1>\n<ul>\n<li>one</li>\n<li>two</li>\n</ul>\n");
        QTest::newRow("soft break is a space") << QStringLiteral("first\nsecond") << QStringLiteral("<p>first second</p>\n");
        QTest::newRow("raw html kept") << QStringLiteral("<b>bold</b> text") << QStringLiteral("<p><b>bold</b> text</p>\n");
        QTest::newRow("link") << QStringLiteral("[site](https://example.org)")
                              << QStringLiteral("<p><a href=\"https://example.org\">site</a></p>\n");
        QTest::newRow("utf-8") << QStringLiteral("Grüße ✓") << QStringLiteral("<p>Grüße ✓</p>\n");
    }
    void conversion()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, html);
        QCOMPARE(markdownToHTML(markdown), html);
    }
};

QTEST_GUILESS_MAIN(MarkdownTest)
#include "tst_Markdown.moc"
