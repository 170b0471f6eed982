#pragma once

#include <QString>
#include <array>

#include "ByteArraySink.h"
#include "NetRequest.h"

// One upload of a log text to a paste service, yielding the link to the new paste. Runs inside a
// NetJob like any request; adds only the request body of each kind and the reading of its reply.
class PasteUpload : public Net::NetRequest {
    Q_OBJECT
public:
    using Ptr = shared_qobject_ptr<PasteUpload>;

    enum PasteType : int { FileUpload = 0, Hastebin = 1, Vembrel = 2, Kessly = 3, First = FileUpload, Last = Kessly };

    struct PasteTypeInfo {
        QString name;
        QString defaultBase;
        QString endpointPath;
    };
    // Fixed for the run; only tests point the defaults at their own server.
    static std::array<PasteTypeInfo, 4> PasteTypes;
    // The API endpoint of the Vembrel kind, on another host than its web site.
    static QString VembrelApiEndpoint;

    // Reads the reply of one kind into the upload's paste link.
    class Sink : public Net::ByteArraySink {
    public:
        explicit Sink(PasteUpload* upload) : m_upload(upload) {}
        Task::State finalize(QNetworkReply& reply) override;

    private:
        PasteUpload* m_upload;
    };

    // The text is anonymised here; an empty base takes the kind's default. The kind must be valid.
    PasteUpload(const QString& log, QString baseUrl, PasteType pasteType);
    ~PasteUpload() override = default;

    static bool isValidType(int type) { return type >= First && type <= Last; }

    QString pasteLink() const { return m_pasteLink; }
    QString text() const { return m_text; }
    QString baseUrl() const { return m_baseUrl; }
    PasteType pasteType() const { return m_pasteType; }

protected:
    QNetworkReply* getReply(QNetworkRequest& request) override;

private:
    QString m_text;
    QString m_pasteLink;
    QString m_baseUrl;
    PasteType m_pasteType;
};
