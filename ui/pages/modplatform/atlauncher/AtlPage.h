#pragma once

#include <QWidget>

#include "atlauncher/ATLPackIndex.h"
#include "pages/modplatform/ModpackProviderBasePage.h"

class ListFailureNotice;
class NewInstanceDialog;
class QModelIndex;

namespace Atl {
class ListModel;
class FilterModel;
}  // namespace Atl

namespace Ui {
class AtlPage;
}

// The new-instance dialog's page of ATLauncher packs: the server's pack index, searchable and
// sorted, with each pack's description and versions. The chosen version is suggested to the
// dialog as an install task, with the pack's logo as the icon.
class AtlPage : public QWidget, public ModpackProviderBasePage {
    Q_OBJECT

public:
    explicit AtlPage(NewInstanceDialog* dialog, QWidget* parent = nullptr);
    ~AtlPage() override;

    QString displayName() const override { return QStringLiteral("ATLauncher"); }
    QIcon icon() const override;
    QString id() const override { return QStringLiteral("atl"); }
    QString helpPage() const override { return QStringLiteral("ATL-platform"); }
    bool shouldDisplay() const override { return true; }
    void openedImpl() override;
    void retranslate() override;
    void setSearchTerm(QString term) override;
    QString getSerachTerm() const override;

private Q_SLOTS:
    void triggerSearch();
    void onSortingSelectionChanged(QString data);
    void onSelectionChanged(QModelIndex first, QModelIndex second);
    void onVersionSelectionChanged(QString data);

private:
    void suggestCurrent();
    void requestList();

    Ui::AtlPage* ui = nullptr;
    NewInstanceDialog* dialog = nullptr;
    Atl::ListModel* listModel = nullptr;
    Atl::FilterModel* filterModel = nullptr;
    ATLauncher::IndexedPack selected;
    QString selectedVersion;
    ListFailureNotice* listFailure = nullptr;
    bool initialized = false;
};
