#pragma once

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QPixmap>
#include <QString>

// One skin of the skins folder: its file, its texture normalised to the 64×64 layout, the flat
// preview of the skin list, and what the game services know of it (cape, address).
class SkinModel {
public:
    enum Model { CLASSIC = 0, SLIM = 1 };

    SkinModel() = default;
    explicit SkinModel(const QString& path);
    // An entry of the folder's index; its file is the name with ".png" in that folder. unchanged,
    // when given, was read from that file as it still stands (isReadFrom): its texture is taken
    // instead of a read.
    SkinModel(const QDir& skinDir, const QJsonObject& entry, const SkinModel* unchanged = nullptr);
    virtual ~SkinModel() = default;
    SkinModel(const SkinModel&) = default;
    SkinModel& operator=(const SkinModel&) = default;

    QString name() const;
    QString path() const { return m_path; }
    QImage texture() const { return m_texture; }
    QImage preview() const { return m_preview; }
    QString capeId() const { return m_capeId; }
    Model model() const { return m_model; }
    QString url() const { return m_url; }
    bool isValid() const;
    // Whether the texture was read from this file as it still stands (same size and times).
    bool isReadFrom(const QFileInfo& file) const;

    void setCapeId(const QString& capeId) { m_capeId = capeId; }
    void setUrl(const QString& url) { m_url = url; }
    // Also redraws the preview with the arms of that model, when they change.
    void setModel(Model model);
    // A changed file: the texture read again and the preview redrawn with the current model.
    void reload();

    QJsonObject toJson() const;

    static QString modelText(Model model) { return model == SLIM ? QStringLiteral("SLIM") : QStringLiteral("CLASSIC"); }

    // The texture of the file, 64 wide skins normalised to the 64×64 layout; other images as read.
    static QImage getSkin(const QString& path);
    // The normalisation of a 64×32 or 64×64 image.
    static QImage improveSkin(QImage skin);
    // Front and back of the figure, 36×36.
    static QImage generatePreviews(const QImage& texture, bool slim);
    // The front of a cape, or both elytra wings, scaled for the cape chooser.
    static QPixmap previewCape(const QImage& cape, bool elytra);

private:
    void read();

    QString m_path;
    // The file's size and times as they were just before its texture was read.
    qint64 m_readSize = -1;
    QDateTime m_readModified;
    QDateTime m_readChanged;
    QImage m_texture;
    QImage m_preview;
    QString m_capeId;
    Model m_model = CLASSIC;
    QString m_url;
};
