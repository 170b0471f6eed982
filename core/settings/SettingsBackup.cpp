#include "SettingsBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "INIFile.h"
#include "Setting.h"
#include "SettingsObject.h"

namespace SettingsBackup {

namespace {

// Files of a backup are small; anything larger than this is no file the launcher wrote.
constexpr qint64 kMaxJsonSize = qint64(64) * 1024 * 1024;

std::optional<QJsonObject> readObject(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxJsonSize)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool fitsKind(const QVariant& value, const QVariant& defaultValue)
{
    const QString text = value.toString().trimmed();
    switch (defaultValue.typeId()) {
        case QMetaType::Bool: {
            if (value.typeId() == QMetaType::Bool)
                return true;
            const QString lower = text.toLower();
            return lower == QLatin1String("true") || lower == QLatin1String("false") || lower == QLatin1String("1") ||
                   lower == QLatin1String("0");
        }
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: {
            bool ok = false;
            text.toLongLong(&ok);
            return ok;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            bool ok = false;
            text.toDouble(&ok);
            return ok;
        }
        default:
            return true;
    }
}

}  // namespace

const QStringList& secretSettingKeys()
{
    static const QStringList keys{QStringLiteral("ProxyPass"), QStringLiteral("ProxyPassword"), QStringLiteral("ModrinthToken"),
                                  QStringLiteral("CFKeyOverride"), QStringLiteral("FlameKeyOverride")};
    return keys;
}

QByteArray stripSecretLines(const QByteArray& ini)
{
    QByteArray out;
    out.reserve(ini.size());
    const QList<QByteArray> lines = ini.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        const qsizetype equals = line.indexOf('=');
        if (equals >= 0 && secretSettingKeys().contains(QString::fromUtf8(line.left(equals).trimmed())))
            continue;
        out.append(line);
        if (i + 1 < lines.size())
            out.append('\n');
    }
    return out;
}

QList<Entry> collectEntries(const QByteArray& settingsIni,
                            const QByteArray& accountsJson,
                            const QByteArray& groups,
                            bool includeTokens,
                            const QString& launcherVersion,
                            const QDateTime& createdAt)
{
    QList<Entry> entries;
    entries.append({QString::fromLatin1(kSettingsEntry), includeTokens ? settingsIni : stripSecretLines(settingsIni)});
    if (!accountsJson.isNull())
        entries.append({QString::fromLatin1(kAccountsEntry), accountsJson});
    if (!groups.isNull())
        entries.append({QString::fromLatin1(kGroupsEntry), groups});
    QJsonObject manifest;
    manifest.insert(QStringLiteral("tarvelBackupVersion"), 1);
    manifest.insert(QStringLiteral("createdAt"), createdAt.toUTC().toString(Qt::ISODate));
    manifest.insert(QStringLiteral("includesTokens"), includeTokens);
    manifest.insert(QStringLiteral("launcherVersion"), launcherVersion);
    entries.append({QString::fromLatin1(kManifestEntry), QJsonDocument(manifest).toJson(QJsonDocument::Indented)});
    return entries;
}

Survey survey(const QString& folder)
{
    const QDir dir(folder);
    Survey result;
    result.hasSettings = QFileInfo(dir.filePath(QString::fromLatin1(kSettingsEntry))).isFile();
    if (const auto accounts = readObject(dir.filePath(QString::fromLatin1(kAccountsEntry)))) {
        if (accounts->value(QLatin1String("formatVersion")).toDouble() == 3) {
            result.hasAccounts = true;
            result.accountCount = int(accounts->value(QLatin1String("accounts")).toArray().size());
        }
    }
    result.hasGroups = readObject(dir.filePath(QString::fromLatin1(kGroupsEntry))).has_value();
    return result;
}

bool isSensitiveSetting(const QString& id)
{
    static const QStringList exact{
        QStringLiteral("JvmArgs"),
        QStringLiteral("Env"),
        QStringLiteral("JavaPath"),
        QStringLiteral("JsonEditor"),
        QStringLiteral("AdHouseHtml"),
        QStringLiteral("MSAClientIDOverride"),
        QStringLiteral("FlameKeyOverride"),
        QStringLiteral("CFKeyOverride"),
        QStringLiteral("ModrinthToken"),
        QStringLiteral("UserAgentOverride"),
        QStringLiteral("PastebinCustomAPIBase"),
    };
    if (exact.contains(id))
        return true;
    if (id.startsWith(QLatin1String("Proxy")))
        return true;
    // The commands, the program and library paths, the folders and every address.
    for (const char* suffix : {"Command", "Cmd", "Path", "Dir"}) {
        if (id.endsWith(QLatin1String(suffix)))
            return true;
    }
    return id.contains(QLatin1String("url"), Qt::CaseInsensitive);
}

SettingsPlan planSettings(const QString& iniPath, const SettingsObject& settings)
{
    SettingsPlan plan;
    INIFile ini;
    if (!ini.loadFile(iniPath))
        return plan;
    // QMap keeps its keys in ascending order.
    for (auto it = ini.cbegin(); it != ini.cend(); ++it) {
        const std::shared_ptr<Setting> setting = settings.getSetting(it.key());
        if (!setting || setting->id() != it.key() || !fitsKind(it.value(), setting->defValue())) {
            ++plan.skipped;
            continue;
        }
        (isSensitiveSetting(it.key()) ? plan.sensitive : plan.preferences).append({it.key(), it.value()});
    }
    return plan;
}

int applySettings(SettingsObject& settings, const QList<QPair<QString, QVariant>>& values)
{
    int applied = 0;
    for (const auto& [id, value] : values) {
        if (settings.set(id, value))
            ++applied;
    }
    return applied;
}

std::optional<QList<QPair<QString, QStringList>>> readGroups(const QString& path)
{
    const auto document = readObject(path);
    if (!document)
        return std::nullopt;
    QList<QPair<QString, QStringList>> groups;
    const QJsonObject all = document->value(QLatin1String("groups")).toObject();
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        QStringList ids;
        for (const QJsonValue& id : it.value().toObject().value(QLatin1String("instances")).toArray())
            ids.append(id.toString());
        groups.append({it.key(), ids});
    }
    return groups;
}

}  // namespace SettingsBackup
