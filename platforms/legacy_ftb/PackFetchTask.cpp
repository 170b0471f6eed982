#include "PackFetchTask.h"

#include <QDebug>
#include <QXmlStreamReader>

namespace LegacyFTB {

bool PackFetchTask::parseAndAddPacks(const QByteArray& data, PackType packType, ModpackList& list)
{
    // The reader takes the encoding from the byte-order mark or the XML declaration, UTF-8 otherwise.
    // Everything is read first, so that a list broken half-way adds nothing.
    QXmlStreamReader xml(data);
    xml.setNamespaceProcessing(false);
    ModpackList read;
    bool sawRoot = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        sawRoot = true;
        if (xml.name() != QLatin1String("modpack"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const auto attribute = [&attributes](const char* name) { return attributes.value(QLatin1String(name)).toString(); };
        Modpack pack;
        pack.name = attribute("name");
        pack.version = attribute("version");
        pack.mcVersion = attribute("mcVersion");
        pack.description = attribute("description");
        pack.mods = attribute("mods");
        pack.logo = attribute("logo");
        pack.oldVersions = attribute("oldVersions").split(QLatin1Char(';'));
        pack.author = attribute("author");
        pack.dir = attribute("dir");
        pack.url = attribute("url");

        if (pack.oldVersions.removeAll(QString()) > 0) {
            pack.hadEmptyVersions = true;
            qWarning() << "Removed some empty versions from" << pack.name;
        }
        if (pack.oldVersions.isEmpty()) {
            if (!pack.version.isEmpty()) {
                pack.oldVersions.append(pack.version);
                qWarning() << "Added current version to oldVersions because oldVersions was empty! (" + pack.name + ")";
            } else {
                pack.broken = true;
                qWarning() << "Broken pack:" << pack.name << "=> No valid version!";
            }
        }
        pack.type = packType;
        read.append(pack);
    }
    if (xml.hasError() || !sawRoot) {
        const QString error = xml.hasError() ? xml.errorString() : QStringLiteral("Unknown error.");
        const qint64 line = xml.hasError() ? xml.lineNumber() : -1;
        const qint64 column = xml.hasError() ? xml.columnNumber() : -1;
        qWarning().noquote() << QStringLiteral("Failed to fetch modpack data: %1 %2:%3!").arg(error).arg(line).arg(column);
        return false;
    }
    list.append(read);
    return true;
}

}  // namespace LegacyFTB
