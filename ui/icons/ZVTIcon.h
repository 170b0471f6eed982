#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>
#include <array>

// Where an icon entry's image comes from, in rising precedence.
enum class IconKind { Builtin = 0, Reserved = 1, UserFile = 2, Unset = 3 };

// One entry of the instance icon store: a key with an image slot per source kind; the highest
// filled slot is the one shown. A value type, copied freely.
class ZVTIcon {
public:
    ZVTIcon() = default;
    ZVTIcon(const QString& key, const QString& name);

    QString key() const { return m_key; }
    QString name() const { return m_name; }
    QString displayName() const;
    IconKind currentKind() const { return m_current; }

    // Null when no slot holds an image; a built-in slot asks the icon theme anew every time.
    QIcon image() const;
    // Empty unless a user file is shown.
    QString filePath() const;
    bool hasImage(IconKind kind) const;
    bool hasUserFile() const { return hasImage(IconKind::UserFile); }

    // The files are used only when the icon theme has nothing under the key.
    void setBuiltin(const QString& themeKey, const QStringList& files = {});
    void setUserFile(const QIcon& image, const QString& path);
    // Keeps file path and current kind, only swaps the picture.
    void replaceUserImage(const QIcon& image);
    void clearUserFile();

private:
    struct Slot {
        QIcon image;
        QString themeKey;
        QString filePath;
        bool holdsImage() const { return !image.isNull() || !themeKey.isEmpty(); }
    };

    void fill(IconKind kind, const Slot& slot);
    const Slot& slot(IconKind kind) const { return m_slots[static_cast<int>(kind)]; }

    QString m_key;
    QString m_name;
    std::array<Slot, 3> m_slots;
    IconKind m_current = IconKind::Unset;
    QStringList m_builtinFiles;
};
