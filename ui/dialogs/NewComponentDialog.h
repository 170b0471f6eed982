#pragma once

#include <QDialog>
#include <QStringList>

namespace Ui {
class NewComponentDialog;
}

// Asks for the name and uid of a new empty component; proposes a uid from the name.
class NewComponentDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewComponentDialog(const QString& name = QString(), const QString& uid = QString(), QWidget* parent = nullptr);
    ~NewComponentDialog() override;

    // The uids the instance already uses.
    void setBlockedUids(const QStringList& uids);
    QString name() const;
    QString uid() const;

private Q_SLOTS:
    void updateDialogState();

private:
    Ui::NewComponentDialog* ui;
    QString m_defaultPlaceholder;
    QStringList m_blockedUids;
};
