#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <memory>

#include "content/ExportToModList.h"
#include "content/Mod.h"
#include "content/modplatform/PackwizMod.h"

using namespace ExportToModList;

namespace {
std::unique_ptr<Mod> makeMod(const QString& file,
                             const QString& name,
                             const QString& version,
                             const QString& url,
                             const QStringList& authors)
{
    auto mod = std::make_unique<Mod>(QFileInfo(QStringLiteral("/instance/mods/") + file));
    ModDetails details;
    details.mod_id = name.toLower();
    details.name = name;
    details.version = version;
    details.homeurl = url;
    details.authors = authors;
    mod->setDetails(details);
    return mod;
}
}  // namespace

class ExportToModListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_mods.clear();
        m_mods.push_back(makeMod("jei.jar", "JEI", "1.2", "https://example.org/jei", {"mezz"}));
        m_mods.push_back(makeMod("odd.jar", "A, \"B\" & <C>_\\=\nD", "", "javascript:alert(1)", {"x", "y"}));
        m_mods.push_back(makeMod("formula.jar", "=SUM(A1)", "4593548", "", {}));
    }

    void versionFallsBackToTheRecordsFileId()
    {
        auto mod = makeMod("x.jar", "X", "", "", {});
        Packwiz::V1::Mod record;
        record.slug = "x";
        record.fileId = 4593548;
        mod->setMetadata(record);
        QCOMPARE(toPlainLines({mod.get()}, Version), QStringLiteral("X [4593548]"));
        QCOMPARE(toMarkdown({mod.get()}, Version), QStringLiteral("- X [4593548]"));
        QCOMPARE(toCustom({mod.get()}, "{version}"), QStringLiteral("4593548"));
    }

    void formats_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("extra");
        QTest::addColumn<QString>("expected");
        const int all = Authors | Url | Version | FileName;
        QTest::newRow("html") << int(HTML) << all
                              << "<html><body><ul>\n\t<li><a href=\"https://example.org/jei\">JEI</a> [1.2] by mezz (jei.jar)</li>\n\t"
                                 "<li>A, &quot;B&quot; &amp; &lt;C&gt;_\\=\nD by x, y (odd.jar)</li>\n\t"
                                 "<li>=SUM(A1) [4593548] (formula.jar)</li>\n</ul></body></html>";
        QTest::newRow("markdown") << int(Markdown) << all
                                  << "- [JEI](https://example.org/jei) [1\\.2] by mezz (jei\\.jar)\n"
                                     "- A, \"B\" & \\<C\\>\\_\\\\= D by x, y (odd\\.jar)\n"
                                     "- =SUM\\(A1\\) [4593548] (formula\\.jar)";
        QTest::newRow("plain") << int(Plaintext) << int(Url | Version)
                               << "JEI (https://example.org/jei) [1.2]\nA, \"B\" & <C>_\\= D (javascript:alert(1))\n=SUM(A1) [4593548]";
        QTest::newRow("csv") << int(CSV) << all
                             << "JEI,https://example.org/jei,1.2,mezz,jei.jar\n"
                                "\"A, \"\"B\"\" & <C>_\\=\nD\",javascript:alert(1),,\"x,y\",odd.jar\n"
                                "'=SUM(A1),,4593548,,formula.jar";
        QTest::newRow("name only") << int(Plaintext) << 0 << "JEI\nA, \"B\" & <C>_\\= D\n=SUM(A1)";
    }
    void formats()
    {
        QFETCH(int, format);
        QFETCH(int, extra);
        QFETCH(QString, expected);
        const QList<const Mod*> mods = list();
        const OptionalData data = OptionalData::fromInt(extra);
        QString text;
        switch (format) {
            case HTML:
                text = toHTML(mods, data);
                break;
            case Markdown:
                text = toMarkdown(mods, data);
                break;
            case Plaintext:
                text = toPlainLines(mods, data);
                break;
            case CSV:
                text = toCSV(mods, data);
                break;
        }
        QCOMPARE(text, expected);
    }

    void markdownLinkTargetIsEncoded()
    {
        auto mod = makeMod("m.jar", "M", "", "https://example.org/a (b)", {});
        QCOMPARE(toMarkdown({mod.get()}, Url), QStringLiteral("- [M](https://example.org/a%20%28b%29)"));
    }

    void json()
    {
        const QString text = toJSON(list(), Authors | Url | Version | FileName);
        const QJsonArray array = QJsonDocument::fromJson(text.toUtf8()).array();
        QCOMPARE(array.size(), 3);
        QCOMPARE(array.at(0).toObject().value("authors").toArray().at(0).toString(), QStringLiteral("mezz"));
        QCOMPARE(array.at(1).toObject().value("name").toString(), m_mods.at(1)->name());
        QVERIFY(!array.at(1).toObject().contains("version"));
        QCOMPARE(array.at(2).toObject().value("version").toString(), QStringLiteral("4593548"));
        QVERIFY(!array.at(2).toObject().contains("url"));
        QVERIFY(text.endsWith("]\n"));
    }

    void custom()
    {
        const QString text = toCustom(list().mid(0, 1), "{name}|{mod_id}|{url}|{version}|{authors}|{filename}|{other}\nnext");
        QCOMPARE(text, QStringLiteral("JEI|jei|https://example.org/jei|1.2|mezz|jei.jar|{other}\nnext"));
    }

private:
    QList<const Mod*> list() const
    {
        QList<const Mod*> result;
        for (const auto& mod : m_mods)
            result.append(mod.get());
        return result;
    }

    std::vector<std::unique_ptr<Mod>> m_mods;
};

QTEST_MAIN(ExportToModListTest)
#include "tst_ExportToModList.moc"
