#pragma once

#include <QByteArray>
#include <QString>

namespace Net {

// A "multipart/form-data" body built in memory, so that it is sent by the request's own rule (once, when
// the request is never resent) like any other body. Values are taken as they are; a file name loses the
// quotes and line breaks that would end its header.
class FormData {
public:
    FormData();

    void addField(const QByteArray& name, const QByteArray& value);
    void addFile(const QByteArray& name, QString fileName, const QByteArray& contentType, const QByteArray& content);

    // The request's "Content-Type", with the boundary.
    QByteArray contentType() const;
    // The parts and the closing boundary.
    QByteArray body() const;

private:
    void addPart(const QByteArray& headers, const QByteArray& content);

    QByteArray m_boundary;
    QByteArray m_parts;
};

}  // namespace Net
