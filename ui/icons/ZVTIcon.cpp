/*
 * Keeps one image slot per source kind and remembers which one is shown. The setters for a
 * built-in or a user file go through fill, which raises m_current but never lowers it; only
 * clearUserFile falls back to a lower kind. image() turns the shown slot into a picture.
 */
#include "icons/ZVTIcon.h"

ZVTIcon::ZVTIcon(const QString& key, const QString& name) : m_key(key), m_name(name)
{
}

QString ZVTIcon::displayName() const
{
    return m_name.isEmpty() ? m_key : m_name;
}

QIcon ZVTIcon::image() const
{
    // Unset is 3, one past the last slot, so it must not reach slot().
    if (m_current == IconKind::Unset)
        return {};
    const Slot& current = slot(m_current);
    if (!current.image.isNull())
        return current.image;
    QIcon themed = QIcon::fromTheme(current.themeKey);
    if (!themed.isNull() || m_current != IconKind::Builtin || m_builtinFiles.isEmpty())
        return themed;
    // Without an icon theme that knows the built-in icons (none applied, or a broken one) they
    // still show, from their own files.
    QIcon files;
    for (const QString& file : m_builtinFiles)
        files.addFile(file);
    return files;
}

QString ZVTIcon::filePath() const
{
    if (m_current == IconKind::Unset || m_current == IconKind::Builtin)
        return {};
    return slot(m_current).filePath;
}

bool ZVTIcon::hasImage(IconKind kind) const
{
    return kind != IconKind::Unset && slot(kind).holdsImage();
}

void ZVTIcon::fill(IconKind kind, const Slot& filled)
{
    m_slots[static_cast<int>(kind)] = filled;
    // Unset needs its own test, as its number is above every real kind. A built-in set after a
    // user file is stored, but the user file stays shown.
    if (m_current == IconKind::Unset || static_cast<int>(kind) > static_cast<int>(m_current))
        m_current = kind;
}

void ZVTIcon::setBuiltin(const QString& themeKey, const QStringList& files)
{
    m_builtinFiles = files;
    fill(IconKind::Builtin, Slot{QIcon(), themeKey, QString()});
}

void ZVTIcon::setUserFile(const QIcon& image, const QString& path)
{
    fill(IconKind::UserFile, Slot{image, QString(), path});
}

void ZVTIcon::replaceUserImage(const QIcon& image)
{
    m_slots[static_cast<int>(IconKind::UserFile)].image = image;
}

void ZVTIcon::clearUserFile()
{
    m_slots[static_cast<int>(IconKind::UserFile)] = Slot{};
    m_current = IconKind::Unset;
    // Highest precedence first, so a built-in icon hidden by the user file shows again; with no
    // slot filled the entry stays Unset.
    for (IconKind kind : {IconKind::UserFile, IconKind::Reserved, IconKind::Builtin}) {
        if (hasImage(kind)) {
            m_current = kind;
            break;
        }
    }
}
