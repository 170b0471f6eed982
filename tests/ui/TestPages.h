#pragma once

#include <QWidget>

#include "pages/BasePage.h"
#include "pages/BasePageProvider.h"

// A page whose answers a test sets and whose calls it counts.
class TestPage : public QWidget, public BasePage {
public:
    TestPage(const QString& id, const QString& name) : m_id(id), m_name(name) {}

    QString id() const override { return m_id; }
    // The suffix is joined on at each call, so a test can change the name of a page already made.
    QString displayName() const override { return m_name + suffix; }
    QIcon icon() const override { return QIcon(); }
    bool apply() override
    {
        // Counted before the answer is given, so a refused apply counts too.
        ++applied;
        return applyResult;
    }
    bool shouldDisplay() const override { return listed; }
    QString helpPage() const override { return help; }
    void openedImpl() override { ++openedCount; }
    void closedImpl() override { ++closedCount; }
    void retranslate() override { ++retranslated; }

    QString m_id;
    QString m_name;
    QString suffix;
    QString help;
    bool listed = true;
    bool applyResult = true;
    int applied = 0;
    int openedCount = 0;
    int closedCount = 0;
    int retranslated = 0;
};

// Hands out TestPages with the given ids ("id:Name" or just "id").
class TestPageProvider : public BasePageProvider {
public:
    explicit TestPageProvider(QStringList ids, QString title = QStringLiteral("Test")) : m_ids(std::move(ids)), m_title(std::move(title)) {}

    QList<BasePage*> getPages() override
    {
        QList<BasePage*> pages;
        for (const QString& spec : m_ids) {
            const QStringList parts = spec.split(QLatin1Char(':'));
            // "net:Network" gives id "net" and name "Network"; plain "net" serves as both.
            auto* page = new TestPage(parts.first(), parts.value(1, parts.first()));
            created.append(page);
            pages.append(page);
        }
        return pages;
    }
    QString dialogTitle() override { return m_title; }

    // Grows with each getPages call; the pointers are plain, valid only while their pages live.
    QList<TestPage*> created;

private:
    QStringList m_ids;
    QString m_title;
};
