#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The garbage-collector tunings the user can pick by id (setting "JvmArgsGcPreset") and the JVM
// flags each stands for.
namespace JavaPresets {

struct Preset {
    QString id;
    // The oldest Java major the flags work on; 0 for none.
    int minimumJavaMajor = 0;
};

// Every preset, in the order they are offered; one list for the whole run.
const QList<Preset>& all();

// The flags of a preset for the Java major the game runs on (0 or less: unknown). A preset the
// runtime is too old for gives nothing, as does an unknown id.
QStringList flags(const QString& id, int javaMajor);

}  // namespace JavaPresets
