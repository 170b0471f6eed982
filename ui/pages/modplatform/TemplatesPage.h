#pragma once

#include <QList>
#include <QWidget>
#include <optional>

#include "BaseInstance.h"
#include "Templates.h"
#include "pages/BasePage.h"

class NewInstanceDialog;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The source of a new instance that is a saved template: lists the folders under "templates",
// suggests a copy of the selected one and deletes templates on request.
class TemplatesPage : public QWidget, public BasePage {
    Q_OBJECT
public:
    explicit TemplatesPage(NewInstanceDialog* dialog, QWidget* parent = nullptr);
    ~TemplatesPage() override;

    QString id() const override { return QStringLiteral("templates"); }
    QString displayName() const override { return tr("Templates"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("copy")); }
    QString helpPage() const override { return QString(); }
    bool shouldDisplay() const override { return true; }
    void openedImpl() override;
    void retranslate() override;

    // The template of the selected item, if an item is selected.
    std::optional<Templates::TemplateInfo> currentTemplate() const;

public Q_SLOTS:
    void refresh();
    void suggestCurrent();
    void deleteSelected();

private:
    void itemDoubleClicked(QListWidgetItem* item);

    NewInstanceDialog* m_dialog = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QLabel* m_emptyLabel = nullptr;
    QList<Templates::TemplateInfo> m_templates;
    // What the suggested copy reads from; lives until the next suggestion or the page's end.
    BaseInstance::Ptr m_sourceInstance;
};
