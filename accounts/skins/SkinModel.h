#pragma once

#include <QDir>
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
    // when given, was read from that file as it still stands (isCurrent): its texture is taken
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
    // Whether the texture was read from the entry's file as it still stands (the same file, with
    // the same size and times).
    bool isCurrent() const;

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
    // The game's default skin, built into the program, in the 64×64 layout; shown where there is
    // no skin to show. Null when the program's bundle is not loaded.
    static QImage defaultTexture();
    // The normalisation of a 64×32 or 64×64 image.
    static QImage improveSkin(QImage skin);
    // Front and back of the figure, 36×36.
    static QImage generatePreviews(const QImage& texture, bool slim);
    // The front of a cape, or both elytra wings, scaled for the cape chooser.
    static QPixmap previewCape(const QImage& cape, bool elytra);

private:
    void read();

    QString m_path;
    // What the file system told of the file just before its texture was read; compared as
    // plain numbers, since building a local date per file costs more than the read it saves.
    struct FileStamp {
        bool valid = false;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        bool operator==(const FileStamp&) const = default;
        static FileStamp of(const QString& path);
    };
    FileStamp m_read;
    QImage m_texture;
    QImage m_preview;
    QString m_capeId;
    Model m_model = CLASSIC;
    QString m_url;
};
