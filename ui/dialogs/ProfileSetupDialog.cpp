#include "ProfileSetupDialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "ApplicationServices.h"
#include "AuthEndpoints.h"
#include "RawHeaderProxy.h"

namespace {
// Of an answer that is not the error document it should be, the start is shown and logged: enough
// to tell what the server sent, without laying out megabytes of it.
constexpr qsizetype kShownAnswerBytes = 4096;
}  // namespace

MojangError MojangError::fromJSON(const QByteArray& data)
{
    MojangError out;
    out.rawError = QString::fromUtf8(data.left(kShownAnswerBytes));
    const QJsonDocument doc = QJsonDocument::fromJson(data, &out.parseError);
    out.fullyParsed = out.parseError.error == QJsonParseError::NoError;
    if (out.fullyParsed) {
        const QJsonObject object = doc.object();
        out.path = object.value(QStringLiteral("path")).toString();
        out.error = object.value(QStringLiteral("error")).toString();
        out.errorMessage = object.value(QStringLiteral("errorMessage")).toString();
    }
    return out;
}

ProfileSetupDialog::ProfileSetupDialog(MinecraftAccountPtr account, QWidget* parent) : QDialog(parent), m_account(std::move(account))
{
    auto* layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("gridLayout"));
    m_descriptionLabel = new QLabel(
        tr("You just need to take one more step to be able to play Minecraft on this account.\n\nChoose your name carefully:"), this);
    m_descriptionLabel->setObjectName(QStringLiteral("descriptionLabel"));
    m_descriptionLabel->setWordWrap(true);
    m_descriptionLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    layout->addWidget(m_descriptionLabel, 0, 0, 1, 2);
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_nameEdit->setClearButtonEnabled(true);
    m_descriptionLabel->setBuddy(m_nameEdit);
    layout->addWidget(m_nameEdit, 2, 0);
    m_errorLabel = new QLabel(tr("Errors go here"), this);
    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    m_errorLabel->setWordWrap(true);
    // Its messages carry the server's words: shown as text, never as markup or links.
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setOpenExternalLinks(true);
    m_errorLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    m_errorLabel->setVisible(false);
    layout->addWidget(m_errorLabel, 3, 0);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Ok, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_buttonBox, 4, 0, 1, 2);
    setWindowTitle(tr("Choose Minecraft name"));
    m_buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    m_buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));

    m_goodIcon = QIcon::fromTheme(QStringLiteral("status-good"));
    m_yellowIcon = QIcon::fromTheme(QStringLiteral("status-yellow"));
    m_badIcon = QIcon::fromTheme(QStringLiteral("status-bad"));

    m_nameEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[a-zA-Z0-9_]{3,16}")), m_nameEdit));
    m_validityAction = m_nameEdit->addAction(m_yellowIcon, QLineEdit::LeadingPosition);
    connect(m_nameEdit, &QLineEdit::textEdited, this, &ProfileSetupDialog::nameEdited);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &ProfileSetupDialog::on_buttonBox_accepted);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &ProfileSetupDialog::on_buttonBox_rejected);

    m_checkStartTimer.setSingleShot(true);
    connect(&m_checkStartTimer, &QTimer::timeout, this, &ProfileSetupDialog::startCheck);

    setNameStatus(NameStatus::NotSet);
}

ProfileSetupDialog::~ProfileSetupDialog()
{
    for (const Net::NetRequest::Ptr& request : {Net::NetRequest::Ptr(m_check), Net::NetRequest::Ptr(m_profileRequest)}) {
        if (request) {
            request->disconnect(this);
            if (request->isRunning())
                request->abort();
        }
    }
}

void ProfileSetupDialog::on_buttonBox_accepted()
{
    setupProfile(m_currentCheck);
}

void ProfileSetupDialog::on_buttonBox_rejected()
{
    reject();
}

void ProfileSetupDialog::setNameStatus(NameStatus status, const QString& message)
{
    m_nameStatus = status;
    switch (status) {
        case NameStatus::Available:
            m_validityAction->setIcon(m_goodIcon);
            break;
        case NameStatus::NotSet:
        case NameStatus::Pending:
            m_validityAction->setIcon(m_yellowIcon);
            break;
        case NameStatus::Exists:
        case NameStatus::Error:
            m_validityAction->setIcon(m_badIcon);
            break;
    }
    // OK creates the profile of the checked name, so it is offered only while the field still holds it.
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(status == NameStatus::Available && m_nameEdit->text() == m_currentCheck);
    if (message.isEmpty()) {
        m_errorLabel->setVisible(false);
    } else {
        m_errorLabel->setText(message);
        m_errorLabel->setVisible(true);
    }
}

void ProfileSetupDialog::nameEdited(const QString& name)
{
    if (!m_nameEdit->hasAcceptableInput()) {
        setNameStatus(NameStatus::NotSet, tr("Name is too short - must be between 3 and 16 characters long."));
        return;
    }
    m_queuedCheck = name;
    setNameStatus(NameStatus::Pending);
    m_checkStartTimer.start(1000);
}

void ProfileSetupDialog::startCheck()
{
    if (m_isChecking || m_queuedCheck.isNull())
        return;
    checkName(m_queuedCheck);
}

QList<Net::HeaderPair> ProfileSetupDialog::headers() const
{
    const QByteArray token = m_account ? m_account->accountData()->yggdrasilToken.token.toUtf8() : QByteArray();
    return {{"Content-Type", "application/json"}, {"Accept", "application/json"}, {"Authorization", "Bearer " + token}};
}

void ProfileSetupDialog::checkName(const QString& name)
{
    if (m_isChecking)
        return;
    m_currentCheck = name;
    m_isChecking = true;

    const QUrl url = AuthEndpoints::join(AuthEndpoints::minecraftServices(),
                                         QStringLiteral("/minecraft/profile/name/%1/available").arg(AuthEndpoints::segment(name)));
    if (m_check)
        m_check->disconnect(this);
    auto [request, response] = Net::Download::makeByteArray(url, Net::Resend::Safe);
    request->addHeaderProxy(new Net::RawHeaderProxy(headers()));
    connect(request.get(), &Task::finished, this, [this, response] { checkFinished(response); });
    request->setNetwork(Tarvel::services()->network());
    m_check = request;
    request->start();
}

void ProfileSetupDialog::checkFinished(std::shared_ptr<QByteArray> response)
{
    if (!m_check || !m_check->wasSuccessful() || m_check->error() != QNetworkReply::NoError) {
        setNameStatus(NameStatus::Error, tr("Failed to check name availability."));
    } else {
        const QJsonObject root = QJsonDocument::fromJson(*response).object();
        const QJsonValue value = root.value(QStringLiteral("status"));
        const QString status = value.isString() ? value.toString() : QStringLiteral("INVALID");
        if (status == QLatin1String("AVAILABLE"))
            setNameStatus(NameStatus::Available);
        else if (status == QLatin1String("DUPLICATE"))
            setNameStatus(NameStatus::Exists, tr("Minecraft profile with name %1 already exists.").arg(m_currentCheck));
        else if (status == QLatin1String("NOT_ALLOWED"))
            setNameStatus(NameStatus::Exists, tr("The name %1 is not allowed.").arg(m_currentCheck));
        else
            setNameStatus(NameStatus::Error, tr("Unhandled profile name status: %1").arg(status));
    }
    m_isChecking = false;
    // A name typed while this check ran gets its own check now; its answer decides OK.
    if (!m_queuedCheck.isNull() && m_queuedCheck != m_currentCheck && m_queuedCheck == m_nameEdit->text() &&
        !m_checkStartTimer.isActive()) {
        setNameStatus(NameStatus::Pending);
        checkName(m_queuedCheck);
    }
}

void ProfileSetupDialog::setupProfile(const QString& name)
{
    if (m_isWorking || name.isEmpty())
        return;
    QJsonObject body{{QStringLiteral("profileName"), name}};
    // Sent once: a second send of a name the first one took is refused as taken.
    auto [request, response] =
        Net::Upload::makeByteArray(AuthEndpoints::join(AuthEndpoints::minecraftServices(), QStringLiteral("/minecraft/profile")),
                                   QJsonDocument(body).toJson(QJsonDocument::Compact), Net::Resend::Never);
    request->addHeaderProxy(new Net::RawHeaderProxy(headers()));
    connect(request.get(), &Task::finished, this, [this, response] { setupProfileFinished(response); });
    request->setNetwork(Tarvel::services()->network());
    m_profileRequest = request;
    m_isWorking = true;
    m_buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(false);
    request->start();
}

void ProfileSetupDialog::setupProfileFinished(std::shared_ptr<QByteArray> response)
{
    m_isWorking = false;
    // Only an answer of the server that says yes made the profile; no reply at all is a failure.
    const int status = m_profileRequest ? m_profileRequest->replyStatusCode() : -1;
    if (m_profileRequest && m_profileRequest->wasSuccessful() && m_profileRequest->error() == QNetworkReply::NoError && status >= 200 &&
        status < 300) {
        accept();
        return;
    }
    const MojangError parsed = MojangError::fromJSON(*response);
    // The request's own reason (an answer too large, say) says more than the reply's error text.
    QString reason;
    if (m_profileRequest)
        reason = m_profileRequest->failReason().isEmpty() ? m_profileRequest->errorString() : m_profileRequest->failReason();
    QString message = tr("Network Error: %1\nHTTP Status: %2").arg(reason).arg(status) + QLatin1Char('\n');
    if (parsed.fullyParsed) {
        message += tr("Path: %1\n").arg(parsed.path);
        message += tr("Error: %1\n").arg(parsed.error);
        message += tr("Message: %1\n").arg(parsed.errorMessage);
    } else {
        message += tr("Failed to parse error from Mojang API: %1\n").arg(parsed.parseError.errorString());
        message += tr("Log:\n%1\n").arg(parsed.rawError);
    }
    m_errorLabel->setText(tr("The server responded with the following error:") + QStringLiteral("\n\n") + message);
    m_errorLabel->setVisible(true);
    qDebug().noquote() << parsed.rawError;
    m_buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);
}
