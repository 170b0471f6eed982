#include "MinecraftAccount.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QPainter>
#include <QUuid>

#include "AccountsLogging.h"

namespace {
constexpr qint64 kRefreshMarginSeconds = 60 * 60;
}  // namespace

MinecraftAccount::MinecraftAccount(QObject* parent) : QObject(parent), m_internalId(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

MinecraftAccount::~MinecraftAccount()
{
    // The flow works on this account's data: it must not outlive it running.
    if (m_currentTask) {
        m_currentTask->disconnect(this);
        if (m_currentTask->isRunning())
            m_currentTask->abort();
    }
}

QString MinecraftAccount::uuidFromUsername(const QString& username)
{
    // As the game's own servers do: the MD5 of the name's bytes with the version and variant bits set.
    QByteArray digest = QCryptographicHash::hash(QStringLiteral("OfflinePlayer:%1").arg(username).toUtf8(), QCryptographicHash::Md5);
    digest[6] = char((digest[6] & 0x0f) | 0x30);
    digest[8] = char((digest[8] & 0x3f) | 0x80);
    return QUuid::fromRfc4122(digest).toString(QUuid::Id128);
}

MinecraftAccount::Ptr MinecraftAccount::createOffline(const QString& username, bool stableUuid)
{
    auto account = makeShared<MinecraftAccount>();
    AccountData& data = account->m_data;
    data.type = AccountType::Offline;
    data.accountState = AccountState::Offline;
    data.profile.name = username;
    data.profile.id = stableUuid ? uuidFromUsername(username) : QUuid::createUuid().toString(QUuid::Id128);
    data.profile.skin.variant = QStringLiteral("CLASSIC");
    return account;
}

MinecraftAccount::Ptr MinecraftAccount::createAuthlib(const QString& authServerUrl)
{
    auto account = makeShared<MinecraftAccount>();
    account->m_data.type = AccountType::Authlib;
    account->m_data.authServerUrl = authServerUrl;
    return account;
}

MinecraftAccount::Ptr MinecraftAccount::loadFromJsonV3(const QJsonObject& json)
{
    auto account = makeShared<MinecraftAccount>();
    if (!account->m_data.resumeStateFromV3(json))
        return nullptr;
    return account;
}

void MinecraftAccount::setAlias(const QString& alias)
{
    if (m_data.alias == alias)
        return;
    m_data.alias = alias;
    Q_EMIT changed();
}

void MinecraftAccount::setSkinServerUrl(const QString& url)
{
    if (m_data.skinServerUrl == url)
        return;
    m_data.skinServerUrl = url;
    Q_EMIT changed();
}

bool MinecraftAccount::needsAttention() const
{
    switch (m_data.accountState) {
        case AccountState::Errored:
        case AccountState::Expired:
        case AccountState::Gone:
        case AccountState::NotOwned:
            return true;
        default:
            return false;
    }
}

QString MinecraftAccount::displayName() const
{
    const QString name = profileName();
    return needsAttention() ? QStringLiteral("⚠ ") + name : name;
}

QString MinecraftAccount::stateText() const
{
    switch (m_data.accountState) {
        case AccountState::Unchecked:
            return tr("Unchecked");
        case AccountState::Offline:
            return tr("Offline");
        case AccountState::Working:
            return tr("Working");
        case AccountState::Online:
            return tr("Ready");
        case AccountState::Errored:
            return tr("Errored");
        case AccountState::Expired:
            return tr("Expired");
        case AccountState::Gone:
            return tr("Gone");
        case AccountState::NotOwned:
            return tr("Does not own the game");
    }
    return QString();
}

void MinecraftAccount::incrementUses()
{
    ++m_uses;
    Q_EMIT useCountChanged(m_uses);
}

void MinecraftAccount::decrementUses()
{
    if (m_uses == 0) {
        qCWarning(authCredentialsLogC) << "An account was released more often than it was claimed";
        return;
    }
    --m_uses;
    Q_EMIT useCountChanged(m_uses);
}

bool MinecraftAccount::shouldRefresh() const
{
    if (m_data.type == AccountType::Offline || isActive())
        return false;
    switch (m_data.accountState) {
        case AccountState::Unchecked:
        case AccountState::Errored:
            return true;
        case AccountState::Online:
            break;
        default:
            // Expired, gone or without the game: the user acts first (signs in again, buys it), and
            // a launch checks again.
            return false;
    }
    // A custom server's refresh ends the old token, which a running game still uses.
    if (m_data.type == AccountType::Authlib)
        return false;
    return m_data.yggdrasilToken.expiresWithin(kRefreshMarginSeconds);
}

AuthFlow::Ptr MinecraftAccount::startFlow(AuthFlow::Action action, const QString& username, const QString& password)
{
    if (m_currentTask)
        return m_currentTask;
    m_currentTask = makeShared<AuthFlow>(&m_data, action);
    if (!username.isEmpty() || !password.isEmpty())
        m_currentTask->setCredentials(username, password);
    connect(m_currentTask.get(), &Task::succeeded, this, &MinecraftAccount::authSucceeded);
    connect(m_currentTask.get(), &Task::failed, this, &MinecraftAccount::authFailed);
    connect(m_currentTask.get(), &Task::aborted, this, &MinecraftAccount::authAborted);
    Q_EMIT activityChanged(true);
    return m_currentTask;
}

AuthFlow::Ptr MinecraftAccount::login()
{
    return startFlow(AuthFlow::Action::Login);
}

AuthFlow::Ptr MinecraftAccount::loginAuthlib(const QString& username, const QString& password)
{
    if (m_data.type != AccountType::Authlib)
        qCWarning(authCredentialsLogC) << "A custom server login was asked of an account of another kind";
    return startFlow(AuthFlow::Action::Login, username, password);
}

AuthFlow::Ptr MinecraftAccount::refresh()
{
    return startFlow(m_data.type == AccountType::Offline ? AuthFlow::Action::Login : AuthFlow::Action::Refresh);
}

void MinecraftAccount::endFlow()
{
    if (m_currentTask)
        m_currentTask->disconnect(this);
    m_currentTask.reset();
    Q_EMIT activityChanged(false);
}

void MinecraftAccount::authSucceeded()
{
    endFlow();
    Q_EMIT changed();
}

void MinecraftAccount::authFailed(QString reason)
{
    // The account is kept whatever failed: the flow marked it, and tokens it renewed before the
    // failure are saved.
    qCWarning(authCredentialsLogC) << "Sign-in of account" << m_internalId << "failed:" << reason;
    endFlow();
    Q_EMIT changed();
}

void MinecraftAccount::authAborted()
{
    endFlow();
    Q_EMIT changed();
}

namespace {
QImage faceOf(const QImage& skin, int width, int height)
{
    if (skin.isNull() || skin.width() < 64 || skin.height() < 32)
        return QImage();
    QImage face(8, 8, QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    {
        QPainter painter(&face);
        painter.drawImage(QPoint(0, 0), skin.copy(8, 8, 8, 8));
        painter.drawImage(QPoint(0, 0), skin.copy(40, 8, 8, 8));
    }
    return face.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage defaultSkin()
{
    return QImage(QStringLiteral(":/tarvel/default_offline_skin.png"));
}
}  // namespace

QImage MinecraftAccount::getFace(int width, int height) const
{
    QImage skin;
    if (!m_data.profile.skin.data.isEmpty())
        skin.loadFromData(m_data.profile.skin.data, "PNG");
    if (skin.isNull() && m_data.type == AccountType::Offline)
        skin = defaultSkin();
    return faceOf(skin, width, height);
}

QImage MinecraftAccount::defaultFace(int width, int height)
{
    return faceOf(defaultSkin(), width, height);
}

void MinecraftAccount::fillSession(const AuthSessionPtr& session) const
{
    if (!session)
        return;
    session->playerName = m_data.profile.name;
    session->profileId = m_data.profile.id;
    const bool customServer = m_data.type == AccountType::Authlib;
    session->usesCustomAuthServer = customServer;
    // The agent gets the root the server pointed to in this run, to which the metadata belongs;
    // before any sign-in ran, the address as given (the agent then looks the root up itself).
    const bool rootKnown = customServer && !m_data.resolvedAuthServerUrl.isEmpty();
    session->authServerUrl = !customServer ? QString() : rootKnown ? m_data.resolvedAuthServerUrl : m_data.authServerUrl;
    session->authServerMetadata = rootKnown && !m_data.authServerMetadata.isEmpty()
                                      ? QJsonDocument(m_data.authServerMetadata).toJson(QJsonDocument::Compact)
                                      : QByteArray();
    switch (m_data.type) {
        case AccountType::MSA:
            session->userType = QStringLiteral("msa");
            break;
        case AccountType::Authlib:
            session->userType = QStringLiteral("mojang");
            break;
        case AccountType::Offline:
            session->userType = QStringLiteral("legacy");
            break;
    }
    // A token goes only where it may: never for an offline account, nor to an insecure custom server.
    const bool mayHandOut =
        m_data.type != AccountType::Offline && (!customServer || AccountData::isSecureAuthServerUrl(QUrl(m_data.authServerUrl)));
    if (mayHandOut && !m_data.accessToken().isEmpty()) {
        session->accessToken = m_data.accessToken();
        session->sessionId = QStringLiteral("token:%1:%2").arg(m_data.accessToken(), m_data.profile.id);
    } else {
        session->accessToken = QString::fromLatin1(AuthSession::kNoAccessToken);
        session->sessionId = QString::fromLatin1(AuthSession::kNoSessionId);
    }
}
