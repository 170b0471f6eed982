#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class AccountList;

namespace Tarvel::Backup {

// The keys of an account's saved state that hold its tokens or the Microsoft client id that got
// them; copies without tokens leave them out of every account but an offline one.
inline constexpr const char* kSensitiveAccountKeys[] = {"msa", "utoken", "xrp-mc", "ygg", "msa-client-id"};

}  // namespace Tarvel::Backup

// Moving accounts between machines and launchers in the accounts-file format (version 3): the
// document of a backup or an export, and merging such a document into the account list.
namespace AccountTransfer {

// One object per account in list order, as saved; without tokens the sensitive keys are gone
// from every account that is not offline.
QJsonArray accountObjects(const AccountList& list, bool includeTokens);
// {"formatVersion": 3, "accounts": [...]}.
QJsonObject accountsDocument(const AccountList& list, bool includeTokens);

struct MergeResult {
    int added = 0;
    int updated = 0;
    int failed = 0;  // entries that are no account
    int kept = 0;    // token-free entries whose account is signed in here: left as it is
};
// Adds each account of the array; one with the profile id of an account here replaces it, except
// that an entry without tokens ("msa" or "ygg") leaves an account here that holds tokens alone, so
// a copy without tokens never signs out an account that is signed in.
MergeResult mergeAccounts(AccountList& list, const QJsonArray& accounts);

// Writes the whole list to the file, atomically and readable by the owner only. An empty result
// means success, else the user-readable reason.
QString exportToFile(const AccountList& list, const QString& path, bool includeTokens);

struct ImportResult {
    QString error;  // set when nothing was imported
    MergeResult merged;
};
ImportResult importFromFile(AccountList& list, const QString& path);

}  // namespace AccountTransfer
