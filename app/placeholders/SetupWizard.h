#pragma once

#include <QWizard>
#include <QWizardPage>

// Placeholder for the first-run wizard: each needed page is an empty page with its title,
// since the pages themselves do not exist yet. The real wizard replaces this file.
class SetupWizard : public QWizard {
    Q_OBJECT
public:
    explicit SetupWizard(QWidget* parent = nullptr) : QWizard(parent) { setWindowTitle(tr("Setup")); }

    void addPlaceholderPage(const QString& title, const QString& subTitle = {})
    {
        auto* page = new QWizardPage(this);
        page->setTitle(title);
        page->setSubTitle(subTitle);
        addPage(page);
    }
};
