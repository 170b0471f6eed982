#pragma once

#include <QString>

#include "LaunchStep.h"

class MinecraftInstance;

// The launch step that builds "minecraft.jar" in the game's bin folder from the game jar with the
// instance's jar mods laid over it (a later jar mod wins over an earlier one, every jar mod over
// the game jar). The game jar's signature folder is left out, or the game would refuse its
// changed classes. The class path names this jar whenever the profile has jar mods. Without jar
// mods a jar left by an earlier launch is removed; finalize() removes the one it built.
class ModMinecraftJar : public LaunchStep {
    Q_OBJECT
public:
    explicit ModMinecraftJar(LaunchTask* parent);
    ~ModMinecraftJar() override = default;

public Q_SLOTS:
    void finalize() override;

protected:
    void executeTask() override;

private:
    QString jarPath() const;
    // An empty text on success, else the reason the launch fails with.
    QString buildJar();

    MinecraftInstance* m_instance;
};
