/*
 * Declares the dialog page that lists packs of the FTB App and offers one for import. It is both a
 * widget and a modpack provider page, so the dialog can open it, retranslate it and carry a search
 * term in and out. The private slots take the sorting, selection and search input.
 */
#pragma once

#include <QStringList>
#include <QWidget>

#include "ftb_app_import/FTBAppInstance.h"
#include "pages/modplatform/ModpackProviderBasePage.h"

class NewInstanceDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTreeView;

namespace FTBImportAPP {

// Declared inside the namespace, so these are FTBImportAPP::ListModel and
// FTBImportAPP::FilterModel, distinct from classes of the same names elsewhere.
class ListModel;
class FilterModel;

// Copies an instance of the FTB App into a new instance.
class ImportFTBPage : public QWidget, public ModpackProviderBasePage {
    Q_OBJECT

public:
    explicit ImportFTBPage(NewInstanceDialog* dialog, QWidget* parent = nullptr);
    ~ImportFTBPage() override;

    QString displayName() const override { return tr("FTB App Import"); }
    QIcon icon() const override;
    // Not passed through tr(), so the id is the same in every language, unlike the display name.
    QString id() const override { return QStringLiteral("import_ftb"); }
    QString helpPage() const override { return QStringLiteral("FTB-import"); }
    bool shouldDisplay() const override { return true; }
    void openedImpl() override;
    void retranslate() override;
    void setSearchTerm(QString term) override;
    QString getSerachTerm() const override;

private Q_SLOTS:
    void onSortingSelectionChanged(QString data);
    void onPublicPackSelectionChanged(QModelIndex first, QModelIndex second);
    void triggerSearch();

private:
    void suggestCurrent();
    void chooseFolder();

    Modpack m_currentPack;
    ListModel* m_listModel = nullptr;
    FilterModel* m_filterModel = nullptr;
    NewInstanceDialog* m_dialog = nullptr;
    QLabel* m_label = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    QPushButton* m_browseButton = nullptr;
    QTreeView* m_modpackList = nullptr;
    QComboBox* m_sortByBox = nullptr;
    bool m_initialised = false;
    // Pictures written for suggestions; removed with the page.
    QStringList m_temporaryIcons;
};

}  // namespace FTBImportAPP
