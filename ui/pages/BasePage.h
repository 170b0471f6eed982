#pragma once

#include <QIcon>
#include <QString>
#include <functional>

class BasePageContainer;

// One page of a page-based screen. Every concrete page is also a widget (it derives from a
// widget class and from this); the container that adopts it fills in the public fields.
class BasePage {
public:
    virtual ~BasePage() = default;

    virtual QString id() const = 0;
    virtual QString displayName() const = 0;
    virtual QIcon icon() const = 0;
    // Commits pending edits; false refuses, and whoever asked stays open.
    virtual bool apply() { return true; }
    // Shows the stored settings again, dropping edits not applied; for when something else
    // wrote them while the page was open, so its next apply does not write older values back.
    virtual void reloadSettings() {}
    // Whether the page is listed now; asked again whenever the container re-filters.
    virtual bool shouldDisplay() const { return true; }
    // The help article's name; empty means no help.
    virtual QString helpPage() const { return QString(); }
    // Work that only makes sense while the page is visible (watchers, timers, scans).
    virtual void openedImpl() {}
    virtual void closedImpl() {}
    virtual void setParentContainer(BasePageContainer* newContainer) { container = newContainer; }
    virtual void retranslate() {}

    void opened()
    {
        isOpen = true;
        openedImpl();
    }
    void closed()
    {
        isOpen = false;
        closedImpl();
    }

    int stackPosition = -1;
    int listPosition = -1;
    // Installed by the container: a page calls it with its own id and a short text appended to
    // the header title while the page is current.
    std::function<void(const QString& pageId, const QString& info)> headerInfoCallback;
    BasePageContainer* container = nullptr;
    bool isOpen = false;
};
