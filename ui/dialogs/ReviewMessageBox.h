#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QTreeWidgetItem;

namespace Ui {
class ReviewMessageBox;
}

// The confirmation at the end of the download and update roads: one checkable row per resource with
// its details; the user unchecks what they do not want. The update dialog derives from it.
class ReviewMessageBox : public QDialog {
    Q_OBJECT
public:
    struct ResourceEntry {
        QString name;
        QString fileName;
        QString provider;
        QStringList requiredBy;
        QString versionType;
        bool enabled = true;
    };

    ReviewMessageBox(QWidget* parent, const QString& title, const QString& icon);
    ~ReviewMessageBox() override;

    void appendResource(ResourceEntry&& info);
    void appendResource(const ResourceEntry& info) { appendResource(ResourceEntry(info)); }
    QStringList uncheckedResources() const;
    void setResourcesText(const QString& resources);

protected Q_SLOTS:
    void on_toggleDepsButton_clicked();

protected:
    Ui::ReviewMessageBox* ui;
    QList<QTreeWidgetItem*> dependencyRows;
    bool dependenciesChecked = true;
};
