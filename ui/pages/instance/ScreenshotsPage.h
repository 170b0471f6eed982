/*
 * Declares a main-window page that holds a folder model and a filter model by shared pointer and
 * hands both out as plain pointers. Toolbar actions arrive in the private slots, and a flag for a
 * running upload decides what apply() answers.
 */
#pragma once

#include <QItemSelection>
#include <QMainWindow>
#include <memory>

#include "pages/BasePage.h"

namespace Ui {
class ScreenshotsPage;
}
class FilterModel;
class ScreenshotsFSModel;
class Setting;

// The PNG screenshots of an instance as thumbnails, newest first: upload to the image host,
// copy, rename in place, delete, open, and open the folder.
class ScreenshotsPage : public QMainWindow, public BasePage {
    Q_OBJECT
public:
    explicit ScreenshotsPage(QString path, QWidget* parent = nullptr);
    ~ScreenshotsPage() override;

    QString id() const override { return QStringLiteral("screenshots"); }
    QString displayName() const override { return tr("Screenshots"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("screenshots")); }
    QString helpPage() const override { return QStringLiteral("Screenshots-management"); }
    // False while m_uploadActive is set and true otherwise; nothing is saved here.
    bool apply() override { return !m_uploadActive; }
    void openedImpl() override;
    void closedImpl() override;
    void retranslate() override;

    // The page keeps its share of the ownership, so a caller must not delete the result or keep it
    // beyond the page.
    FilterModel* filterModel() const { return m_filterModel.get(); }
    ScreenshotsFSModel* folderModel() const { return m_model.get(); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    QMenu* createPopupMenu() override;

private Q_SLOTS:
    // These slot names follow the pattern that QMetaObject::connectSlotsByName matches, object
    // name and then signal, so renaming an action or its slot alone breaks the link.
    void on_actionUpload_triggered();
    void on_actionCopy_Image_triggered();
    void on_actionCopy_File_s_triggered();
    void on_actionDelete_triggered();
    void on_actionRename_triggered();
    void on_actionView_Folder_triggered();
    void onItemActivated(const QModelIndex& index);
    void onCurrentSelectionChanged(const QItemSelection& selected);
    void showContextMenu(const QPoint& pos);

private:
    QModelIndexList selectedFiles() const;
    void showUploadResult(const QString& link);

    Ui::ScreenshotsPage* ui;
    std::shared_ptr<ScreenshotsFSModel> m_model;
    // Declared after m_model, so the page releases the filter before the folder model when it is
    // destroyed.
    std::shared_ptr<FilterModel> m_filterModel;
    QString m_folder;
    bool m_valid = false;
    bool m_uploadActive = false;
    std::shared_ptr<Setting> m_wideBarSetting;
};
