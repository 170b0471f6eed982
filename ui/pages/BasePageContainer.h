#pragma once

#include <QString>

class BasePage;

// A place that shows pages; pages use it to ask for another page, for a re-evaluation of which
// pages are listed, or for the host window to close.
class BasePageContainer {
public:
    virtual ~BasePageContainer() = default;
    // Makes that page current, falling back to the first listed page; false when none is current.
    virtual bool selectPage(const QString& pageId) = 0;
    virtual BasePage* selectedPage() const = 0;
    virtual BasePage* getPage(const QString& pageId)
    {
        Q_UNUSED(pageId)
        return nullptr;
    }
    virtual void refreshContainer() = 0;
    // Asks every page to apply its pending edits, keeping them open; false at the first refusal.
    // A host without pages of its own has nothing to apply.
    virtual bool applyAll() { return true; }
    // Asks every page to show the stored settings again.
    virtual void reloadAll() {}
    // Asks the host window to close once every page applied; false when refused or no host.
    virtual bool requestClose() = 0;
};
