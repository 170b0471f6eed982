#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "BaseInstance.h"
#include "LaunchTask.h"
#include "LogModel.h"
#include "pages/BasePage.h"

namespace Ui {
class LogPage;
}
class LogFormatProxyModel;

// The live log of an instance's current launch, coloured by level, with follow, wrap and colour
// switches that live in the launch's log model, copy, upload, clear and search.
class LogPage : public QWidget, public BasePage {
    Q_OBJECT
public:
    explicit LogPage(std::shared_ptr<BaseInstance> instance, QWidget* parent = nullptr);
    ~LogPage() override;

    QString id() const override { return QStringLiteral("console"); }
    QString displayName() const override { return tr("Minecraft Log"); }
    QIcon icon() const override;
    QString helpPage() const override { return QStringLiteral("Minecraft-Logs"); }
    bool apply() override { return true; }
    bool shouldDisplay() const override { return true; }
    void retranslate() override;

    LogFormatProxyModel* formatProxy() const { return m_proxy; }
    shared_qobject_ptr<LogModel> logModel() const { return m_model; }

protected:
    void showEvent(QShowEvent* event) override;

private Q_SLOTS:
    void on_btnPaste_clicked();
    void on_btnCopy_clicked();
    void on_btnClear_clicked();
    void on_btnBottom_clicked();
    void on_trackLogCheckbox_clicked(bool checked);
    void on_wrapCheckbox_clicked(bool checked);
    void on_colorCheckbox_clicked(bool checked);
    void on_findButton_clicked();
    void findActivated();
    void findNextActivated();
    void findPreviousActivated();
    void onInstanceLaunchTaskChanged(shared_qobject_ptr<LaunchTask> proc);

private:
    void setInstanceLaunchTaskChanged(LaunchTask* proc, bool initial);
    void bindLog(shared_qobject_ptr<LogModel> model, bool initial);

    Ui::LogPage* ui;
    std::shared_ptr<BaseInstance> m_instance;
    // Borrowed: a share would keep the instance counted as running.
    QPointer<LaunchTask> m_process;
    LogFormatProxyModel* m_proxy;
    shared_qobject_ptr<LogModel> m_model;
    // A log bound while the page was hidden is shown from its end when the page appears.
    bool m_endPending = false;
};
