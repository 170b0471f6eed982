#include "AuthFlow.h"

#include "AccountsLogging.h"
#include "steps/AuthlibProfileStep.h"
#include "steps/AuthlibRootStep.h"
#include "steps/CustomSkinServerStep.h"
#include "steps/EntitlementsStep.h"
#include "steps/GetSkinStep.h"
#include "steps/LauncherLoginStep.h"
#include "steps/MSADeviceCodeStep.h"
#include "steps/MSAStep.h"
#include "steps/MinecraftProfileStep.h"
#include "steps/XboxAuthorizationStep.h"
#include "steps/XboxUserStep.h"
#include "steps/YggdrasilStep.h"

namespace {
// The running flows, so that two sign-ins of one account (browser and device code side by side)
// can end together: the first to succeed ends the other one's wait.
QList<AuthFlow*>& runningFlows()
{
    static QList<AuthFlow*> flows;
    return flows;
}
}  // namespace

AuthFlow::AuthFlow(AccountData* data, Action action, QObject* parent) : Task(true), m_data(data), m_action(action)
{
    setParent(parent);
    setObjectName(QStringLiteral("AuthFlow"));
}

AuthFlow::~AuthFlow()
{
    runningFlows().removeAll(this);
    stopCurrentStep();
    m_password.clear();
}

void AuthFlow::setCredentials(const QString& username, const QString& password)
{
    m_username = username;
    m_password = password;
}

void AuthFlow::buildSteps()
{
    m_steps.clear();
    const bool interactive = m_action != Action::Refresh;
    switch (m_data->type) {
        case AccountType::MSA:
            if (m_action == Action::DeviceCode)
                m_steps.append(makeShared<MSADeviceCodeStep>(m_data));
            else
                m_steps.append(makeShared<MSAStep>(m_data, interactive ? MSAStep::Mode::Interactive : MSAStep::Mode::Refresh));
            m_steps.append(makeShared<XboxUserStep>(m_data));
            m_steps.append(makeShared<XboxAuthorizationStep>(m_data));
            m_steps.append(makeShared<LauncherLoginStep>(m_data));
            m_steps.append(makeShared<EntitlementsStep>(m_data));
            m_steps.append(makeShared<MinecraftProfileStep>(m_data));
            m_steps.append(makeShared<GetSkinStep>(m_data));
            break;
        case AccountType::Authlib:
            m_steps.append(makeShared<AuthlibRootStep>(m_data));
            m_steps.append(makeShared<YggdrasilStep>(m_data, interactive ? YggdrasilStep::Mode::Authenticate : YggdrasilStep::Mode::Refresh,
                                                     m_username, m_password));
            m_steps.append(makeShared<AuthlibProfileStep>(m_data));
            m_steps.append(makeShared<GetSkinStep>(m_data));
            m_steps.append(makeShared<CustomSkinServerStep>(m_data, false));
            break;
        case AccountType::Offline:
            m_steps.append(makeShared<CustomSkinServerStep>(m_data, false));
            break;
    }
    m_password.clear();
}

void AuthFlow::executeTask()
{
    m_taskState = AccountTaskState::Succeeded;
    m_stateBefore = m_data->accountState;
    if (m_data->type == AccountType::Authlib && m_action == Action::Login && m_username.isEmpty()) {
        finishFlow(AccountTaskState::FailedHard, tr("Logging in to a custom authentication server needs a user name and password."));
        return;
    }
    buildSteps();
    m_data->accountState = AccountState::Working;
    runningFlows().append(this);
    nextStep();
}

void AuthFlow::nextStep()
{
    if (m_steps.isEmpty()) {
        m_currentStep.reset();
        finishFlow(AccountTaskState::Succeeded, QString());
        return;
    }
    m_currentStep = m_steps.takeFirst();
    connect(m_currentStep.get(), &AuthStep::finished, this, &AuthFlow::stepFinished);
    connect(m_currentStep.get(), &AuthStep::authorizeWithBrowser, this, &AuthFlow::authorizeWithBrowser);
    connect(m_currentStep.get(), &AuthStep::authorizeWithBrowserWithExtra, this, &AuthFlow::authorizeWithBrowserWithExtra);
    setStatus(m_currentStep->describe());
    qCDebug(authCredentialsLogC) << "Sign-in step:" << m_currentStep->metaObject()->className();
    m_currentStep->perform();
}

void AuthFlow::stepFinished(AccountTaskState state, QString message)
{
    if (sender() != m_currentStep.get())
        return;
    const auto step = m_currentStep;
    step->disconnect(this);
    if (state == AccountTaskState::Succeeded) {
        nextStep();
        return;
    }
    if (step->isOptional()) {
        qCWarning(authCredentialsLogC) << step->metaObject()->className() << "did not succeed, going on:" << message;
        nextStep();
        return;
    }
    m_currentStep.reset();
    finishFlow(state, message);
}

void AuthFlow::finishFlow(AccountTaskState state, const QString& message)
{
    runningFlows().removeAll(this);
    m_steps.clear();
    m_password.clear();
    m_taskState = state;
    switch (state) {
        case AccountTaskState::Succeeded:
            m_data->accountState = m_data->type == AccountType::Offline ? AccountState::Offline : AccountState::Online;
            m_data->lastError.clear();
            // Without the game and without a profile there is nothing to play online; a subscription
            // that lists no entitlements still has its profile and plays.
            if (m_data->type == AccountType::MSA && !m_data->entitlement.ownsMinecraft && m_data->profile.id.isEmpty()) {
                m_data->accountState = AccountState::NotOwned;
                m_data->lastError =
                    tr("This Microsoft account does not own Minecraft. Buy the game with it, sign in with the "
                       "account that owns it, or play the demo.");
            }
            setStatus(tr("Finished"));
            break;
        case AccountTaskState::FailedSoft:
            m_data->accountState = AccountState::Errored;
            break;
        case AccountTaskState::FailedHard:
            m_data->accountState = AccountState::Expired;
            break;
        case AccountTaskState::FailedGone:
            m_data->accountState = AccountState::Gone;
            break;
    }

    if (state == AccountTaskState::Succeeded) {
        emitSucceeded();
        if (m_action != Action::Refresh) {
            const auto others = runningFlows();
            for (AuthFlow* other : others) {
                // Each may end others while it ends; only the ones still running are asked.
                if (runningFlows().contains(other) && other->m_data == m_data && other->m_action != Action::Refresh)
                    other->signedInElsewhere();
            }
        }
        return;
    }
    m_data->lastError = message;
    setStatus(message);
    emitFailed(message);
}

void AuthFlow::signedInElsewhere()
{
    if (!isRunning() || !m_currentStep || !m_currentStep->isInteractive())
        return;
    qCDebug(authCredentialsLogC) << "The account was signed in by another flow; ending this one's wait";
    stopCurrentStep();
    runningFlows().removeAll(this);
    m_steps.clear();
    m_taskState = AccountTaskState::Succeeded;
    setStatus(tr("Finished"));
    emitSucceeded();
}

void AuthFlow::stopCurrentStep()
{
    if (!m_currentStep)
        return;
    const auto step = m_currentStep;
    m_currentStep.reset();
    step->disconnect(this);
    step->abort();
}

bool AuthFlow::abort()
{
    if (!isRunning())
        return true;
    stopCurrentStep();
    runningFlows().removeAll(this);
    m_steps.clear();
    m_password.clear();
    // An aborted sign-in leaves the account as it was.
    m_data->accountState = m_stateBefore;
    emitAborted();
    return true;
}
