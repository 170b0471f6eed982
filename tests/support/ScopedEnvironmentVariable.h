#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Sets an environment variable to a path for as long as it lives, then puts back what was there
// before (unset when it was unset).
class ScopedEnvironmentVariable {
public:
    ScopedEnvironmentVariable(const char* name, const QString& path) : m_name(name), m_old(qgetenv(name))
    {
        qputenv(name, QFile::encodeName(path));
    }
    ~ScopedEnvironmentVariable()
    {
        if (m_old.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_old);
    }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    const char* m_name;
    QByteArray m_old;
};
