#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The program's one exception base. Readers and helpers throw it (or a subclass);
// tasks and models catch it and turn its message into a user-readable failure.
class Exception : public std::exception {
public:
    explicit Exception(const QString& message);
    Exception(const Exception& other) = default;
    ~Exception() noexcept override = default;

    const char* what() const noexcept override { return m_message.constData(); }
    QString cause() const { return QString::fromUtf8(m_message); }

private:
    QByteArray m_message;
};
