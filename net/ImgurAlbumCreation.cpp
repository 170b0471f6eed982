/*
 * Creates one album from uploaded screenshots. make() wires up the request, getReply() builds the
 * form body from the delete hashes, and the sink reads the host's JSON answer into the shared
 * result, which the caller reads after success.
 */
#include "ImgurAlbumCreation.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include "ImgurUpload.h"
#include "Logging.h"
#include "RawHeaderProxy.h"

Net::NetRequest::Ptr ImgurAlbumCreation::make(std::shared_ptr<Result> output, const QList<ScreenShot::Ptr>& screenshots)
{
    auto album = makeShared<ImgurAlbumCreation>(screenshots);
    album->setUrl(QUrl(ImgurUpload::apiBaseUrl() + QStringLiteral("album")));
    album->setSink(new Sink(std::move(output)));
    album->addHeaderProxy(new Net::RawHeaderProxy({
        {"Content-Type", "application/x-www-form-urlencoded"},
        {"Authorization", QStringLiteral("Client-ID %1").arg(ImgurUpload::clientId()).toUtf8()},
        {"Accept", "application/json"},
    }));
    return album;
}

QNetworkReply* ImgurAlbumCreation::getReply(QNetworkRequest& request)
{
    QStringList hashes;
    // The hashes are read when the request is sent, not when it is made, so the request may be
    // created before the uploads have filled them in.
    for (const ScreenShot::Ptr& shot : m_screenshots)
        hashes.append(shot->deleteHash);
    // Hashes "a1" and "b2" give "deletehashes=a1,b2&title=...". The title is already
    // percent-encoded, as the body is sent as it stands.
    const QByteArray body = "deletehashes=" + hashes.join(QLatin1Char(',')).toUtf8() + "&title=Minecraft%20Screenshots&privacy=hidden";
    return send(request, "POST", body);
}

Task::State ImgurAlbumCreation::Sink::finalize(QNetworkReply& reply)
{
    if (!finalizeAllValidators(reply)) {
        m_failReason = validatorFailure(QCoreApplication::translate("Net::Sink", "Failed to finalize validators"));
        return Task::State::Failed;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*m_output, &error);
    if (error.error != QJsonParseError::NoError) {
        qCDebug(taskUploadLogC) << error.errorString();
        m_failReason = ImgurAlbumCreation::tr("Invalid json reply");
        return Task::State::Failed;
    }
    const QJsonObject object = document.object();
    // A missing field or a root that is no object also reads as false and fails here.
    if (!object.value(QStringLiteral("success")).toBool()) {
        qCDebug(taskUploadLogC) << document.toJson(QJsonDocument::Indented);
        m_failReason = ImgurAlbumCreation::tr("Failed to create album");
        return Task::State::Failed;
    }
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    // The result is written only after every check, so a failed attempt leaves it untouched.
    m_result->deleteHash = data.value(QStringLiteral("deletehash")).toString();
    m_result->id = data.value(QStringLiteral("id")).toString();
    return Task::State::Succeeded;
}
