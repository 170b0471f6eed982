#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "pages/BasePage.h"

class NewInstanceDialog;

namespace Ui {
class ImportPage;
}

// The source of a new instance that is a pack archive on disk, a direct download link or a
// CurseForge install link. It only decides which inputs are offered to the import task, which
// knows the pack formats.
class ImportPage : public QWidget, public BasePage {
    Q_OBJECT
public:
    explicit ImportPage(NewInstanceDialog* dialog, QWidget* parent = nullptr);
    ~ImportPage() override;

    QString id() const override { return QStringLiteral("import"); }
    QString displayName() const override { return tr("Import"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("viewfolder")); }
    QString helpPage() const override { return QStringLiteral("Zip-import"); }
    bool shouldDisplay() const override { return true; }
    void openedImpl() override;
    void retranslate() override;

    void setSourceText(const QString& text);
    void setExtraInfo(const QMap<QString, QString>& extraInfo);

    // How long the box must stay unchanged before a CurseForge link is looked up.
    static constexpr int kLookupDelayMs = 400;

public Q_SLOTS:
    void on_modpackBtn_clicked();
    void updateState();

private:
    void lookUpFlameFile();
    void suggestFlameFile(const QString& addonId, const QString& fileId, const QByteArray& response);
    void showError(const QString& text);

    Ui::ImportPage* ui = nullptr;
    NewInstanceDialog* m_dialog = nullptr;
    QMap<QString, QString> m_extraInfo;
    // A link is looked up once, after the user stops typing; its answer is kept for the
    // evaluations that follow (another page and back, edits that change nothing).
    QTimer m_lookupTimer;
    QString m_pendingAddonId;
    QString m_pendingFileId;
    QString m_answeredKey;
    QByteArray m_answer;
};
