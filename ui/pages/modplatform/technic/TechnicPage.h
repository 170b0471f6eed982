#pragma once

#include <QList>
#include <QTimer>
#include <QWidget>

#include "NetJob.h"
#include "pages/modplatform/ModpackProviderBasePage.h"
#include "technic/TechnicModpack.h"

class NewInstanceDialog;
class ListFailureNotice;
class ProgressWidget;

namespace Technic {
class ListModel;
}

namespace Ui {
class TechnicPage;
}

// The new-instance dialog's page of Technic packs: search, the pack's description and its
// versions; the chosen version is suggested to the dialog as a single-archive or Solder install.
class TechnicPage : public QWidget, public ModpackProviderBasePage {
    Q_OBJECT

public:
    explicit TechnicPage(NewInstanceDialog* dialog, QWidget* parent = nullptr);
    ~TechnicPage() override;

    QString displayName() const override { return QStringLiteral("Technic"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("technic")); }
    QString id() const override { return QStringLiteral("technic"); }
    QString helpPage() const override { return QStringLiteral("Technic-platform"); }
    bool shouldDisplay() const override { return true; }
    void openedImpl() override;
    void retranslate() override;
    void setSearchTerm(QString term) override;
    QString getSerachTerm() const override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    Technic::ListModel* listModel() const { return m_model; }

private Q_SLOTS:
    void triggerSearch();
    void onSelectionChanged(QModelIndex first, QModelIndex second);
    void onSolderLoaded(QByteArray* responsePtr);
    void onVersionSelectionChanged(QString data);

private:
    void suggestCurrent();
    void metadataLoaded();
    void selectVersion();
    void metadataReceived(const QByteArray& body, const QString& slug);
    // The platform answered for the pack, but nothing of it can be used.
    void packUnreadable();
    // Makes the job the page's one request, aborting the one it replaces.
    void adoptJob(const NetJob::Ptr& job);
    void showError(const QString& reason);

    Ui::TechnicPage* m_ui = nullptr;
    NewInstanceDialog* m_dialog = nullptr;
    Technic::ListModel* m_model = nullptr;
    Technic::Modpack m_current;
    QString m_selectedVersion;
    NetJob::Ptr m_jobPtr;
    // Replaced jobs whose abort has not ended them yet; kept until they finish.
    QList<NetJob::Ptr> m_retiredJobs;
    ProgressWidget* m_fetchProgress = nullptr;
    ListFailureNotice* m_listFailure = nullptr;
    QTimer m_searchTimer;
};
