#pragma once

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QList>
#include <QObject>
#include <QTextBrowser>
#include <QUrl>

#include "ShownText.h"

// A pack description with the links a platform's HTML can hold: a relative one, which a text
// browser would resolve against the data folder (where the accounts file lies), a network share
// and a web page. A description pane may hand only the web page to the desktop.
// A test that includes this header also includes "moc_DescriptionLinks.cpp" once.
namespace DescriptionLinks {

inline const QString html = QStringLiteral(
    "<p>About the pack.</p><p><a href=\"accounts.json\">local file</a></p><p><a href=\"smb://host/share\">network share</a></p>"
    "<p><a href=\"https://example.org/page\">web page</a></p>");
inline const QString secret = QStringLiteral("SECRET-TOKEN-0123");

// The accounts file the relative link names, in the data folder.
inline bool writeAccounts(const QString& dataFolder)
{
    QFile file(QDir(dataFolder).filePath(QStringLiteral("accounts.json")));
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray("{\"token\": \"") + secret.toUtf8() + "\"}") > 0;
}

inline QList<QUrl> expected()
{
    return {QUrl(QStringLiteral("https://example.org/page"))};
}

// Records what reaches the desktop's URL handler, for every scheme the description names.
class Recorder : public QObject {
    Q_OBJECT
public:
    Recorder()
    {
        for (const char* scheme : {"http", "https", "file", "smb"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~Recorder() override
    {
        for (const char* scheme : {"http", "https", "file", "smb"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

// Clicks the three links in turn; a pane that followed the first shows the file instead.
inline void clickAll(QTextBrowser* pane)
{
    pane->window()->show();
    if (!QTest::qWaitForWindowExposed(pane->window()))
        return;
    for (const char* text : {"local file", "network share", "web page"}) {
        if (ShownText::clickText(pane, QString::fromLatin1(text)))
            QTest::qWait(50);
    }
}

}  // namespace DescriptionLinks
