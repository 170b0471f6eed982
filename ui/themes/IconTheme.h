#pragma once

#include <QString>

// An icon theme folder in the freedesktop format, known by its id (the folder name) and the
// "Name" of its "index.theme".
class IconTheme {
public:
    IconTheme() = default;
    IconTheme(const QString& id, const QString& path) : m_id(id), m_path(path) {}

    // Reads the display name; false when there is no "index.theme" or it names nothing.
    bool load();

    QString id() const { return m_id; }
    QString path() const { return m_path; }
    QString name() const { return m_name; }

private:
    QString m_id;
    QString m_path;
    QString m_name;
};
