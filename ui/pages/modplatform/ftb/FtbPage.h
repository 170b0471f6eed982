/*
 * Pairs a pack list with a version box and keeps the current choice as two values, a copied pack
 * and a version name, which suggestCurrent offers together. Opening and closing the page start and
 * stop the loading of the list.
 */
#pragma once

#include <QModelIndex>
#include <QString>
#include <QWidget>

#include "ftb/FTBPackManifest.h"
#include "pages/modplatform/ModpackProviderBasePage.h"

class ListFailureNotice;
class NewInstanceDialog;

namespace Ui {
class FtbPage;
}
namespace Ftb {
class FilterModel;
class ListModel;
}  // namespace Ftb

// The new-instance dialog's page of the FTB modpacks service: a searchable, sortable pack list
// with logos and descriptions; the chosen version is suggested as an FTB pack install.
class FtbPage : public QWidget, public ModpackProviderBasePage {
    Q_OBJECT
public:
    explicit FtbPage(NewInstanceDialog* dialog, QWidget* parent = nullptr);
    ~FtbPage() override;

    QString displayName() const override { return QStringLiteral("FTB"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("ftb_logo")); }
    QString id() const override { return QStringLiteral("ftb"); }
    QString helpPage() const override { return QStringLiteral("FTB-platform"); }
    bool shouldDisplay() const override { return true; }
    void openedImpl() override;
    void closedImpl() override;
    void retranslate() override;

    void setSearchTerm(QString term) override;
    QString getSerachTerm() const override;

    // Watches the search field, on which the constructor installs this page as event filter.
    bool eventFilter(QObject* watched, QEvent* event) override;

    Ftb::ListModel* listModel() const { return m_listModel; }

private Q_SLOTS:
    void triggerSearch();
    void onSortingSelectionChanged(QString selected);
    void onSelectionChanged(QModelIndex first, QModelIndex second);
    void onVersionSelectionChanged(QString selected);

private:
    void suggestCurrent();
    void requestList();

    Ui::FtbPage* m_ui;
    NewInstanceDialog* m_dialog;
    Ftb::ListModel* m_listModel;
    Ftb::FilterModel* m_filterModel;
    // A copy, so it does not depend on the list's rows; it counts only while m_selectedVersion is
    // not empty.
    FTB::Modpack m_selectedPack;
    // Empty when there is nothing to suggest.
    QString m_selectedVersion;
    ListFailureNotice* m_listFailure = nullptr;
    // Set by the first request and never reset; later openings go by the list model's aborted and
    // failed states.
    bool m_listRequested = false;
};
