#pragma once

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>

// The growth of the process's peak resident memory from a starting point: the kernel's high-water
// mark is reset at the start, so that what earlier tests used does not count.
class PeakMemory {
public:
    PeakMemory() : m_resettable(reset()), m_start(read(QByteArrayLiteral("VmRSS"))) {}

    // False where the kernel does not let the mark be reset; growth() then means nothing.
    bool usable() const { return m_resettable && m_start >= 0; }
    // In bytes.
    qint64 growth() const { return read(QByteArrayLiteral("VmHWM")) - m_start; }

private:
    static bool reset()
    {
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
    }
    static qint64 read(const QByteArray& field)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB$").arg(QString::fromLatin1(field)),
                                      QRegularExpression::MultilineOption);
        const auto match = line.match(QString::fromLatin1(status.readAll()));
        return match.hasMatch() ? match.captured(1).toLongLong() * 1024 : -1;
    }

    bool m_resettable;
    qint64 m_start;
};
