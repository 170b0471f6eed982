#include "MinecraftTarget.h"

#include <QStringList>

MinecraftTarget MinecraftTarget::parse(const QString& fullAddress, bool useWorld)
{
    MinecraftTarget target;
    if (useWorld) {
        target.world = fullAddress;
        return target;
    }

    QStringList parts = fullAddress.split(QLatin1Char(':'));

    // "[v6 address]" with an optional ":port" after it.
    if (fullAddress.startsWith(QLatin1Char('['))) {
        const qsizetype close = fullAddress.indexOf(QLatin1Char(']'));
        if (close > 0) {
            const QString host = fullAddress.mid(1, close - 1);
            const QString rest = fullAddress.mid(close + 1).trimmed();
            if (rest.startsWith(QLatin1Char(':')) && !host.isEmpty())
                parts = QStringList{host, rest.mid(1)};
            else
                parts = QStringList{host};
        }
    }

    // Two or more colons outside brackets: an IPv6 address or something odd, one host either way.
    if (parts.size() > 2)
        parts = QStringList{fullAddress};

    target.address = parts.first();
    if (parts.size() > 1) {
        bool ok = false;
        const uint port = parts.at(1).toUInt(&ok, 10);
        // A number that does not fit a port is as unusable as text: keep the default.
        if (ok && port <= 65535)
            target.port = static_cast<quint16>(port);
    }
    return target;
}
