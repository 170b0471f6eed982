#include "ProjectDescriptionPage.h"

#include <QAbstractTextDocumentLayout>
#include <QDebug>

#include "DesktopServices.h"
#include "VariableSizedImageObject.h"

ProjectDescriptionPage::ProjectDescriptionPage(QWidget* parent) : QTextBrowser(parent)
{
    auto* imageObject = new VariableSizedImageObject(this);
    m_imageObject = std::shared_ptr<VariableSizedImageObject>(imageObject, [](VariableSizedImageObject* object) { object->deleteLater(); });
    document()->documentLayout()->registerHandler(QTextFormat::ImageObject, imageObject);

    // The browser never follows a link of platform text; the page decides what a click does.
    QTextBrowser::setOpenLinks(false);
    QTextBrowser::setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &ProjectDescriptionPage::onAnchorClicked);
}

// The image object is a child of the page and goes with it; the shared pointer only defers that.
ProjectDescriptionPage::~ProjectDescriptionPage() = default;

void ProjectDescriptionPage::setMetaEntry(const QString& base)
{
    m_imageObject->setMetaEntry(base);
}

void ProjectDescriptionPage::flush()
{
    m_imageObject->flush();
}

QVariant ProjectDescriptionPage::loadResource(int, const QUrl&)
{
    // Images come through the image object; style sheets, local files and bundled resources are not read.
    return {};
}

void ProjectDescriptionPage::doSetSource(const QUrl& name, QTextDocument::ResourceType)
{
    qDebug() << "Not following" << name.toDisplayString() << "inside a description";
}

void ProjectDescriptionPage::onAnchorClicked(const QUrl& link)
{
    if (!m_openLinks || !m_openExternalLinks)
        return;
    const QString scheme = link.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        qWarning() << "Not opening" << link.toDisplayString() << "from a description: only web links are opened";
        return;
    }
    DesktopServices::openUrl(link);
}
