/*
 * Keeps page factories in the order they were added and runs them all anew on each getPages()
 * call, so no page is shared between two callers.
 */
#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "pages/BasePageProvider.h"

// A provider made of a title and an ordered list of page factories.
class GenericPageProvider : public BasePageProvider {
public:
    using PageFactory = std::function<BasePage*()>;

    explicit GenericPageProvider(const QString& dialogTitle) : m_dialogTitle(dialogTitle) {}

    QList<BasePage*> getPages() override
    {
        QList<BasePage*> pages;
        for (const auto& factory : m_creators)
            pages.append(factory());
        return pages;
    }
    QString dialogTitle() override { return m_dialogTitle; }

    template <typename PageClass>
    void addPage()
    {
        m_creators.append([] { return static_cast<BasePage*>(new PageClass()); });
    }
    // The factory may run many times and long after this call, so whatever it captures must live
    // as long as the provider.
    void addPageFactory(PageFactory factory) { m_creators.append(std::move(factory)); }

private:
    QList<PageFactory> m_creators;
    QString m_dialogTitle;
};
