#pragma once

#include <QString>

// The name of an instance being made: what its source offers, and what the user typed.
class InstanceName {
public:
    InstanceName() = default;
    InstanceName(QString originalName, QString version) : m_originalName(std::move(originalName)), m_originalVersion(std::move(version)) {}
    virtual ~InstanceName() = default;

    // The display name: the typed name, else the source's name with its version.
    QString name() const;
    QString originalName() const { return m_originalName; }
    QString version() const { return m_originalVersion; }
    // The typed name, else the source's name: the folder name of the new instance comes from it.
    QString modifiedName() const;

    void setName(const InstanceName& other) { *this = other; }
    void setOriginalName(const QString& name) { m_originalName = name; }
    void setVersion(const QString& version) { m_originalVersion = version; }
    void setModifiedName(const QString& name) { m_modifiedName = name; }

protected:
    QString m_originalName;
    QString m_originalVersion;
    QString m_modifiedName;
};
