#pragma once

#include <QFileSystemWatcher>
#include <QWidget>
#include <functional>
#include <memory>

#include "BaseInstance.h"
#include "LogModel.h"
#include "MessageLevel.h"
#include "pages/BasePage.h"

namespace Ui {
class OtherLogsPage;
}
class LogFormatProxyModel;
class QFile;

// Inflates a gzip file in 16 KiB steps, handing each piece of output to the handler until it
// returns false; gives zlib's status (0 on success or when the handler stopped).
int inf(QFile* source, std::function<bool(const QByteArray&)> handleChunk);

// Log files to browse: an instance's crash reports and game logs, or, without an instance, the
// launcher's own logs with its live log first ("Current logs"). Read, search, copy, upload and
// delete them.
class OtherLogsPage : public QWidget, public BasePage {
    Q_OBJECT
public:
    OtherLogsPage(QString id, QString displayName, QString helpPage, BaseInstance* instance = nullptr, QWidget* parent = nullptr);
    ~OtherLogsPage() override;

    QString id() const override { return m_id; }
    QString displayName() const override { return m_displayName; }
    QIcon icon() const override;
    QString helpPage() const override { return m_helpPage; }
    void retranslate() override;
    void openedImpl() override;
    void closedImpl() override;

    QString currentFile() const { return m_currentFile; }
    LogModel* logModel() const { return m_model; }

    static constexpr qint64 MaxFileSize = 12582912;
    // A compressed log is refused once it inflates past this, or once one of its lines grows past
    // MaxFileSize (the longest line a plain log can hold): a small archive can hold gigabytes.
    static constexpr qint64 MaxInflatedSize = 64 * 1024 * 1024;

private Q_SLOTS:
    void populateSelectLogBox();
    void on_selectLogBox_currentIndexChanged(int index);
    void on_btnReload_clicked();
    void on_btnPaste_clicked();
    void on_btnCopy_clicked();
    void on_btnDelete_clicked();
    void on_btnClean_clicked();
    void on_btnBottom_clicked();
    void on_trackLogCheckbox_clicked(bool checked);
    void on_wrapCheckbox_clicked(bool checked);
    void on_colorCheckbox_clicked(bool checked);
    void on_findButton_clicked();
    void findActivated();
    void findNextActivated();
    void findPreviousActivated();

private:
    QStringList getPaths() const;
    void setControlsEnabled(bool enabled);
    void reload();
    void clearSelection();
    void showMessage(const QString& text);
    void storeSwitchesInModel();
    bool launcherMode() const { return m_instance == nullptr; }
    bool removeFile(const QString& path) const;

    QString m_id;
    QString m_displayName;
    QString m_helpPage;
    Ui::OtherLogsPage* ui;
    BaseInstance* m_instance;
    QString m_basePath;
    QStringList m_searchPaths;
    QString m_currentFile;
    QFileSystemWatcher m_watcher;
    LogFormatProxyModel* m_proxy;
    LogModel* m_model = nullptr;
    // The page's own model: every model of an instance page, and each loaded file's model in
    // launcher mode.
    std::unique_ptr<LogModel> m_ownModel;
};
