#pragma once

#include <QString>
#include <optional>

// A Maven-style coordinate "group:artifact:version[:classifier][@extension]". A text that does
// not parse is kept as it is, marked invalid, and written back unchanged; readers decide what to
// report about it.
class GradleSpecifier {
public:
    GradleSpecifier() = default;
    explicit GradleSpecifier(const QString& value);

    bool isValid() const { return m_valid; }

    QString groupId() const { return m_groupId; }
    QString artifactId() const { return m_artifactId; }
    QString version() const { return m_version; }
    QString classifier() const { return m_classifier; }
    std::optional<QString> extension() const { return m_extension; }

    void setClassifier(const QString& classifier) { m_classifier = classifier; }

    QString serialize() const;
    // "artifact-version[-classifier].extension"; a null string for an invalid coordinate.
    QString getFileName() const;
    // "group/as/folders/artifact/version/<file name>", with fileNameOverride as the file name when it
    // is not empty; empty for an invalid coordinate.
    QString storagePath(const QString& fileNameOverride = QString()) const;

    // Same library apart from version and extension.
    bool matchesIgnoringVersion(const GradleSpecifier& other) const;

    // Whether every part can become a path segment below the libraries folder: no part holds "/",
    // "\" or "..". Coordinates come from downloaded files, so a part such as "../.." must not be
    // able to place a file elsewhere. An invalid coordinate names no path and counts as safe.
    bool hasSafeParts() const;

private:
    QString m_invalidValue;
    QString m_groupId;
    QString m_artifactId;
    QString m_version;
    QString m_classifier;
    std::optional<QString> m_extension;
    bool m_valid = false;
};
