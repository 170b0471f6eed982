#include "SkinRequests.h"

#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include "AccountsLogging.h"
#include "AuthEndpoints.h"
#include "DummySink.h"
#include "Exception.h"
#include "FileSystem.h"
#include "RawHeaderProxy.h"

namespace {

template <typename T>
void prepare(T* request, const QString& token, const QString& path)
{
    request->setUrl(AuthEndpoints::join(AuthEndpoints::minecraftServices(), path));
    request->setSink(new Net::DummySink());
    request->addHeaderProxy(new Net::RawHeaderProxy({{"Authorization", QStringLiteral("Bearer %1").arg(token).toLocal8Bit()}}));
}

}  // namespace

SkinUpload::Ptr SkinUpload::make(const QString& token, const QString& path, const QString& variant)
{
    auto request = makeShared<SkinUpload>();
    request->m_path = path;
    request->m_variant = variant;
    request->setLogCategory(taskMCSkinsLogC);
    prepare(request.get(), token, QStringLiteral("/minecraft/profile/skins"));
    return request;
}

QNetworkReply* SkinUpload::getReply(QNetworkRequest& request)
{
    QByteArray skin;
    try {
        skin = FS::read(m_path);
    } catch (const Exception& e) {
        // Without the file there is nothing to upload: the request fails instead of sending an empty skin.
        qCWarning(taskMCSkinsLogC) << "Could not read the skin file:" << e.cause();
        return nullptr;
    }
    auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType, this);
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentTypeHeader, QVariant(QStringLiteral("image/png")));
    file.setHeader(QNetworkRequest::ContentDispositionHeader, QVariant(QStringLiteral("form-data; name=\"file\"; filename=\"skin.png\"")));
    file.setBody(skin);
    QHttpPart variant;
    variant.setHeader(QNetworkRequest::ContentDispositionHeader, QVariant(QStringLiteral("form-data; name=\"variant\"")));
    variant.setBody(m_variant.toUtf8());
    multiPart->append(file);
    multiPart->append(variant);
    setStatus(tr("Uploading skin"));
    return m_network->post(request, multiPart);
}

CapeChange::Ptr CapeChange::make(const QString& token, const QString& capeId)
{
    auto request = makeShared<CapeChange>();
    request->m_capeId = capeId;
    request->setLogCategory(taskMCSkinsLogC);
    prepare(request.get(), token, QStringLiteral("/minecraft/profile/capes/active"));
    return request;
}

QNetworkReply* CapeChange::getReply(QNetworkRequest& request)
{
    if (m_capeId.isEmpty()) {
        setStatus(tr("Removing cape"));
        return m_network->deleteResource(request);
    }
    setStatus(tr("Equipping cape"));
    // Built as JSON, so an id with quotes cannot change the body's shape.
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("capeId"), m_capeId}}).toJson(QJsonDocument::Compact);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    return m_network->put(request, body);
}

SkinDelete::Ptr SkinDelete::make(const QString& token)
{
    auto request = makeShared<SkinDelete>();
    request->setLogCategory(taskMCSkinsLogC);
    prepare(request.get(), token, QStringLiteral("/minecraft/profile/skins/active"));
    return request;
}

QNetworkReply* SkinDelete::getReply(QNetworkRequest& request)
{
    setStatus(tr("Deleting skin"));
    return m_network->deleteResource(request);
}
