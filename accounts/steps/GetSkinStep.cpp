#include "GetSkinStep.h"

#include <QImage>

GetSkinStep::GetSkinStep(AccountData* data) : SingleRequestStep(data)
{
}

QString GetSkinStep::describe() const
{
    return tr("Getting the skin.");
}

void GetSkinStep::perform()
{
    const QUrl url(m_data->profile.skin.url);
    if (m_data->profile.skin.url.isEmpty() || !m_data->profile.skin.data.isEmpty()) {
        Q_EMIT finished(AccountTaskState::Succeeded, QString());
        return;
    }
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        Q_EMIT finished(AccountTaskState::FailedSoft, tr("The skin address is not valid."));
        return;
    }
    // A public picture: no token goes with it.
    m_request.get(url);
}

void GetSkinStep::onReply()
{
    if (!m_request.succeeded()) {
        Q_EMIT finished(AccountTaskState::FailedSoft, m_request.failureMessage(tr("Getting the skin")));
        return;
    }
    const QByteArray data = m_request.body();
    if (QImage::fromData(data, "PNG").isNull()) {
        Q_EMIT finished(AccountTaskState::FailedSoft, tr("The skin is not a PNG picture."));
        return;
    }
    m_data->profile.skin.data = data;
    Q_EMIT finished(AccountTaskState::Succeeded, QString());
}
