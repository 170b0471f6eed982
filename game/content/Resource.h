#pragma once

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <memory>
#include <optional>

#include "QObjectPtr.h"
#include "content/TextFilter.h"
#include "content/modplatform/PackwizMod.h"

enum class ResourceType : quint8 {
    UNKNOWN = 0,     // neither a file nor a folder (missing, broken link), or destroyed
    ZIPFILE = 1,     // ".zip", ".jar" or ".nilmod"
    SINGLEFILE = 2,  // any other file
    FOLDER = 3,
    LITEMOD = 4,  // ".litemod"
};

// How a file and its ".pw.toml" metadata file pair up.
enum class ResourceStatus : quint8 {
    INSTALLED = 0,
    NOT_INSTALLED = 1,  // a metadata file whose file is missing
    NO_METADATA = 2,
    UNKNOWN = 3,
};

enum class EnableAction { ENABLE = 0, DISABLE = 1, TOGGLE = 2 };

// The sort key of a folder-model column. Resource orders by the general keys; each kind
// orders by its own and hands the rest back to Resource.
enum class SortType : quint8 {
    NAME = 0,
    DATE = 1,
    VERSION = 2,
    ENABLED = 3,
    PACK_FORMAT = 4,
    PROVIDER = 5,
    SIZE = 6,
    SIDE = 7,
    MC_VERSIONS = 8,
    LOADERS = 9,
    RELEASE_TYPE = 10,
    REQUIRES = 11,
    REQUIRED_BY = 12,
    FILE_NAME = 13,
};

// One item of an instance's content folder: a file or folder in the mods, resource-pack,
// texture-pack, shader-pack or data-pack folder, with what its file name tells and the
// platform metadata recorded for it. The folder model owns these through Resource::Ptr;
// one thread uses an object at a time, so it holds no lock.
class Resource : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(Resource)
public:
    using Ptr = shared_qobject_ptr<Resource>;

    explicit Resource(QObject* parent = nullptr);
    explicit Resource(QFileInfo file_info);
    ~Resource() override = default;

    // Derives every file-based field from the file info. Never sets enabled back to true.
    void parseFile();

    QFileInfo fileinfo() const { return m_file_info; }
    QDateTime dateTimeChanged() const { return m_changed_date_time; }
    QString internal_id() const { return m_internal_id; }
    ResourceType type() const { return m_type; }
    bool enabled() const { return m_enabled; }
    QString sizeStr() const { return m_size_str; }
    qint64 sizeInfo() const { return m_size_info; }

    virtual QString name() const;
    virtual bool valid() const { return m_type != ResourceType::UNKNOWN; }
    // The project page on the platform the metadata names; empty without metadata.
    virtual QString homepage() const;
    // Below 0 when this sorts before other in ascending order, 0 when equal, above 0 after.
    virtual int compare(const Resource& other, SortType type) const;
    // Whether the search matches any of the row's texts, each on its own.
    virtual bool applyFilter(const TextFilter& filter) const;

    // "Modrinth", "CurseForge", or the translated "Unknown" without metadata.
    QString provider() const;

    ResourceStatus status() const { return m_status; }
    void setStatus(ResourceStatus status) { m_status = status; }

    std::shared_ptr<Packwiz::V1::Mod> metadata() { return m_metadata; }
    std::shared_ptr<const Packwiz::V1::Mod> metadata() const { return m_metadata; }
    void setMetadata(std::shared_ptr<Packwiz::V1::Mod>&& metadata);
    void setMetadata(const Packwiz::V1::Mod& metadata) { setMetadata(std::make_shared<Packwiz::V1::Mod>(metadata)); }

    // Untranslated texts; the folder model translates them in the "Resource" context.
    QList<const char*> issues() const { return m_issues; }
    // Recomputes the issues against the game version of the instance the resource belongs to;
    // nullopt when that is not a game instance. An instance without a game component gives
    // an empty version.
    void updateIssues(const std::optional<QString>& instanceGameVersion);

    bool isResolving() const { return m_is_resolving; }
    bool isResolved() const { return m_is_resolved; }
    int resolutionTicket() const { return m_resolution_ticket; }
    void setResolving(bool resolving, int resolutionTicket)
    {
        m_is_resolving = resolving;
        m_resolution_ticket = resolutionTicket;
    }

    // Renames the file to enable or disable it; true when the resource changed.
    bool enable(EnableAction action);
    // Deletes the file or folder (to the desktop trash when asked and allowed) and, unless
    // preserved, its metadata file. The resource is invalid afterwards, whatever the outcome.
    bool destroy(const QDir& index_dir, bool preserve_metadata = false, bool attempt_trash = true);
    void destroyMetadata(const QDir& index_dir);

    // Whether the entry, or a folder on its way from the instance folder, is a symbolic link.
    // Given the real path of the folder that holds the entry, a file that is no link itself is
    // known to lie there, without resolving its whole path again.
    bool isSymLinkUnder(const QString& instPath, const QString& realFolder = QString()) const;

    // How the entry is linked, as the folder model last read it: the rows show it in every
    // paint, which must not touch the disk each time. A rescan forgets it.
    struct Links {
        bool symbolic = false;  // isSymLinkUnder the instance folder
        bool hard = false;      // the file has other hard links
    };
    std::optional<Links> knownLinks() const { return m_known_links; }
    void setKnownLinks(Links links) const { m_known_links = links; }
    void forgetLinks() { m_known_links.reset(); }

protected:
    // The texts a search looks through: the name and the file name, and what a kind adds.
    virtual QStringList searchTexts() const;
    // Whenever the name or one of the texts a search looks through changes.
    void forgetSearchTexts()
    {
        m_search_texts.reset();
        m_sort_name.reset();
    }

    // What compare() answers for the two values of one sort key: 1, 0 or -1 as left is greater,
    // equal or smaller.
    static int compareValues(const auto& left, const auto& right)
    {
        if (left > right)
            return 1;
        if (left < right)
            return -1;
        return 0;
    }

    QFileInfo m_file_info;
    QDateTime m_changed_date_time;
    QString m_internal_id;
    QString m_name;
    ResourceType m_type = ResourceType::UNKNOWN;
    ResourceStatus m_status = ResourceStatus::UNKNOWN;
    std::shared_ptr<Packwiz::V1::Mod> m_metadata;
    bool m_enabled = true;
    QList<const char*> m_issues;
    bool m_is_resolving = false;
    bool m_is_resolved = false;
    int m_resolution_ticket = 0;
    QString m_size_str;
    qint64 m_size_info = 0;
    mutable std::optional<Links> m_known_links;

private:
    // A search types a character at a time over every row; the texts are gathered once.
    mutable std::optional<TextFilter::Texts> m_search_texts;
    // Sorting by name compares each row with many others: the name as compared is made once.
    mutable std::optional<QString> m_sort_name;
    const QString& sortName() const;
};
