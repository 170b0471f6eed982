#pragma once

#include <QDialog>
#include <QIcon>
#include <QJsonParseError>
#include <QTimer>
#include <memory>

#include "Download.h"
#include "MinecraftAccount.h"
#include "Upload.h"

class QAction;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

// The error answer of the game services: the raw body and, when it is JSON, its fields.
struct MojangError {
    static MojangError fromJSON(const QByteArray& data);

    QString rawError;
    QJsonParseError parseError;
    bool fullyParsed = false;
    QString path;
    QString error;
    QString errorMessage;
};

// Lets the user pick the player name of an account that owns the game but has no profile yet:
// the name is checked while typing, and OK asks the game services to create the profile.
class ProfileSetupDialog : public QDialog {
    Q_OBJECT
public:
    enum class NameStatus { NotSet, Pending, Available, Exists, Error };

    ProfileSetupDialog(MinecraftAccountPtr account, QWidget* parent = nullptr);
    ~ProfileSetupDialog() override;

    NameStatus nameStatus() const { return m_nameStatus; }

private Q_SLOTS:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();
    void nameEdited(const QString& name);
    void startCheck();
    void checkFinished(std::shared_ptr<QByteArray> response);
    void setupProfileFinished(std::shared_ptr<QByteArray> response);

private:
    void setNameStatus(NameStatus status, const QString& message = QString());
    void checkName(const QString& name);
    void setupProfile(const QString& name);
    QList<Net::HeaderPair> headers() const;

    NameStatus m_nameStatus = NameStatus::NotSet;
    MinecraftAccountPtr m_account;
    QLabel* m_descriptionLabel = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QLabel* m_errorLabel = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;

    QIcon m_goodIcon;
    QIcon m_yellowIcon;
    QIcon m_badIcon;
    QAction* m_validityAction = nullptr;

    QString m_queuedCheck;
    bool m_isChecking = false;
    bool m_isWorking = false;
    QString m_currentCheck;
    QTimer m_checkStartTimer;
    Net::Download::Ptr m_check;
    Net::Upload::Ptr m_profileRequest;
};
