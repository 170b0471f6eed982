#include "ImgurUpload.h"

#include <QCoreApplication>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include "BuildConfig.h"
#include "Logging.h"
#include "RawHeaderProxy.h"

QString& ImgurUpload::apiBaseUrl()
{
    static QString base = BuildConfig.imgurBaseUrl;
    return base;
}

QString& ImgurUpload::clientId()
{
    static QString id = BuildConfig.imgurClientId;
    return id;
}

QString& ImgurUpload::albumWebBase()
{
    static QString base = QStringLiteral("https://imgur.com");
    return base;
}

Net::NetRequest::Ptr ImgurUpload::make(ScreenShot::Ptr shot)
{
    auto upload = makeShared<ImgurUpload>(shot->file);
    upload->setUrl(QUrl(apiBaseUrl() + QStringLiteral("image")));
    upload->setSink(new Sink(std::move(shot)));
    upload->addHeaderProxy(new Net::RawHeaderProxy({
        {"Authorization", QStringLiteral("Client-ID %1").arg(clientId()).toUtf8()},
        {"Accept", "application/json"},
    }));
    return upload;
}

QNetworkReply* ImgurUpload::getReply(QNetworkRequest& request)
{
    auto file = std::make_unique<QFile>(m_fileInfo.absoluteFilePath());
    if (!file->open(QIODevice::ReadOnly)) {
        emitFailed(tr("Could not open file %1 for reading: %2").arg(m_fileInfo.absoluteFilePath(), file->errorString()));
        return nullptr;
    }
    auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);

    // Only the bare file name goes to the host: the folder would tell it about the user's machine.
    QString fileName = m_fileInfo.fileName();
    fileName.remove(QLatin1Char('"')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    QHttpPart image;
    image.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/png"));
    image.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"image\"; filename=\"%1\"").arg(fileName));
    image.setBodyDevice(file.get());
    file.release()->setParent(multiPart);
    multiPart->append(image);

    QHttpPart type;
    type.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"type\""));
    type.setBody("file");
    multiPart->append(type);

    QHttpPart title;
    title.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"title\""));
    title.setBody(m_fileInfo.baseName().toUtf8());
    multiPart->append(title);

    QNetworkReply* reply = m_network->post(request, multiPart);
    multiPart->setParent(reply);
    return reply;
}

Task::State ImgurUpload::Sink::finalize(QNetworkReply& reply)
{
    if (!finalizeAllValidators(reply)) {
        m_failReason = validatorFailure(QCoreApplication::translate("Net::Sink", "Failed to finalize validators"));
        return Task::State::Failed;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*m_output, &error);
    if (error.error != QJsonParseError::NoError) {
        qCDebug(taskUploadLogC) << "imgur server did not reply with JSON" << error.errorString();
        m_failReason = ImgurUpload::tr("Invalid json reply");
        return Task::State::Failed;
    }
    const QJsonObject object = document.object();
    if (!object.value(QStringLiteral("success")).toBool()) {
        qCDebug(taskUploadLogC) << "Screenshot upload not successful:" << document.toJson(QJsonDocument::Indented);
        m_failReason = ImgurUpload::tr("Screenshot was not uploaded successfully");
        return Task::State::Failed;
    }
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    m_shot->imgurId = data.value(QStringLiteral("id")).toString();
    m_shot->url = data.value(QStringLiteral("link")).toString();
    m_shot->deleteHash = data.value(QStringLiteral("deletehash")).toString();
    return Task::State::Succeeded;
}
