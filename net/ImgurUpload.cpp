/*
 * Uploads one screenshot as a multipart form. make() ties the request to the screenshot,
 * getReply() reads the picture and sends it, and the sink stores the host's answer in that same
 * screenshot. The delete hash it stores is what ImgurAlbumCreation later sends to build an album.
 */
#include "ImgurUpload.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "BuildConfig.h"
#include "FormData.h"
#include "Logging.h"
#include "RawHeaderProxy.h"

// Returns a reference to a static, set from the build configuration on first use. Assigning to it
// changes the address for requests made afterwards, albums included.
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
    // The file is taken from the screenshot before the pointer is moved into the sink below; after
    // that move "shot" is empty.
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
    QFile file(m_fileInfo.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        emitFailed(tr("Could not open file %1 for reading: %2").arg(m_fileInfo.absoluteFilePath(), file.errorString()));
        // The failure has already been reported by emitFailed, so the null reply only says that
        // nothing was sent.
        return nullptr;
    }
    const QByteArray picture = file.readAll();
    // readAll() has no error result of its own: a read that broke off looks like a shorter file,
    // and would be uploaded cut short without this check.
    if (file.error() != QFileDevice::NoError) {
        emitFailed(tr("Could not read file %1: %2").arg(m_fileInfo.absoluteFilePath(), file.errorString()));
        return nullptr;
    }

    Net::FormData form;
    // Only the bare file name goes to the host: the folder would tell it about the user's machine.
    form.addFile("image", m_fileInfo.fileName(), "image/png", picture);
    form.addField("type", "file");
    // baseName() ends at the first dot, so "shot.1.png" is titled "shot".
    form.addField("title", m_fileInfo.baseName().toUtf8());
    // The header must come from the form that supplies the body, since each form has its own
    // random boundary.
    request.setHeader(QNetworkRequest::ContentTypeHeader, form.contentType());
    return send(request, "POST", form.body());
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
    // Anything but a true "success" fails, including an answer without that field.
    if (!object.value(QStringLiteral("success")).toBool()) {
        qCDebug(taskUploadLogC) << "Screenshot upload not successful:" << document.toJson(QJsonDocument::Indented);
        m_failReason = ImgurUpload::tr("Screenshot was not uploaded successfully");
        return Task::State::Failed;
    }
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    // Reached only after all checks, so a failed upload leaves the screenshot's fields as they
    // were.
    m_shot->imgurId = data.value(QStringLiteral("id")).toString();
    m_shot->url = data.value(QStringLiteral("link")).toString();
    m_shot->deleteHash = data.value(QStringLiteral("deletehash")).toString();
    return Task::State::Succeeded;
}
