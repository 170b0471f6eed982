#pragma once

#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include "AccountData.h"
#include "AuthFlow.h"
#include "AuthSession.h"
#include "QObjectPtr.h"

// One account of the account list: its stored data, the flow running on it, and how many running
// games use it. Held by shared pointer; the list saves the accounts file on changed().
class MinecraftAccount : public QObject {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<MinecraftAccount>;

    // A new, empty Microsoft account with a fresh internal id.
    explicit MinecraftAccount(QObject* parent = nullptr);
    ~MinecraftAccount() override;

    // With stableUuid the profile id is the name-based one a vanilla offline server gives the name.
    static Ptr createOffline(const QString& username, bool stableUuid = true);
    // A custom-server account for the API root as given; loginAuthlib signs it in.
    static Ptr createAuthlib(const QString& authServerUrl);
    // An account of the accounts file (format version 3), or null when the object is not one.
    static Ptr loadFromJsonV3(const QJsonObject& json);
    // The UUID of "OfflinePlayer:<name>" (MD5, version 3), without dashes.
    static QString uuidFromUsername(const QString& username);

    QString internalId() const { return m_internalId; }
    AccountData* accountData() { return &m_data; }
    const AccountData* accountData() const { return &m_data; }

    AccountType accountType() const { return m_data.type; }
    QString typeString() const { return m_data.typeString(); }

    QString alias() const { return m_data.alias; }
    void setAlias(const QString& alias);
    QString skinServerUrl() const { return m_data.skinServerUrl; }
    void setSkinServerUrl(const QString& url);
    QString authServerUrl() const { return m_data.authServerUrl; }

    // The game access token handed to the game.
    QString accessToken() const { return m_data.accessToken(); }
    MinecraftProfile& profile() { return m_data.profile; }
    const MinecraftProfile& profile() const { return m_data.profile; }
    QString profileName() const { return m_data.profileName(); }
    QString profileId() const { return m_data.profileId(); }
    QString currentCapeId() const { return m_data.profile.currentCape; }
    // The profile name, marked with "⚠ " while the account needs the user's attention.
    QString displayName() const;

    AccountState accountState() const { return m_data.accountState; }
    QString stateText() const;
    QString lastError() const { return m_data.lastError; }
    bool needsAttention() const;

    // Above 0 while running games use the account.
    int useCount() const { return m_uses; }
    bool isInUse() const { return m_uses > 0; }
    void incrementUses();
    void decrementUses();

    // The running sign-in or refresh flow, or null: while there is one the account is busy.
    AuthFlow::Ptr currentTask() const { return m_currentTask; }
    bool isActive() const { return m_currentTask != nullptr; }
    // Whether a background refresh is due.
    bool shouldRefresh() const;

    // The interactive sign-in, made the current task and returned not started. Offline accounts get a
    // flow that only asks their custom skin server.
    AuthFlow::Ptr login();
    // The same for a custom-server account, with the user's name and password.
    AuthFlow::Ptr loginAuthlib(const QString& username, const QString& password);
    // The running flow, or a new refresh flow returned not started.
    AuthFlow::Ptr refresh();

    // The 8 by 8 face with its hat layer, scaled; an offline account without a skin of its own shows
    // the default offline skin. Null when no face can be made.
    QImage getFace(int width, int height) const;
    // The face of the default skin, for a picture that must show someone.
    static QImage defaultFace(int width, int height);

    // The account's part of a launch session: token, names and ids, and the custom server.
    void fillSession(const AuthSessionPtr& session) const;

Q_SIGNALS:
    void changed();
    void activityChanged(bool active);
    void useCountChanged(int useCount);

private Q_SLOTS:
    void authSucceeded();
    void authFailed(QString reason);
    void authAborted();

private:
    AuthFlow::Ptr startFlow(AuthFlow::Action action, const QString& username = QString(), const QString& password = QString());
    void endFlow();

    QString m_internalId;
    AccountData m_data;
    AuthFlow::Ptr m_currentTask;
    int m_uses = 0;
};

using MinecraftAccountPtr = MinecraftAccount::Ptr;

Q_DECLARE_METATYPE(MinecraftAccountPtr)
