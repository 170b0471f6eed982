#pragma once

// Mod jars for the benchmarks of mods folders, shaped as the build tools make them.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QString>

#include "TestArchive.h"
#include "TestUtil.h"

namespace ModJars {

inline QByteArray readFixture(const QString& name)
{
    QFile file(TestUtil::dataPath("content/mods/" + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Jars as the build tools make them: the manifest first, then classes and assets, the mod's
// own metadata among the resources at the end. Jars without classes keep a folder of thousands
// small on disk; the GUI thread's share of the work does not depend on their size.
inline bool writeJars(const QString& folder, int count, bool withClasses = true)
{
    struct Kind {
        QString entry;
        QByteArray data;
    };
    const QList<Kind> kinds = {
        {"fabric.mod.json", readFixture("fabric.mod.json-fabric-api")},
        {"fabric.mod.json", readFixture("fabric.mod.json-modmenu")},
        {"META-INF/mods.toml", readFixture("mods.toml-create-alloyed")},
        {"META-INF/mods.toml", readFixture("mods.toml-appleskin")},
        {"mcmod.info", readFixture("mcmod.info-buildcraft")},
    };
    QRandomGenerator random(42);
    for (int i = 0; i < count; ++i) {
        const Kind& kind = kinds[i % kinds.size()];
        if (kind.data.isEmpty())
            return false;
        QList<TestArchive::Entry> entries;
        entries.append(TestArchive::file("META-INF/MANIFEST.MF",
                                         "Manifest-Version: 1.0\nImplementation-Version: 1.2." + QByteArray::number(i) + "\n"));
        const int classes = withClasses ? 30 + int(random.bounded(40)) : 0;
        for (int c = 0; c < classes; ++c) {
            QByteArray data(1024 + int(random.bounded(3072)), Qt::Uninitialized);
            for (int b = 0; b < data.size(); ++b)
                data[b] = char(random.bounded(64) + (b % 7 == 0 ? 0 : 32));
            entries.append(TestArchive::file(QStringLiteral("com/example/mod%1/Class%2.class").arg(i).arg(c), data));
        }
        entries.append(TestArchive::file(QStringLiteral("assets/mod%1/lang/en_us.json").arg(i), "{\"item.example\": \"Example\"}"));
        entries.append(TestArchive::file(kind.entry, kind.data));
        if (!TestArchive::write(QStringLiteral("%1/mod%2.jar").arg(folder).arg(i, 3, 10, QLatin1Char('0')), "zip", entries))
            return false;
    }
    return true;
}

}  // namespace ModJars
