/*
 * Collects form parts in one growing byte array, each led by a boundary line chosen at
 * construction. contentType() and body() quote that same boundary, so both must come from one
 * object.
 */
#include "FormData.h"

#include <QRandomGenerator>

namespace Net {

FormData::FormData()
{
    // Random, so that no content can hold it by chance or by design.
    QByteArray random(24, Qt::Uninitialized);
    for (char& byte : random)
        byte = char(QRandomGenerator::system()->bounded(256));
    // 24 bytes give 48 hex digits, 55 characters with the prefix, within the 70 that multipart
    // allows.
    m_boundary = "tarvel-" + random.toHex();
}

void FormData::addPart(const QByteArray& headers, const QByteArray& content)
{
    // The headers bring their own line break, so the one added here forms the blank line before
    // the content.
    m_parts += "--" + m_boundary + "\r\n" + headers + "\r\n" + content + "\r\n";
}

void FormData::addField(const QByteArray& name, const QByteArray& value)
{
    addPart("Content-Disposition: form-data; name=\"" + name + "\"\r\n", value);
}

void FormData::addFile(const QByteArray& name, QString fileName, const QByteArray& contentType, const QByteArray& content)
{
    fileName.remove(QLatin1Char('"')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    addPart("Content-Type: " + contentType + "\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" + fileName.toUtf8() +
                "\"\r\n",
            content);
}

QByteArray FormData::contentType() const
{
    return "multipart/form-data; boundary=\"" + m_boundary + "\"";
}

QByteArray FormData::body() const
{
    return m_parts + "--" + m_boundary + "--\r\n";
}

}  // namespace Net
