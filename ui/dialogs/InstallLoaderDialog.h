#pragma once

#include <QDialog>

#include "pages/BasePageProvider.h"

class PackProfile;
class PageContainer;
class QDialogButtonBox;
class QPushButton;

// Adds a mod loader to an existing instance: one version chooser page per loader; on OK the
// chosen version goes into the instance's component list, which is then resolved online.
class InstallLoaderDialog : public QDialog, public BasePageProvider {
    Q_OBJECT
public:
    explicit InstallLoaderDialog(PackProfile* profile, const QString& uid = QString(), QWidget* parent = nullptr);

    QList<BasePage*> getPages() override;
    QString dialogTitle() override;

    void validate(BasePage* page);
    void done(int result) override;

    PageContainer* container() const { return m_container; }

private:
    PackProfile* m_profile;
    PageContainer* m_container;
    QDialogButtonBox* m_buttons;
    QPushButton* m_refreshButton;
};
