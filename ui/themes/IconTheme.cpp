/*
 * Reads a theme folder's display name from its INI index; a missing file or key returns false and
 * leaves the stored name as it was.
 */
#include "IconTheme.h"

#include <QFile>
#include <QSettings>

bool IconTheme::load()
{
    const QString indexFile = m_path + QStringLiteral("/index.theme");
    if (!QFile::exists(indexFile))
        return false;
    QSettings settings(indexFile, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Icon Theme"));
    const QVariant name = settings.value(QStringLiteral("Name"));
    settings.endGroup();
    if (!name.isValid())
        return false;
    m_name = name.toString();
    return true;
}
