#pragma once

#include <QDialog>
#include <optional>

#include "BaseVersionList.h"

class VersionSelectWidget;

namespace Ui {
class VersionSelectDialog;
}

// A modal chooser over one version list, with Refresh; the list's load task runs each time it opens.
class VersionSelectDialog : public QDialog {
    Q_OBJECT
public:
    explicit VersionSelectDialog(BaseVersionList* list, const QString& title, QWidget* parent = nullptr, bool cancelable = true);
    ~VersionSelectDialog() override;

    int exec() override;
    // What exec() does before its event loop; tests run it and answer the dialog themselves.
    void prepare();

    BaseVersion::Ptr selectedVersion() const;
    VersionSelectWidget* widget() const;
    void setCurrentVersion(const QString& version);
    void setExactFilter(BaseVersionList::ModelRoles role, const QString& value);
    void setExactIfPresentFilter(BaseVersionList::ModelRoles role, const QString& value);
    void setEmptyString(const QString& text);
    void setEmptyErrorString(const QString& text);
    void setResizeOn(int column);

private Q_SLOTS:
    void on_refreshButton_clicked();

private:
    Ui::VersionSelectDialog* ui;
    BaseVersionList* m_list;
    std::optional<int> m_resizeOn;
};
