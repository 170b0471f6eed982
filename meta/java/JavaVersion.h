#pragma once

#include <QString>

// A Java version text with the numbers parsed out of it, ordered the way runtimes are chosen:
// 17.0.10 after 17.0.2, 21-ea before 21. A value type.
class JavaVersion {
public:
    JavaVersion() = default;
    explicit JavaVersion(const QString& text) { *this = text; }
    // From the parts of a runtime entry of the metadata; a non-zero build becomes the prerelease.
    JavaVersion(int major, int minor, int security, int build = 0, QString name = QString());

    // Parses the text; the name stays as it was.
    JavaVersion& operator=(const QString& text);

    QString toString() const { return m_string; }
    int major() const { return m_major; }
    int minor() const { return m_minor; }
    int security() const { return m_security; }
    QString name() const { return m_name; }
    QString prerelease() const { return m_prerelease; }
    bool isParseable() const { return m_parseable; }

    bool needsPermGen() const { return !m_parseable || m_major < 8; }
    bool hasModuleSystem() const { return m_parseable && m_major >= 9; }
    bool utf8ByDefault() const { return m_parseable && m_major >= 18; }

    bool operator<(const JavaVersion& other) const;
    bool operator==(const JavaVersion& other) const;
    bool operator>(const JavaVersion& other) const { return !(*this < other) && !(*this == other); }

private:
    QString m_string;
    int m_major = 0;
    int m_minor = 0;
    int m_security = 0;
    QString m_name = QStringLiteral("");
    bool m_parseable = false;
    QString m_prerelease;
};
