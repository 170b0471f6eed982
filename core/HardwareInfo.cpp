#include "HardwareInfo.h"

#include <QDebug>
#include <QFile>
#include <QTextStream>

namespace HardwareInfo {

uint64_t readMemInfo(const QString& field, const QString& reportPath)
{
    QFile report(reportPath);
    if (report.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&report);
        QString line;
        while (in.readLineInto(&line)) {
            if (!line.startsWith(field))
                continue;
            const QStringList words = line.simplified().split(QLatin1Char(' '));
            bool ok = false;
            // 64 bits: a 32-bit kB figure would turn a machine with 4 TiB or more into one
            // with no memory at all.
            const qulonglong kib = words.size() > 1 ? words.at(1).toULongLong(&ok) : 0;
            if (!ok) {
                qWarning() << "Could not read /proc/meminfo: failed to parse string:" << line;
                return 0;
            }
            return kib / 1024;
        }
    }
    qWarning() << "Could not read /proc/meminfo: search target not found:" << field;
    return 0;
}

uint64_t totalRamMiB()
{
    return readMemInfo(QStringLiteral("MemTotal"));
}

}  // namespace HardwareInfo
