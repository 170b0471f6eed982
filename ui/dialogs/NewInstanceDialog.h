#pragma once

#include <QDialog>
#include <QMap>
#include <QString>
#include <memory>

#include "pages/BasePageProvider.h"

class BasePage;
class ImportPage;
class InstanceTask;
class PageContainer;
class QDialogButtonBox;

namespace Ui {
class NewInstanceDialog;
}

// Where the user creates an instance: a header card (icon, name, group) over the pages that are
// the sources of a new instance. The visible page suggests a creation task and a name; the dialog
// keeps only the latest suggestion and hands it to its host on acceptance. Shown in place by the
// main window (embedded), or as a window of its own.
class NewInstanceDialog : public QDialog, public BasePageProvider {
    Q_OBJECT
public:
    explicit NewInstanceDialog(const QString& initialGroup,
                               const QString& url = {},
                               const QMap<QString, QString>& extraInfo = {},
                               QWidget* parent = nullptr,
                               bool embedded = false);
    ~NewInstanceDialog() override;

    // For the pages. The task (may be null) is adopted; the previous one is deleted.
    void setSuggestedPack(const QString& name = QString(), InstanceTask* task = nullptr);
    void setSuggestedPack(const QString& name, const QString& version, InstanceTask* task = nullptr);
    void setSuggestedIcon(const QString& key);
    // An image file to install as the icon under that name when the user accepts.
    void suggestIconFile(const QString& path, const QString& name);
    // The typed name, else the suggestion, trimmed.
    QString instName() const;
    void importIconNow();

    // For the host. takeTask hands over the held task; the caller owns it.
    InstanceTask* takeTask();
    QString instGroup() const;
    QString iconKey() const;
    QString suggestedName() const;
    QString packVersion() const;

    QList<BasePage*> getPages() override;
    QString dialogTitle() override;

Q_SIGNALS:
    void embeddedFinished(int result);

public Q_SLOTS:
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private Q_SLOTS:
    void on_iconButton_clicked();
    void on_instNameTextBox_textChanged(const QString& text);
    void selectedPageChanged(BasePage* previous, BasePage* selected);

private:
    void updateDialogState();
    void storeGeometry();
    void closePages();

    Ui::NewInstanceDialog* ui = nullptr;
    PageContainer* m_container = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QString m_iconKey = QStringLiteral("default");
    ImportPage* m_importPage = nullptr;
    std::unique_ptr<InstanceTask> m_creationTask;
    bool m_importIcon = false;
    QString m_importIconPath;
    QString m_importIconName;
    QString m_packVersion;
    QString m_searchTerm;
    bool m_embedded = false;
};
