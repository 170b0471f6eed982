#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QString>
#include <QVBoxLayout>

class PackProfile;

// Stands in for the mod loader installation dialog of the instance dialogs until it lands: it
// installs nothing and only offers to go back.
class InstallLoaderDialog : public QDialog {
    Q_OBJECT
public:
    InstallLoaderDialog(PackProfile* profile, const QString& uid = QString(), QWidget* parent = nullptr)
        : QDialog(parent), m_profile(profile), m_uid(uid)
    {
        setObjectName(QStringLiteral("InstallLoaderDialog"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(tr("Installing a mod loader is not available yet."), this));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
    }

    PackProfile* profile() const { return m_profile; }

private:
    PackProfile* m_profile;
    QString m_uid;
};
