#include "AccountTransfer.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>

#include "AccountList.h"
#include "PSaveFile.h"

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("AccountTransfer", text);
}

bool holdsTokens(const QJsonObject& entry)
{
    return entry.contains(QLatin1String("msa")) || entry.contains(QLatin1String("ygg"));
}

}  // namespace

namespace AccountTransfer {

QJsonArray accountObjects(const AccountList& list, bool includeTokens)
{
    QJsonArray accounts;
    for (int row = 0; row < list.rowCount(); ++row) {
        const MinecraftAccountPtr account = list.at(row);
        QJsonObject state = account->accountData()->saveState();
        if (!includeTokens && account->accountType() != AccountType::Offline) {
            for (const char* key : Tarvel::Backup::kSensitiveAccountKeys)
                state.remove(QLatin1String(key));
        }
        accounts.append(state);
    }
    return accounts;
}

QJsonObject accountsDocument(const AccountList& list, bool includeTokens)
{
    QJsonObject document;
    document.insert(QStringLiteral("formatVersion"), 3);
    document.insert(QStringLiteral("accounts"), accountObjects(list, includeTokens));
    return document;
}

MergeResult mergeAccounts(AccountList& list, const QJsonArray& accounts)
{
    MergeResult result;
    for (const QJsonValue& value : accounts) {
        const QJsonObject entry = value.toObject();
        const MinecraftAccountPtr account = MinecraftAccount::loadFromJsonV3(entry);
        if (!account) {
            ++result.failed;
            continue;
        }
        const QString profileId = account->profileId();
        const int row = profileId.isEmpty() ? -1 : list.findAccountByProfileId(profileId);
        if (row != -1 && !holdsTokens(entry) && holdsTokens(list.at(row)->accountData()->saveState())) {
            ++result.kept;
            continue;
        }
        if (row != -1)
            ++result.updated;
        else
            ++result.added;
        list.addAccount(account);
    }
    return result;
}

QString exportToFile(const AccountList& list, const QString& path, bool includeTokens)
{
    PSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return tr("Could not open the file for writing.");
    // Before anything is written: the file may hold live tokens.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray data = QJsonDocument(accountsDocument(list, includeTokens)).toJson(QJsonDocument::Indented);
    if (file.write(data) != data.size() || !file.commit())
        return tr("Could not write the file.");
    // A replaced file's permissions may have been carried over; the result is owner-only whatever.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return {};
}

ImportResult importFromFile(AccountList& list, const QString& path)
{
    ImportResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = tr("Could not open the selected file.");
        return result;
    }
    // An account file is small; anything far larger is not one.
    constexpr qint64 kMaxSize = qint64(64) * 1024 * 1024;
    if (file.size() > kMaxSize) {
        result.error = tr("This is not a valid account file.");
        return result;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        result.error = tr("This is not a valid account file.");
        return result;
    }
    const QJsonObject top = document.object();
    if (top.value(QLatin1String("formatVersion")).toDouble() != 3) {
        result.error = tr("Unsupported account file format version.");
        return result;
    }
    result.merged = mergeAccounts(list, top.value(QLatin1String("accounts")).toArray());
    return result;
}

}  // namespace AccountTransfer
