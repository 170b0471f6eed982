#pragma once

#include <QFrame>
#include <QPixmap>
#include <QString>

class Mod;
class QMessageBox;
class ResourcePack;
class TexturePack;

namespace Ui {
class InfoFrame;
}

// The information panel under a content list: an icon beside the name (linked to the homepage),
// the description, the issue tracker and the licence. Long texts end in a "..." link that opens
// the whole text in a box. The panel hides itself while it has nothing to say.
class InfoFrame : public QFrame {
    Q_OBJECT
public:
    explicit InfoFrame(QWidget* parent = nullptr);
    ~InfoFrame() override;

    void updateWithMod(const Mod& mod);
    void updateWithResourcePack(ResourcePack& pack);
    void updateWithTexturePack(TexturePack& pack);

    void setName(const QString& text = {});
    void setDescription(const QString& text = {});
    void setLicense(const QString& text = {});
    void setIssueTracker(const QString& text = {});
    void setImage(const QPixmap& image = {});

    void clear();
    void updateHiddenState();

    // The HTML form of a text with the game's section-sign colour and format codes. The frame
    // shows the colours of a name or description set on it readable on its palette.
    static QString renderColorCodes(QString input);

public Q_SLOTS:
    void descriptionEllipsisHandler(QString link);
    void licenseEllipsisHandler(QString link);
    void boxClosed(int result);

protected:
    void changeEvent(QEvent* event) override;

private:
    // Show the given texts with their colours made readable on the frame's palette.
    void showName();
    void showDescription();
    void showFullText(const QString& text);
    void setPackFrame(const QString& name, const QString& homepage, const QString& description, const QPixmap& image);

    Ui::InfoFrame* ui;
    QString m_givenName;
    QString m_givenDescription;
    bool m_themingAgain = false;
    QString m_description;
    QString m_license;
    QMessageBox* m_current_box = nullptr;
};
