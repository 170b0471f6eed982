/*
 * Finds the session's account by profile name and raises its use count. release takes that back
 * once, whether finalize or the destructor comes first.
 */
#include "ClaimAccount.h"

#include "AccountList.h"
#include "ApplicationServices.h"

ClaimAccount::ClaimAccount(LaunchTask* parent, AuthSessionPtr session) : LaunchStep(parent), m_session(std::move(session))
{
}

ClaimAccount::~ClaimAccount()
{
    // A launch torn down without ending still gives its account back.
    release();
}

void ClaimAccount::executeTask()
{
    Tarvel::ApplicationServices* services = Tarvel::services();
    AccountList* accounts = services ? services->accounts() : nullptr;
    // The last condition keeps a repeated run from raising the count twice for a single release.
    if (m_session && m_session->launchMode == AuthSession::Online && accounts && !m_account) {
        m_account = accounts->getAccountByProfileName(m_session->playerName);
        if (m_account)
            m_account->incrementUses();
    }
    // Having no account to claim is no failure.
    emitSucceeded();
}

void ClaimAccount::finalize()
{
    release();
}

void ClaimAccount::release()
{
    if (!m_account)
        return;
    m_account->decrementUses();
    m_account.reset();
}
