#pragma once

#include <QDialog>
#include <QItemSelection>
#include <QString>

#include "ModPlatformTypes.h"

class InstanceProxyModel;
class QDialogButtonBox;
class QLabel;
class QListView;

// Asks which instance a handed-over file goes into; the caller reads selectedInstanceKey
// after acceptance and imports nothing when no instance has that id.
class ImportResourceDialog : public QDialog {
    Q_OBJECT
public:
    ImportResourceDialog(const QString& filePath, ModPlatform::ResourceType type, QWidget* parent = nullptr);
    ~ImportResourceDialog() override = default;

    QString selectedInstanceKey;

    QListView* instanceView() const { return m_instanceView; }
    QLabel* label() const { return m_label; }
    QLabel* filePathLabel() const { return m_filePath; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }

private Q_SLOTS:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void activated(const QModelIndex& index);

private:
    ModPlatform::ResourceType m_type;
    QString m_path;
    InstanceProxyModel* m_proxy = nullptr;
    QLabel* m_label = nullptr;
    QLabel* m_filePath = nullptr;
    QListView* m_instanceView = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};
