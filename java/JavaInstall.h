#pragma once

#include <QString>
#include <memory>

#include "BaseVersion.h"
#include "java/JavaVersion.h"

// One Java runtime found on the machine and answered by the probe: the item of the installed-Java
// list. Made by the list's loader, held by a shared pointer, never changed afterwards.
struct JavaInstall : public BaseVersion {
    using Ptr = std::shared_ptr<JavaInstall>;

    JavaInstall() = default;
    JavaInstall(JavaVersion version, QString architecture, QString path, bool is64Bit)
        : version(std::move(version)), architecture(std::move(architecture)), path(std::move(path)), is64Bit(is64Bit)
    {
    }

    QString descriptor() const override { return version.toString(); }
    QString name() const override { return version.toString(); }
    QString typeString() const override { return architecture; }

    // By architecture, then version, then path; letter case of architecture and path does not count.
    bool operator<(BaseVersion& other) const override;
    bool operator>(BaseVersion& other) const override;
    bool operator<(const JavaInstall& other) const;

    JavaVersion version;
    // The runtime's "os.arch", e.g. "amd64".
    QString architecture;
    // The java executable as it was probed; may be a bare "java" found through the search path.
    QString path;
    bool is64Bit = false;
};
