#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>

// Pieces every benchmark program shares.
namespace Bench {

// The middle value of a few rounds, which one slow round under load does not move; -1 without rounds.
template <typename Values>
double median(Values values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Words from a small alphabet: compresses about as well as the configs and mods of a pack.
inline QByteArray pseudoText(qsizetype size, quint32 seed)
{
    QByteArray data(size, Qt::Uninitialized);
    quint32 state = seed;
    for (char& c : data) {
        state = state * 1103515245u + 12345u;
        const quint32 r = (state >> 16) & 0x3f;
        c = r < 8 ? ' ' : r < 10 ? '\n' : char('a' + r % 26);
    }
    return data;
}

// Runs a reference tool in a folder to its end; true when it exited cleanly with 0.
inline bool run(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}  // namespace Bench
