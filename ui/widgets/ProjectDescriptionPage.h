#pragma once

#include <QTextBrowser>
#include <memory>

class VariableSizedImageObject;

// The read-only view of a project's description or changelog. Its inline images come through a
// VariableSizedImageObject (cached, fitted to the width); it reads no other resource and follows no
// link itself: link activations reach the owner through anchorClicked, and with external links on
// only web addresses go to the desktop.
class ProjectDescriptionPage : public QTextBrowser {
    Q_OBJECT
public:
    explicit ProjectDescriptionPage(QWidget* parent = nullptr);
    ~ProjectDescriptionPage() override;

    void setMetaEntry(const QString& base);
    VariableSizedImageObject* imageObject() const { return m_imageObject.get(); }

    // Hide the browser's own link following: the page keeps it off and acts on the owner's wish itself.
    void setOpenLinks(bool open) { m_openLinks = open; }
    bool openLinks() const { return m_openLinks; }
    void setOpenExternalLinks(bool open) { m_openExternalLinks = open; }
    bool openExternalLinks() const { return m_openExternalLinks; }

    QVariant loadResource(int type, const QUrl& name) override;

public Q_SLOTS:
    void flush();

protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;

private:
    void onAnchorClicked(const QUrl& link);

    std::shared_ptr<VariableSizedImageObject> m_imageObject;
    bool m_openLinks = true;
    bool m_openExternalLinks = false;
};
