#pragma once

#include <QString>
#include <QStringList>

// Placeholder for the page framework's provider of the global settings pages: it keeps the
// title and the names of the pages in order. The real provider, with the pages themselves,
// replaces this file.
class GenericPageProvider {
public:
    explicit GenericPageProvider(const QString& title) : m_title(title) {}

    void addPage(const QString& pageClass) { m_pages.append(pageClass); }
    QString dialogTitle() const { return m_title; }
    QStringList pageClasses() const { return m_pages; }

private:
    QString m_title;
    QStringList m_pages;
};
