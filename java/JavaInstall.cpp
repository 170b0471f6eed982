#include "JavaInstall.h"

#include "StringUtils.h"

bool JavaInstall::operator<(const JavaInstall& other) const
{
    const int architectures = StringUtils::naturalCompare(architecture, other.architecture, Qt::CaseInsensitive);
    if (architectures != 0)
        return architectures < 0;
    if (version < other.version)
        return true;
    if (version > other.version)
        return false;
    return StringUtils::naturalCompare(path, other.path, Qt::CaseInsensitive) < 0;
}

bool JavaInstall::operator<(BaseVersion& other) const
{
    if (auto* install = dynamic_cast<JavaInstall*>(&other))
        return *this < *install;
    return BaseVersion::operator<(other);
}

bool JavaInstall::operator>(BaseVersion& other) const
{
    if (auto* install = dynamic_cast<JavaInstall*>(&other))
        return *install < *this;
    return BaseVersion::operator>(other);
}
