#pragma once

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QItemSelection>

#include "MinecraftAccount.h"
#include "SkinProvider.h"
#include "skins/SkinList.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QListView;
class QPushButton;
class QRadioButton;
class QLineEdit;
class QVBoxLayout;
class SkinOpenGLWindow;

// An account's skins and capes: the skins folder as an icon list, a preview of the chosen skin,
// its arm model and cape, and applying the choice to the account. Modal, or embedded in the main
// window, where it reports its end through embeddedFinished instead of closing.
class SkinManageDialog : public QDialog, public SkinProvider {
    Q_OBJECT
public:
    SkinManageDialog(QWidget* parent, MinecraftAccountPtr account, bool embedded = false);
    ~SkinManageDialog() override;

    SkinModel* getSelectedSkin() override;
    QHash<QString, QImage> capes() override { return m_capes; }

    SkinList* skinList() { return &m_list; }
    QString selectedSkinName() const { return m_selectedSkin; }
    // The 3D preview, null where OpenGL cannot be used (the flat picture stands in).
    SkinOpenGLWindow* previewWindow() const { return m_glWindow; }

    void done(int result) override;

Q_SIGNALS:
    void embeddedFinished(int result);

public Q_SLOTS:
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void activated(const QModelIndex& index);
    void on_openDirBtn_clicked();
    void on_fileBtn_clicked();
    void on_urlBtn_clicked();
    void on_userBtn_clicked();
    void accept() override;
    void on_capeCombo_currentIndexChanged(int index);
    void on_steveBtn_toggled(bool checked);
    void on_resetBtn_clicked();
    void show_context_menu(const QPoint& pos);
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void on_action_Rename_Skin_triggered(bool checked);
    void on_action_Delete_Skin_triggered(bool checked);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildForm();
    void setupCapes();
    void refreshPreview();
    void refreshCapePicture();
    void selectAccountSkin();
    void warn(const QString& title, const QString& text);
    void critical(const QString& title, const QString& text);
    // The file name a download is installed under: a plain name inside the skins folder.
    static QString importName(const QString& name);

    MinecraftAccountPtr m_account;
    bool m_embedded;
    SkinList m_list;
    QString m_selectedSkin;
    QHash<QString, QImage> m_capes;
    QHash<QString, int> m_capeRows;

    QVBoxLayout* m_topLayout = nullptr;
    QVBoxLayout* m_skinLayout = nullptr;
    QLabel* m_preview = nullptr;
    SkinOpenGLWindow* m_glWindow = nullptr;
    QRadioButton* m_steveBtn = nullptr;
    QRadioButton* m_alexBtn = nullptr;
    QCheckBox* m_elytraCB = nullptr;
    QComboBox* m_capeCombo = nullptr;
    QLabel* m_capeImage = nullptr;
    QListView* m_listView = nullptr;
    QPushButton* m_openDirBtn = nullptr;
    QPushButton* m_resetBtn = nullptr;
    QLineEdit* m_urlLine = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    QAction* m_deleteAction = nullptr;
    QAction* m_renameAction = nullptr;
};
