// The Java runtime list of the metadata server, entry by entry as the Java page reads it.
#include "Exception.h"
#include "FuzzSupport.h"
#include "java/JavaMetadata.h"

#include <QJsonArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    const QJsonDocument doc = QJsonDocument::fromJson(Fuzz::bytes(data, size));
    QJsonArray entries;
    if (doc.isArray())
        entries = doc.array();
    else if (doc.isObject())
        entries = doc.object().value(QStringLiteral("runtimes")).toArray();
    for (const QJsonValue& entry : entries) {
        try {
            Java::parseJavaMeta(entry.toObject());
        } catch (const Exception&) {
        }
    }
    return 0;
}
