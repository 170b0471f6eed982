/*
 * Builds a table of file kinds, each pairing a function that saves one of two known contents with
 * a function that reads the file back and says which of the two it holds. The content depends on
 * the round alone, so a check can rebuild the expected value and compare it whole; anything else,
 * such as a mix of both rounds, counts as -1. Save and check construct their own objects on each
 * call and meet through the files in the folder, which lets one process save and another check.
 * Callers take the whole table or look up one kind by name.
 */
#pragma once

// The program's own files, each saved through the program's own save path with one of two
// contents (round 0 or 1), and read back through the program's own reader. Shared by the
// save-loop program and the tests that kill it or starve it of disk.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "AccountList.h"
#include "Exception.h"
#include "HttpMetaCache.h"
#include "InstanceList.h"
#include "MemorySettingsObject.h"
#include "MinecraftAccount.h"
#include "Playtime.h"
#include "TestInstanceKind.h"
#include "content/modplatform/Packwiz.h"
#include "profile/Component.h"
#include "profile/PackProfile.h"
#include "profile/PackProfileHost.h"
#include "settings/INIFile.h"
#include "settings/INISettingsObject.h"

namespace SaveKinds {

// Copyable by value: the functions below capture what they need by copy, so a Kind stays usable
// after the function that built it has returned.
struct Kind {
    QString name;
    QString fileName;  // relative to the kind's folder
    // Saves round 0 or 1; true when the save path reported success. unsaved is set when the
    // program's state still counts the change as not written.
    std::function<bool(const QString& folder, int round, bool* unsaved)> save;
    // The round whose content the file holds, read through the program's reader; -1 for
    // neither (torn, empty, unreadable).
    std::function<int(const QString& folder)> check;
};

// Long enough that a save takes a while, so kills land inside writes.
inline QString marker(int round, int length = 100000)
{
    // Both rounds have the same length and differ in every character, so a value mixed from the
    // two matches neither. A round other than 0 gives the B content.
    return QString(length, round == 0 ? QLatin1Char('A') : QLatin1Char('B'));
}

// Compares the whole string, so a value cut short by one character is -1, as is an empty one. The
// length must be the one the value was made with: a 64-character marker checked with the default
// length is -1.
inline int roundOf(const QString& value, int length = 100000)
{
    if (value == marker(0, length))
        return 0;
    if (value == marker(1, length))
        return 1;
    return -1;
}

inline Kind iniKind(const QString& name, const QString& fileName)
{
    return {name, fileName,
            [fileName](const QString& folder, int round, bool* unsaved) {
                // fileName is captured by copy because the parameter is a reference that may be
                // gone by the time a test calls this.
                INISettingsObject settings(folder + QLatin1Char('/') + fileName);
                settings.registerSetting(QStringLiteral("Marker"), QString());
                // No separate save call follows: success is judged by whether the settings object
                // still has unsaved changes right after this.
                settings.set(QStringLiteral("Marker"), marker(round));
                *unsaved = settings.hasUnsavedChanges();
                return !settings.hasUnsavedChanges();
            },
            [fileName](const QString& folder) {
                INIFile file;
                if (!file.loadFile(folder + QLatin1Char('/') + fileName))
                    return -1;
                // A file that loads but lacks the key yields the empty default, which matches
                // neither marker and so becomes -1.
                return roundOf(file.get(QStringLiteral("Marker"), QString()).toString());
            }};
}

inline Kind accountsKind()
{
    // Round 0 gives Alpha0 to Alpha149, round 1 Bravo0 to Bravo149. Both words have five letters,
    // so the two lists are equally long as text.
    auto names = [](int round) {
        QStringList list;
        for (int i = 0; i < 150; ++i)
            list.append(QStringLiteral("%1%2").arg(round == 0 ? QStringLiteral("Alpha") : QStringLiteral("Bravo")).arg(i));
        return list;
    };
    return {QStringLiteral("accounts"), QStringLiteral("accounts.json"),
            [names](const QString& folder, int round, bool* unsaved) {
                // The list starts empty and the existing file is not loaded first, so a save
                // replaces the other round's accounts instead of adding to them.
                AccountList list(nullptr);
                list.setListFilePath(folder + QStringLiteral("/accounts.json"));
                for (const QString& name : names(round))
                    list.addAccount(MinecraftAccount::createOffline(name));
                const bool saved = list.saveList();
                *unsaved = !saved;
                return saved;
            },
            [names](const QString& folder) {
                AccountList list(nullptr);
                list.setListFilePath(folder + QStringLiteral("/accounts.json"));
                if (!list.loadList())
                    return -1;
                QStringList found;
                for (int row = 0; row < list.rowCount(); ++row)
                    found.append(list.at(row)->profileName());
                for (int round : {0, 1}) {
                    // Names, order and count must all agree: 149 of the 150 names, or one Bravo
                    // among the Alphas, falls through to -1.
                    if (found == names(round))
                        return round;
                }
                return -1;
            }};
}

// The instance list of a folder holding one instance, "instance".
inline std::unique_ptr<InstanceList> loadedInstances(const QString& folder)
{
    // Built on the first call and kept until the process ends, so the lists made by later calls
    // share this one factory.
    static TestInstanceFactory factory;
    // An existing instance is left as it is; a first call sets the folder up, even when it comes
    // from a check.
    if (!QFileInfo::exists(folder + QStringLiteral("/instance/instance.cfg")))
        writeTestInstance(folder + QStringLiteral("/instance"));
    auto list = std::make_unique<InstanceList>(makeInstanceGlobalSettings(), folder);
    list->loadList();
    return list;
}

inline Kind groupsKind()
{
    auto groupName = [](int round) { return marker(round, 20000); };
    return {QStringLiteral("groups"), QStringLiteral("instgroups.json"),
            [groupName](const QString& folder, int round, bool* unsaved) {
                // This temporary list is destroyed at the end of the statement. The comparison
                // below loads a second list, so it sees what reached the disk and not what the
                // first list held in memory.
                loadedInstances(folder)->setInstanceGroup(QStringLiteral("instance"), groupName(round));
                // The list writes at once and reports only in its log; a failed write shows as
                // the file still naming the other group.
                const bool saved = loadedInstances(folder)->getInstanceGroup(QStringLiteral("instance")) == groupName(round);
                *unsaved = !saved;
                return saved;
            },
            [groupName](const QString& folder) {
                const QString group = loadedInstances(folder)->getInstanceGroup(QStringLiteral("instance"));
                for (int round : {0, 1}) {
                    if (group == groupName(round))
                        return round;
                }
                return -1;
            }};
}

inline QList<Playtime::Session> sessions(int round)
{
    QList<Playtime::Session> list;
    // The time stamps differ from session to session but are the same in both rounds; just the
    // last value tells the rounds apart, and it has two digits either way.
    for (int i = 0; i < 3000; ++i)
        list.append({1700000000000 + i, 1700000001000 + i, round == 0 ? 10 : 20});
    return list;
}

inline Kind playtimeKind()
{
    return {QStringLiteral("playtime"), QStringLiteral("playtime.json"),
            [](const QString& folder, int round, bool* unsaved) {
                try {
                    // Failure arrives as an Exception, which is turned into the false and unsaved
                    // pair below; exceptions of other types pass through to the caller.
                    Playtime::save(folder + QStringLiteral("/playtime.json"), sessions(round));
                    *unsaved = false;
                    return true;
                } catch (const Exception&) {
                    *unsaved = true;
                    return false;
                }
            },
            [](const QString& folder) {
                const auto loaded = Playtime::tryLoad(folder + QStringLiteral("/playtime.json"));
                // The size test also guards first() below, which must not be called on an empty
                // list.
                if (!loaded || loaded->size() != 3000)
                    return -1;
                const qint64 seconds = loaded->first().seconds;
                // A single differing session means the file mixes two rounds: 2999 sessions of 10
                // seconds and one of 20 give -1.
                for (const auto& session : *loaded) {
                    if (session.seconds != seconds)
                        return -1;
                }
                return seconds == 10 ? 0 : seconds == 20 ? 1 : -1;
            }};
}

// An instance as far as a component list needs one.
class ProfileHost : public PackProfileHost {
public:
    // The profile receives this while the host is still being constructed. That works for the
    // paths because m_root is declared, and therefore initialised, before m_profile.
    explicit ProfileHost(QString root) : m_root(std::move(root)), m_profile(std::make_unique<PackProfile>(this)) {}
    QString name() const override { return QStringLiteral("host"); }
    QString instanceRoot() const override { return m_root; }
    QString gameRoot() const override { return m_root + QStringLiteral("/minecraft"); }
    QString libDir() const override { return gameRoot() + QStringLiteral("/lib"); }
    QString jarModsDir() const override { return m_root + QStringLiteral("/jarmods"); }
    QString getLocalLibraryPath() const override { return m_root + QStringLiteral("/libraries"); }
    bool isRunning() const override { return false; }
    const RuntimeContext& runtimeContext() const override { return m_context; }
    // The host keeps ownership; the pointer is valid for as long as the host lives.
    PackProfile* packProfile() const override { return m_profile.get(); }

private:
    QString m_root;
    RuntimeContext m_context;
    // Must stay the last member: it is then created after the root and context it may ask the host
    // for, and destroyed before them.
    std::unique_ptr<PackProfile> m_profile;
};

inline QStringList componentUids(int round)
{
    QStringList uids;
    for (int i = 0; i < 400; ++i)
        uids.append(QStringLiteral("org.example.%1%2").arg(round == 0 ? QStringLiteral("alpha") : QStringLiteral("bravo")).arg(i));
    return uids;
}

inline Kind packKind()
{
    return {QStringLiteral("pack"), QStringLiteral("zvt-pack.json"),
            [](const QString& folder, int round, bool* unsaved) {
                // Has to outlive all use of the profile below, which it owns and which points back
                // to it.
                ProfileHost host(folder);
                PackProfile* profile = host.packProfile();
                profile->markAsNew();
                for (const QString& uid : componentUids(round)) {
                    auto component = std::make_shared<Component>(profile, uid);
                    component->setVersion(QStringLiteral("1.0"));
                    profile->appendComponent(component);
                }
                const bool saved = profile->saveNow();
                *unsaved = !saved;
                return saved;
            },
            [](const QString& folder) {
                QFile file(folder + QStringLiteral("/zvt-pack.json"));
                if (!file.open(QIODevice::ReadOnly))
                    return -1;
                // The JSON is parsed directly here, without a PackProfile. Text that does not
                // parse gives a null document, so uids stays empty and matches neither round.
                const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
                QStringList uids;
                for (const QJsonValue& value : doc.object().value(QStringLiteral("components")).toArray())
                    uids.append(value.toObject().value(QStringLiteral("uid")).toString());
                for (int round : {0, 1}) {
                    if (uids == componentUids(round))
                        return round;
                }
                return -1;
            }};
}

inline Kind metacacheKind()
{
    // Shared by save and check so that both resolve entries against the same base folder, which is
    // registered before the index is loaded.
    auto open = [](const QString& folder) {
        auto cache = std::make_unique<HttpMetaCache>(folder + QStringLiteral("/metacache"));
        cache->addBase(QStringLiteral("libraries"), folder + QStringLiteral("/libraries"));
        cache->Load();
        return cache;
    };
    return {QStringLiteral("metacache"), QStringLiteral("metacache"),
            [open](const QString& folder, int round, bool* unsaved) {
                auto cache = open(folder);
                QDir().mkpath(folder + QStringLiteral("/libraries/lib"));
                for (int i = 0; i < 500; ++i) {
                    QFile library(folder + QStringLiteral("/libraries/lib/%1.jar").arg(i));
                    // An existing library is not opened again, so the empty files are made once
                    // and later rounds change just the index.
                    if (!library.exists() && library.open(QIODevice::WriteOnly))
                        library.close();
                    auto entry = cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("lib/%1.jar").arg(i));
                    // The ETag carries the round; the other values set on the entry are the same
                    // in both.
                    entry->setETag(marker(round, 64));
                    entry->setMD5Sum(QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
                    entry->setStale(false);
                    entry->makeEternal(true);
                    cache->updateEntry(entry);
                }
                const bool saved = cache->SaveNow();
                *unsaved = !saved;
                return saved;
            },
            [open](const QString& folder) {
                // Tested before a cache object is opened, so a missing index is reported as -1
                // straight away.
                if (!QFileInfo::exists(folder + QStringLiteral("/metacache")))
                    return -1;
                auto cache = open(folder);
                // -2 stands for no entry seen yet and must differ from the -1 that roundOf
                // returns.
                int found = -2;
                for (int i = 0; i < 500; ++i) {
                    const auto stored = cache->resolveEntry(QStringLiteral("libraries"), QStringLiteral("lib/%1.jar").arg(i));
                    const int round = roundOf(stored->getETag(), 64);
                    // All 500 entries must agree. If entries 0 to 9 give round 0 and entry 10
                    // gives round 1, the result is -1; an entry without a known ETag ends the loop
                    // the same way.
                    if (round < 0 || (found != -2 && round != found))
                        return -1;
                    found = round;
                }
                return found;
            }};
}

inline Kind packwizKind()
{
    return {QStringLiteral("packwiz"), QStringLiteral(".index/sodium.pw.toml"),
            [](const QString& folder, int round, bool* unsaved) {
                Packwiz::V1::Mod mod;
                mod.slug = QStringLiteral("sodium");
                // The one field that depends on the round; the check looks at nothing else.
                mod.name = marker(round, 20000);
                mod.filename = QStringLiteral("sodium.jar");
                mod.mode = QStringLiteral("url");
                mod.url = QUrl(QStringLiteral("https://cdn.modrinth.com/data/AANobbMI/versions/1/sodium.jar"));
                mod.hashFormat = QStringLiteral("sha512");
                mod.hash = QStringLiteral("00");
                mod.fileId = QStringLiteral("v1");
                mod.projectId = QStringLiteral("AANobbMI");
                const QDir index(folder + QStringLiteral("/.index"));
                // The file sits in a subfolder, which a fresh test folder does not have yet.
                QDir().mkpath(index.path());
                try {
                    Packwiz::V1::updateModIndex(index, mod);
                } catch (const Exception&) {
                    *unsaved = true;
                    return false;
                }
                // Returning without an exception is not taken as success: the entry is read back
                // and its name compared with the one just written.
                const bool saved = Packwiz::V1::getIndexForMod(index, QStringLiteral("sodium")).name == mod.name;
                *unsaved = !saved;
                return saved;
            },
            [](const QString& folder) {
                const auto mod = Packwiz::V1::getIndexForMod(QDir(folder + QStringLiteral("/.index")), QStringLiteral("sodium"));
                // The length has to equal the 20000 used in the save above, or neither round would
                // be recognised.
                return roundOf(mod.name, 20000);
            }};
}

inline QList<Kind> all()
{
    // The names must be unique, since find returns the first match and the tests label their rows
    // with them. Both settings kinds share one implementation and differ in name and file.
    return {iniKind(QStringLiteral("global-settings"), QStringLiteral("tarvel.cfg")),
            iniKind(QStringLiteral("instance-settings"), QStringLiteral("instance.cfg")),
            accountsKind(),
            groupsKind(),
            playtimeKind(),
            packKind(),
            metacacheKind(),
            packwizKind()};
}

inline std::optional<Kind> find(const QString& name)
{
    // The list is a temporary that lives until the loop ends, so the match is returned as a copy.
    // An unknown name gives an empty optional, which callers must test before use.
    for (const Kind& kind : all()) {
        if (kind.name == name)
            return kind;
    }
    return std::nullopt;
}

}  // namespace SaveKinds
