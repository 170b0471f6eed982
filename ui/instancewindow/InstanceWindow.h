#pragma once

#include <QMainWindow>
#include <memory>

#include "BaseInstance.h"
#include "pages/BasePageContainer.h"

class LaunchTask;
class PageContainer;
class QPushButton;
class QToolButton;

// The per-instance window: all pages of one instance, opened on the live log, with Help,
// Launch, Kill and Close. It follows the instance as it starts, runs and stops, and closes
// without asking its pages when the instance vanishes from the list.
class InstanceWindow : public QMainWindow, public BasePageContainer {
    Q_OBJECT
public:
    explicit InstanceWindow(std::shared_ptr<BaseInstance> instance, QWidget* parent = nullptr);
    ~InstanceWindow() override = default;

    bool selectPage(const QString& pageId) override;
    BasePage* selectedPage() const override;
    void refreshContainer() override;
    bool requestClose() override;

    // Asks every page to apply its edits, in order, before a launch; false at the first refusal.
    // Unlike closing, the current page stays open.
    bool applyAllPages();
    bool applyAll() override { return applyAllPages(); }

    std::shared_ptr<BaseInstance> instance() const { return m_instance; }
    PageContainer* container() const { return m_container; }
    QToolButton* launchButton() const { return m_launchButton; }
    QPushButton* killButton() const { return m_killButton; }

Q_SIGNALS:
    void isClosing();

private Q_SLOTS:
    void instanceLaunchTaskChanged(shared_qobject_ptr<LaunchTask> proc);
    void runningStateChanged(bool running);
    void on_instanceStatusChanged(BaseInstance::Status, BaseInstance::Status newStatus);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void updateButtons();

    shared_qobject_ptr<LaunchTask> m_launchTask;
    std::shared_ptr<BaseInstance> m_instance;
    bool m_doNotSave = false;
    PageContainer* m_container = nullptr;
    QPushButton* m_closeButton = nullptr;
    QToolButton* m_launchButton = nullptr;
    QPushButton* m_killButton = nullptr;
};
