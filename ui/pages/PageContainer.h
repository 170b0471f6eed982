#pragma once

#include <QWidget>

#include "pages/BasePageContainer.h"

class BasePageProvider;
class PageEntryFilterModel;
class PageModel;
class PageView;
class QGridLayout;
class QLabel;
class QLayout;
class QModelIndex;
class QStackedLayout;

// Shows the pages of one provider: the page list on the left, the header and the current page
// on the right, and row 2 of the grid left free for the host's buttons. The pages become
// children of the container and die with it.
class PageContainer : public QWidget, public BasePageContainer {
    Q_OBJECT
public:
    PageContainer(BasePageProvider* provider, const QString& defaultId = QString(), QWidget* parent = nullptr);
    ~PageContainer() override = default;

    bool requestClose() override;
    bool selectPage(const QString& pageId) override;
    BasePage* selectedPage() const override { return m_currentPage; }
    BasePage* getPage(const QString& pageId) override;
    void refreshContainer() override;
    virtual void setParentContainer(BasePageContainer* container) { m_parentContainer = container; }

    void addButtonRow(QWidget* buttons);
    void addButtonRow(QLayout* buttons);
    void updateHeaderText(const QString& info = QString());
    // Asks every page to apply, in list order, hidden ones too; false at the first refusal.
    bool applyAll() override;
    void reloadAll() override;
    // The same, then tells the current page it is closed.
    bool applyAllForClose();

    // For hosts: a title put in front of the page name; set it, then call updateHeaderText().
    QString headerPrefix;
    PageModel* pageModel() const { return m_pageModel; }
    PageEntryFilterModel* filterModel() const { return m_filterModel; }
    PageView* pageList() const { return m_pageList; }
    QLabel* headerLabel() const { return m_headerLabel; }
    QLabel* captionLabel() const { return m_captionLabel; }
    // The caption above the page list: shown while it is not empty and the list is visible.
    void setCaptionText(const QString& text);

Q_SIGNALS:
    void selectedPageChanged(BasePage* previous, BasePage* selected);

public Q_SLOTS:
    void help();

private Q_SLOTS:
    void currentChanged(const QModelIndex& current);
    void showPage(int row);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createUi();
    void updateCaptionVisibility();

    BasePageContainer* m_parentContainer = nullptr;
    BasePage* m_currentPage = nullptr;
    PageEntryFilterModel* m_filterModel = nullptr;
    PageModel* m_pageModel = nullptr;
    QStackedLayout* m_pageStack = nullptr;
    PageView* m_pageList = nullptr;
    QLabel* m_headerLabel = nullptr;
    QGridLayout* m_layout = nullptr;
    QLabel* m_captionLabel = nullptr;
};
