#pragma once

#include <QString>
#include <QTextBrowser>

// Stands in for the project description view of the project widgets until it lands: a text
// browser with the same constructor, cache-base setter and flush; inline images are not fetched.
class ProjectDescriptionPage : public QTextBrowser {
public:
    explicit ProjectDescriptionPage(QWidget* parent = nullptr) : QTextBrowser(parent) {}

    void setMetaEntry(QString base) { m_metaEntry = std::move(base); }
    void flush() {}

private:
    QString m_metaEntry;
};
