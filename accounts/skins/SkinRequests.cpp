#include "SkinRequests.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "AccountsLogging.h"
#include "AuthEndpoints.h"
#include "DummySink.h"
#include "Exception.h"
#include "FileSystem.h"
#include "FormData.h"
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
    Net::FormData form;
    form.addFile("file", QStringLiteral("skin.png"), "image/png", skin);
    form.addField("variant", m_variant.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, form.contentType());
    setStatus(tr("Uploading skin"));
    return send(request, "POST", form.body());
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
        return send(request, "DELETE");
    }
    setStatus(tr("Equipping cape"));
    // Built as JSON, so an id with quotes cannot change the body's shape.
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("capeId"), m_capeId}}).toJson(QJsonDocument::Compact);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    return send(request, "PUT", body);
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
    return send(request, "DELETE");
}
