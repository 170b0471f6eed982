/*
 * Looks for files the user has to download by hand and ticks them off in a list of records.
 * Watched folders and dropped files feed the search: names pick the candidates, and digests
 * computed by m_hashingTask decide, except for records without a digest, where the exact name
 * suffices. Paths gather in m_pendingHashPaths and are hashed in batches, one batch at a time.
 * Matches go into the records through markFound, and update() redraws from the records, touching
 * only the lines that changed where it can.
 */
#include "BlockedModsDialog.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

#include "ApplicationServices.h"
#include "DesktopServices.h"
#include "FileDialogs.h"
#include "Hasher.h"
#include "settings/SettingsObject.h"
#include "themes/StatusColors.h"

namespace {

QVariant setting(const QString& key)
{
    auto* services = Tarvel::services();
    const auto settings = services ? services->settings() : nullptr;
    // Without services or settings the result is an invalid QVariant, which converts to an empty
    // string, false or 0; callers choose their fallbacks on that basis.
    return settings ? settings->get(key) : QVariant();
}

QString downloadsFolder()
{
    const QString configured = setting(QStringLiteral("DownloadsDir")).toString();
    return configured.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) : configured;
}

// Whether the file lies inside the folder, compared by whole path components after resolving links,
// so that "Downloads2" does not count as inside "Downloads".
bool isInside(const QString& file, const QString& folder)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalFile = QFileInfo(file).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, and an empty folder would
    // otherwise become the prefix "/", which every absolute path starts with.
    if (canonicalFolder.isEmpty() || canonicalFile.isEmpty())
        return false;
    // The root folder already ends in a slash; a second one would give "//", which no canonical
    // path starts with.
    const QString prefix = canonicalFolder.endsWith(QLatin1Char('/')) ? canonicalFolder : canonicalFolder + QLatin1Char('/');
    return canonicalFile.startsWith(prefix);
}

// Every file of a watched folder goes through this: a plain loop, not a regular expression.
QString looseName(const QString& name)
{
    // Levels out how sites and browsers rewrite names: "Some-Mod_1.2+fabric.jar" and "Some+Mod 1.2
    // fabric.jar" both become "some mod 1 2 fabric jar". simplified() also folds runs, so "a - b"
    // equals "a b".
    QString loose = name.toLower();
    for (QChar& c : loose) {
        if (c == u'-' || c == u'+' || c == u'.' || c == u'_')
            c = u' ';
    }
    return loose.simplified();
}

// A file of a watched folder, with its name in the case-folded form that names are compared in.
struct FolderFile {
    QString folded;
    QString name;
};

// The entries of a folder that are no folders themselves (links followed; hidden, broken links and
// special files included), in the order that QDir lists Files | Hidden | System by default: by name,
// ignoring case. Read straight from the directory: QDir builds a file record for each entry, which
// is most of the scan of a downloads folder of thousands of files.
QList<FolderFile> folderFiles(const QString& folder)
{
    QList<FolderFile> files;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    // A folder that cannot be opened counts as an empty one.
    if (!dir)
        return files;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        // Skips exactly "." and ".."; other names with a leading dot, such as ".part" or "..x",
        // stay in.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        if (entry->d_type == DT_DIR)
            continue;
        // For most entries the type from readdir is enough. Only links, and entries whose file
        // system reports no type, cost a further call.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info;
            // The flags of 0 make fstatat follow links, so a link to a folder is skipped. A broken
            // link fails the call and is kept.
            if (::fstatat(::dirfd(dir), name, &info, 0) == 0 && S_ISDIR(info.st_mode))
                continue;
        }
        QString decoded = QFile::decodeName(name);
        // Values in braces are evaluated from left to right, so the folded copy is made before
        // decoded is moved away. Changing the order of the fields in FolderFile would break this.
        files.append({decoded.toCaseFolded(), std::move(decoded)});
    }
    ::closedir(dir);
    // Comparing the folded names is comparing the names ignoring case; std::sort as QDir sorts,
    // so that names differing only in case come in the same order too.
    std::sort(files.begin(), files.end(), [](const FolderFile& a, const FolderFile& b) { return a.folded < b.folded; });
    return files;
}

bool isWebLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // The host is asked for as well: "http:page" has the right scheme but names no server. Other
    // schemes, such as file, are refused.
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// The platform's address percent-encoded whole, also its single quotes, which an encoded address
// may otherwise keep: it then holds no quote that could end the entry's attribute.
QString encodedLink(const QString& websiteUrl)
{
    return QUrl(websiteUrl, QUrl::TolerantMode).toString(QUrl::FullyEncoded).replace(QLatin1Char('\''), QStringLiteral("%27"));
}

// The texts of an entry as translators see them.
const char* const kEntryText = QT_TRANSLATE_NOOP("BlockedModsDialog", "%1: <a href='%2'>%2</a> <p>Hash: %3 %4</p> <br/>");
// These texts are written out a second time in writeHashLine and drawListing. A change of wording
// or layout must be made there too, because listingNeedsMarkup only compares each text with its
// translation and would not notice a difference.
const char* const kFoundText = QT_TRANSLATE_NOOP("BlockedModsDialog", "<span style=\"color:green\"> &#x2714; Found at %1 </span>");
const char* const kByNameText = QT_TRANSLATE_NOOP("BlockedModsDialog", "<span> (by name only, not verified) </span>");
const char* const kNotFoundText = QT_TRANSLATE_NOOP("BlockedModsDialog", "<span style=\"color:red\"> &#x2718; Not Found </span>");

// Characters that make a block of their own where they stand, so that an entry would no longer be
// exactly its two blocks.
bool startsBlock(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c == QChar::ParagraphSeparator || c == QChar(0xfdd0) || c == QChar(0xfdd1); });
}

// The formats that the entry's markup gives its parts.
struct ListingFormats {
    QTextCharFormat plain;
    QTextCharFormat found;
    QTextCharFormat notFound;
    QTextBlockFormat hashLine;
    QTextBlockFormat nextEntry;

    explicit ListingFormats(const QPalette& palette)
    {
        found.setForeground(StatusColors::readable(StatusColors::Kind::Ok, palette));
        notFound.setForeground(StatusColors::readable(StatusColors::Kind::Error, palette));
        // Gives the hash line the spacing of the paragraph that holds it in kEntryText.
        hashLine.setTopMargin(12);
        hashLine.setBottomMargin(12);
        nextEntry.setIndent(0);
    }
};

QTextCharFormat linkFormat(const QString& href)
{
    QTextCharFormat format;
    format.setForeground(QGuiApplication::palette().link());
    format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    // The anchor and its address are what make the view report a click as anchorClicked; the
    // colour and underline only make it look like a link.
    format.setAnchor(true);
    format.setAnchorHref(href);
    return format;
}

// Writes text as the listing's markup showed it: every run of white space is one space, and none is
// kept at the start of a block or after another space. Text of one format is inserted at once.
class ListingWriter {
public:
    explicit ListingWriter(QTextCursor& cursor) : m_cursor(cursor) {}
    // The last text is written only here, so a writer must end before the edit block of its cursor
    // is closed, and the cursor must outlive it. The callers use an inner scope for this.
    ~ListingWriter() { flush(); }

    void text(QStringView text, const QTextCharFormat& format)
    {
        // A change of format writes out what is pending but keeps m_dropSpace, so white space also
        // folds across formats: a plain " " followed by a green " ✔" leaves one space.
        if (format != m_format) {
            flush();
            m_format = format;
        }
        const qsizetype start = m_pending.size();
        // Makes room for the longest possible result, the text unchanged; the part left over by
        // folded spaces is cut off at the end.
        m_pending.resize(start + text.size());
        QChar* out = m_pending.data() + start;
        for (const QChar c : text) {
            // A no-break space is kept as it is, as in HTML, and never folded.
            if (c.isSpace() && c != QChar::Nbsp && c != QChar::ParagraphSeparator) {
                if (m_dropSpace)
                    continue;
                m_dropSpace = true;
                *out++ = u' ';
            } else {
                m_dropSpace = false;
                *out++ = c;
            }
        }
        m_pending.truncate(out - m_pending.constData());
    }

    void lineBreak(const QTextCharFormat& format)
    {
        // The empty text only switches the format, writing out pending text of another one first,
        // so that the break carries the given format.
        text({}, format);
        // A line separator breaks the line inside the block. A new block here would upset the
        // count of two blocks for each entry.
        m_pending.append(QChar::LineSeparator);
        m_dropSpace = true;
    }

    void block(const QTextBlockFormat& format)
    {
        // Pending text belongs to the block before, so it has to be written before the new one is
        // inserted.
        flush();
        m_cursor.insertBlock(format, QTextCharFormat());
        m_dropSpace = true;
    }

private:
    void flush()
    {
        if (!m_pending.isEmpty())
            m_cursor.insertText(m_pending, m_format);
        m_pending.truncate(0);
    }

    QTextCursor& m_cursor;
    QTextCharFormat m_format;
    QString m_pending;
    // True at first because a writer starts at the beginning of a block, where white space is
    // dropped.
    bool m_dropSpace = true;
};

void writeHashLine(ListingWriter& writer, const BlockedMod& mod, const ListingFormats& formats)
{
    // The pieces overlap in their spaces, as the markup does; the writer folds them. A found file
    // with a digest reads "Hash: ab12 ✔ Found at /path".
    writer.text(u"Hash: ", formats.plain);
    writer.text(mod.hash, formats.plain);
    writer.text(u" ", formats.plain);
    if (mod.matched) {
        writer.text(u" \u2714 Found at ", formats.found);
        writer.text(mod.localPath, formats.found);
        writer.text(u" ", formats.found);
        // Without a digest only the name can have matched, and the line says so.
        if (mod.hash.isEmpty())
            writer.text(u" (by name only, not verified) ", formats.plain);
    } else {
        writer.text(u" \u2718 Not Found ", formats.notFound);
    }
}

}  // namespace

// Builds the widgets, connects them and puts off the first search. The number of hashers at once
// is at least one: a missing setting converts to 0, and qMax(1, 0) gives 1. The one hashing task
// serves all batches, so its finished signal is connected only once.
BlockedModsDialog::BlockedModsDialog(QWidget* parent, const QString& title, const QString& text, QList<BlockedMod>& mods, QString hashType)
    : QDialog(parent),
      m_mods(mods),
      m_hashType(std::move(hashType)),
      m_hashingTask(
          new ConcurrentTask(QStringLiteral("MakeHashesTask"), qMax(1, setting(QStringLiteral("NumberOfConcurrentTasks")).toInt())))
{
    setObjectName(QStringLiteral("BlockedModsDialog"));
    setMinimumSize(700, 350);

    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    m_labelDescription = new QLabel(this);
    m_labelDescription->setObjectName(QStringLiteral("labelDescription"));
    m_labelDescription->setTextFormat(Qt::RichText);
    m_labelDescription->setWordWrap(true);
    layout->addWidget(m_labelDescription);

    auto* explain = new QLabel(this);
    explain->setObjectName(QStringLiteral("labelExplain"));
    explain->setWordWrap(true);
    explain->setText(
        tr("<html><head/><body><p>Your configured global mods folder and default downloads folder are automatically checked for the "
           "downloaded mods and they will be copied to the instance if found.</p><p>Optionally, you may drag and drop the downloaded mods "
           "onto this dialog or add a folder to watch if you did not download the mods to a default location.</p><p><span style=\" "
           "font-weight:600;\">Click 'Open Missing' to open all the download links in the browser. </span></p></body></html>"));
    layout->addWidget(explain);

    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabWidget"));
    auto* modsTab = new QWidget(tabs);
    modsTab->setObjectName(QStringLiteral("tab"));
    auto* modsLayout = new QVBoxLayout(modsTab);
    modsLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    m_modsListing = new QTextBrowser(modsTab);
    m_modsListing->setObjectName(QStringLiteral("textBrowserModsListing"));
    m_modsListing->setAcceptRichText(true);
    // Links come from the pack: only web pages go to the browser.
    m_modsListing->setOpenLinks(false);
    connect(m_modsListing, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (isWebLink(url))
            DesktopServices::openUrl(url);
    });
    modsLayout->addWidget(m_modsListing);
    auto* openMissingLayout = new QHBoxLayout;
    openMissingLayout->setObjectName(QStringLiteral("openMissingLayout"));
    m_openMissingButton = new QPushButton(tr("Open Missing"), modsTab);
    m_openMissingButton->setObjectName(QStringLiteral("openMissingButton"));
    openMissingLayout->addWidget(m_openMissingButton);
    openMissingLayout->addStretch();
    modsLayout->addLayout(openMissingLayout);
    tabs->addTab(modsTab, tr("Blocked Mods"));

    auto* watchedTab = new QWidget(tabs);
    watchedTab->setObjectName(QStringLiteral("tab_2"));
    auto* watchedLayout = new QVBoxLayout(watchedTab);
    watchedLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    m_watchedListing = new QTextBrowser(watchedTab);
    m_watchedListing->setObjectName(QStringLiteral("textBrowserWatched"));
    // Clicks are left to the handler connected below, which opens local folders only; the browser
    // widget would otherwise try to load the folder itself.
    m_watchedListing->setOpenLinks(false);
    watchedLayout->addWidget(m_watchedListing);
    auto* folderLayout = new QHBoxLayout;
    folderLayout->setObjectName(QStringLiteral("downloadFolderLayout"));
    m_downloadFolderButton = new QPushButton(tr("Add Download Folder"), watchedTab);
    m_downloadFolderButton->setObjectName(QStringLiteral("downloadFolderButton"));
    folderLayout->addWidget(m_downloadFolderButton);
    folderLayout->addStretch();
    watchedLayout->addLayout(folderLayout);
    tabs->addTab(watchedTab, tr("Watched Folders"));
    tabs->setCurrentIndex(0);
    layout->addWidget(tabs);

    auto* bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("bottomBoxH"));
    m_labelModsFound = new QLabel(this);
    m_labelModsFound->setObjectName(QStringLiteral("labelModsFound"));
    bottom->addWidget(m_labelModsFound);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    m_buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    bottom->addWidget(m_buttonBox);
    layout->addLayout(bottom);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    setAcceptDrops(true);
    setWindowTitle(title);
    m_labelDescription->setText(text);

    connect(m_hashingTask.get(), &Task::finished, this, &BlockedModsDialog::hashTaskFinished);
    m_updateTimer.setSingleShot(true);
    connect(&m_updateTimer, &QTimer::timeout, this, &BlockedModsDialog::update);
    connect(m_openMissingButton, &QPushButton::clicked, this, &BlockedModsDialog::openMissing);
    connect(m_downloadFolderButton, &QPushButton::clicked, this, &BlockedModsDialog::addDownloadFolder);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &BlockedModsDialog::directoryChanged);
    connect(m_watchedListing, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        if (url.isLocalFile())
            DesktopServices::openPath(url.toLocalFile(), false);
    });

    qDebug() << "[Blocked Mods Dialog] Mods List:" << m_mods;
    // Draws the records as they came, before any search, so the dialog has its content at once.
    update();
    // Runs from the event loop, so a large folder does not hold up the constructor. With this as
    // context the call is dropped if the dialog is gone by then.
    QTimer::singleShot(0, this, [this] {
        // The watch must be set up first: scanPaths goes through the folders that the watcher
        // holds.
        setupWatch();
        scanPaths();
        update();
    });
}

BlockedModsDialog::~BlockedModsDialog() = default;

void BlockedModsDialog::done(int result)
{
    QDialog::done(result);
    // Accepting and rejecting both pass through here. From then on a change in a folder no longer
    // alters the records, which the caller may be reading.
    disconnect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &BlockedModsDialog::directoryChanged);
}

void BlockedModsDialog::dragEnterEvent(QDragEnterEvent* event)
{
    // Without this acceptance Qt sends no drop event for the drag.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void BlockedModsDialog::dropEvent(QDropEvent* event)
{
    for (QUrl url : event->mimeData()->urls()) {
        // Some sources give bare paths; isLocalFile is true only with the file scheme, so
        // "/tmp/a.jar" would be passed over without it.
        if (url.scheme().isEmpty())
            url.setScheme(QStringLiteral("file"));
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        const QFileInfo info(path);
        if (!info.isFile())
            continue;
        qDebug() << "[Blocked Mods Dialog] Dropped file:" << path;
        // Queued whatever the file is called, since its digest alone can match a record. A record
        // without a digest can still be matched by name, in the scan below.
        addHashTask(path);
        const QString folder = info.absoluteDir().absolutePath();
        qDebug() << "[Blocked Mods Dialog] Adding watch path:" << folder;
        // Watching the folder of a dropped file makes its later removal noticed, and brings its
        // other files into the search.
        if (!m_watcher.directories().contains(folder))
            m_watcher.addPath(folder);
    }
    // This also starts the hashing of the dropped files, which addHashTask only put in the queue.
    scanPaths();
    update();
}

void BlockedModsDialog::setupWatch()
{
    const bool recursive = setting(QStringLiteral("DownloadsDirWatchRecursive")).toBool();
    watchPath(downloadsFolder(), recursive);
    QString modsFolder = setting(QStringLiteral("CentralModsDir")).toString();
    // A relative path, resolved against the working directory of the process.
    if (modsFolder.isEmpty())
        modsFolder = QStringLiteral("mods");
    // The mods folder is watched with its subfolders in every case; for the downloads folder the
    // setting decides.
    watchPath(modsFolder, true);
}

void BlockedModsDialog::watchPath(const QString& path, bool watchRecursive)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isReadable()) {
        qWarning() << "[Blocked Mods Dialog] Failed to add Watch Path (unable to read):" << path;
        return;
    }
    // Folders are compared by their resolved path, so one reached through two links is watched
    // once. This also ends the recursion when a link leads back to a folder above.
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || m_watcher.directories().contains(canonical) || m_watcher.files().contains(canonical))
        return;

    qDebug() << "[Blocked Mods Dialog] Adding Watch Path:" << path;
    if (!m_watcher.addPath(canonical)) {
        // Usually the system's limit of watches: going deeper would only fail again.
        if (!m_watchLimitLogged)
            qWarning() << "[Blocked Mods Dialog] The system refused to watch" << canonical << "; its subfolders are not watched either";
        m_watchLimitLogged = true;
        return;
    }

    if (!info.isDir() || !watchRecursive)
        return;
    // Lists the direct subfolders only; the call to watchPath for each of them goes deeper, so a
    // refused folder ends its own branch.
    QDirIterator it(canonical, QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString sub = QFileInfo(it.next()).canonicalFilePath();
        if (!sub.isEmpty())
            watchPath(sub, true);
    }
}

void BlockedModsDialog::scanPaths()
{
    // Hashing is held back until all folders are scanned, so their candidates go into one batch.
    for (const QString& path : m_watcher.directories())
        scanPath(path, false);
    runHashTask();
}

void BlockedModsDialog::scanPath(const QString& path, bool startHashing)
{
    // Each file goes to the first record, in list order, whose name it has (in any letter case)
    // or, for records with a digest, whose loose name it has. Indexing the records once keeps a
    // folder of thousands of downloads from costing files times records name comparisons.
    QHash<QString, qsizetype> byName;
    QHash<QString, qsizetype> byLooseName;
    // Backwards, so that the first record in order is the one left in each slot.
    for (qsizetype i = m_mods.size() - 1; i >= 0; --i) {
        byName[m_mods.at(i).name.toCaseFolded()] = i;
        // Records without a digest stay out of this index: a loose name would have nothing to
        // confirm it.
        if (!m_mods.at(i).hash.isEmpty())
            byLooseName[looseName(m_mods.at(i).name)] = i;
    }

    for (const FolderFile& file : folderFiles(path)) {
        const QString& fileName = file.name;
        const qsizetype exact = byName.value(file.folded, -1);
        const qsizetype loose = byLooseName.value(looseName(fileName), -1);
        // Takes the earlier record when both indexes have one: exact 4 and loose 2 give 2, exact 4
        // and loose -1 give 4, exact -1 and loose 3 give 3. If both are -1, the file is of no
        // interest.
        const qsizetype first = exact < 0 ? loose : loose < 0 ? exact : std::min(exact, loose);
        if (first < 0)
            continue;
        const QString filePath = path + QLatin1Char('/') + fileName;
        BlockedMod& mod = m_mods[first];
        if (first == exact) {
            // Without a digest the exact name is all the proof there can be, so the record is
            // marked at once. In all other cases the file is hashed, even if this record is
            // already matched, because its digest may belong to another one.
            if (!mod.matched && mod.hash.isEmpty()) {
                markFound(mod, filePath);
            } else {
                qDebug() << "[Blocked Mods Dialog] Name match found:" << mod.name << "| From path:" << filePath;
                addHashTask(filePath);
            }
        } else {
            // A loose name alone never marks a record, least of all one without digest.
            qDebug() << "[Blocked Mods Dialog] Lax name match found:" << mod.name << "| From path:" << filePath;
            addHashTask(filePath);
        }
    }
    if (startHashing)
        runHashTask();
}

void BlockedModsDialog::addHashTask(const QString& path)
{
    // A file that already stands for a record is not offered to a second one.
    for (const BlockedMod& mod : std::as_const(m_mods))
        if (mod.matched && mod.localPath == path)
            return;
    qDebug() << "[Blocked Mods Dialog] adding a Hash task for" << path << "to the pending set.";
    // The pending paths are a set, so a file found by several scans before the next batch is
    // hashed once.
    m_pendingHashPaths.insert(path);
}

void BlockedModsDialog::markFound(BlockedMod& mod, const QString& path) const
{
    mod.matched = true;
    mod.localPath = path;
    // Only a file inside the downloads folder may be moved; one from elsewhere, such as the mods
    // folder, is not marked for moving.
    if (setting(QStringLiteral("MoveModsFromDownloadsDir")).toBool())
        mod.move = isInside(path, downloadsFolder());
}

void BlockedModsDialog::runHashTask()
{
    if (m_hashingTask->isRunning()) {
        qDebug() << "[Blocked Mods Dialog] queueing another run of the hashing task";
        qDebug() << "[Blocked Mods Dialog] pending hash tasks:" << m_pendingHashPaths;
        // The paths stay in the pending set; hashTaskFinished sees this flag and calls again once
        // the batch is done.
        m_rehashPending = true;
        return;
    }
    m_rehashPending = false;
    if (m_pendingHashPaths.isEmpty())
        return;

    qDebug() << "[Blocked Mods Dialog] there are pending hash tasks, building and running tasks";
    QStringList paths = m_pendingHashPaths.values();
    // A set has no fixed order; sorting makes the batches start in the order of the paths.
    paths.sort();
    // Emptied before the start, so that paths arriving during the run form the next batch.
    m_pendingHashPaths.clear();
    for (const QString& path : std::as_const(paths)) {
        buildHashTask(path);
        qDebug() << "[Blocked Mods Dialog] Creating Hash task for path:" << path;
    }
    m_hashingTask->start();
}

void BlockedModsDialog::buildHashTask(const QString& path)
{
    auto hasher = makeShared<Hashing::Hasher>(path, m_hashType);
    // The handler captures the plain pointer: a shared one, held by a connection of the hasher
    // itself, would keep the hasher alive for good.
    Hashing::Hasher* raw = hasher.get();
    connect(raw, &Task::succeeded, this, [this, raw, path] {
        const QString digest = raw->getResult();
        qDebug() << "[Blocked Mods Dialog] Checking for match on hash:" << digest << "| From path:" << path;
        for (BlockedMod& mod : m_mods) {
            // Digests are compared without regard to case, so "AB12" equals "ab12". Records
            // without a digest are passed over, so that no digest result can match them.
            if (mod.matched || mod.hash.isEmpty() || mod.hash.compare(digest, Qt::CaseInsensitive) != 0)
                continue;
            markFound(mod, path);
            qDebug() << "[Blocked Mods Dialog] Hash match found:" << mod.name << digest << "| From path:" << path;
            scheduleUpdate();
            // One file stands for one record. A second record with the same digest stays open for
            // another file.
            break;
        }
    });
    // A file that cannot be read is only logged; its record stays unmatched, and a later scan may
    // offer the file again.
    connect(raw, &Task::failed, this, [path] { qDebug() << "Failed to hash path:" << path; });
    m_hashingTask->addTask(hasher);
}

void BlockedModsDialog::hashTaskFinished()
{
    qDebug() << "[Blocked Mods Dialog] All hash tasks finished";
    // A redraw still waiting on the timer is done now, so the last matches do not appear late.
    if (m_updateTimer.isActive()) {
        m_updateTimer.stop();
        update();
    }
    if (m_rehashPending) {
        qDebug() << "[Blocked Mods Dialog] task finished with a rehash pending, rerunning";
        // After the finished signal has been handled everywhere, so the task counts as idle.
        QTimer::singleShot(0, this, &BlockedModsDialog::runHashTask);
    }
}

void BlockedModsDialog::directoryChanged(const QString& path)
{
    qDebug() << "[Blocked Mods Dialog] Directory changed:" << path;
    bool reset = false;
    for (BlockedMod& mod : m_mods) {
        // Lost files are cleared before the scan, so that a record whose file was merely renamed
        // or replaced is open to a new match in the same pass.
        if (mod.matched && !QFileInfo(mod.localPath).isFile()) {
            qDebug() << "[Blocked Mods Dialog] File" << mod.localPath << "for mod" << mod.name << "has vanshed! marking as not matched.";
            mod.localPath.clear();
            mod.matched = false;
            reset = true;
        }
    }
    if (reset)
        update();
    scanPath(path, true);
    // Shows matches by name, which scanPath marks at once. Those by digest come later and redraw
    // through scheduleUpdate.
    update();
}

void BlockedModsDialog::addDownloadFolder()
{
    const QString folder = FileDialogs::existingFolder(this, tr("Select directory where you downloaded the mods"),
                                                       QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    if (folder.isEmpty())
        return;
    qDebug() << "[Blocked Mods Dialog] Adding watch path:" << folder;
    if (!m_watcher.directories().contains(folder))
        m_watcher.addPath(folder);
    // Only the files directly in the chosen folder are looked at; its subfolders are neither
    // scanned nor watched here.
    scanPath(folder, true);
    update();
}

void BlockedModsDialog::openMissing()
{
    for (const BlockedMod& mod : std::as_const(m_mods)) {
        if (mod.matched)
            continue;
        const QUrl url(mod.websiteUrl, QUrl::TolerantMode);
        // The address comes from the record, so it passes the same test as a clicked link before
        // the system is asked to open it.
        if (!isWebLink(url)) {
            qWarning() << "[Blocked Mods Dialog] Not opening" << mod.websiteUrl << "for" << mod.name << ": not a web address";
            continue;
        }
        DesktopServices::openUrl(url);
    }
}

// A timer that already runs is not started again: restarting it with each match would put the
// redraw off for as long as matches keep coming.
void BlockedModsDialog::scheduleUpdate()
{
    // Digests arrive one by one. While the hashing runs, the listing is drawn again at most every
    // tenth of a second for all that came in meanwhile; the end of the run draws it at once.
    if (!m_updateTimer.isActive())
        m_updateTimer.start(m_hashingTask->isRunning() ? 100 : 0);
}

bool BlockedModsDialog::listingNeedsMarkup() const
{
    for (const char* text : {kEntryText, kFoundText, kByNameText, kNotFoundText}) {
        // A translation may order the parts differently or use other markup, which the direct
        // drawing cannot follow; then the HTML way is taken.
        if (tr(text) != QLatin1String(text))
            return true;
    }
    return std::any_of(m_mods.cbegin(), m_mods.cend(), [](const BlockedMod& mod) {
        // The path counts only for a matched record, as it is not shown otherwise.
        return startsBlock(mod.name) || startsBlock(mod.hash) || (mod.matched && startsBlock(mod.localPath));
    });
}

QString BlockedModsDialog::listingMarkup() const
{
    QString listing;
    for (const BlockedMod& mod : std::as_const(m_mods)) {
        QString status;
        if (mod.matched) {
            // The colours are adapted before the path is put in, so only the text's own markup is
            // touched, never the path.
            status = StatusColors::themed(tr(kFoundText), m_modsListing->palette()).arg(mod.localPath.toHtmlEscaped());
            if (mod.hash.isEmpty())
                status += tr(kByNameText);
        } else {
            status = StatusColors::themed(tr(kNotFoundText), m_modsListing->palette());
        }
        const QString link = encodedLink(mod.websiteUrl).toHtmlEscaped();
        // All four values go in with one arg() call. In a chain of calls, an encoded slash "%2F"
        // in the link would look like the place "%2" to the next call and be overwritten.
        listing += tr(kEntryText).arg(mod.name.toHtmlEscaped(), link, mod.hash.toHtmlEscaped(), status);
    }
    return listing;
}

void BlockedModsDialog::updateListing()
{
    if (listingNeedsMarkup()) {
        // Forgets the direct drawing, so that a later switch back to it draws the whole listing
        // anew.
        m_listingDrawn = false;
        m_shownEntries.clear();
        // Parsing the listing is most of a rebuild: an unchanged one is not set again.
        const QString listing = listingMarkup();
        if (listing != m_shownListing) {
            m_modsListing->setHtml(listing);
            m_shownListing = listing;
        }
        return;
    }
    // The reverse case: the document is about to hold drawn text, so the remembered markup no
    // longer describes it.
    m_shownListing.clear();

    // The flag is needed besides the comparison: with no records, 0 entries equal 0 entries even
    // if the document still holds old markup. The sizes are compared first because std::equal
    // reads as many shown entries as there are records.
    const bool sameRecords =
        m_listingDrawn && m_shownEntries.size() == m_mods.size() &&
        std::equal(m_mods.cbegin(), m_mods.cend(), m_shownEntries.cbegin(), [](const BlockedMod& mod, const ShownEntry& shown) {
            return mod.name == shown.name && mod.websiteUrl == shown.websiteUrl && mod.hash == shown.hash;
        });
    if (!sameRecords) {
        drawListing();
        return;
    }
    QList<qsizetype> changed;
    for (qsizetype i = 0; i < m_mods.size(); ++i) {
        const BlockedMod& mod = m_mods.at(i);
        const ShownEntry& shown = m_shownEntries.at(i);
        // Only the mark and the path of a found file can differ here, and both stand in the hash
        // line, so the name line is never redrawn.
        if (mod.matched != shown.matched || (mod.matched && mod.localPath != shown.localPath))
            changed.append(i);
    }
    if (changed.isEmpty())
        return;
    // One change of the document for all entries redrawn, so that the view lays them out once.
    QTextDocument* document = m_modsListing->document();
    const bool undo = document->isUndoRedoEnabled();
    // The redraw should leave no undo history; the former setting is put back at the end.
    document->setUndoRedoEnabled(false);
    QTextCursor change(document);
    change.beginEditBlock();
    for (const qsizetype i : std::as_const(changed))
        redrawHashLine(i);
    change.endEditBlock();
    document->setUndoRedoEnabled(undo);
}

void BlockedModsDialog::drawListing()
{
    // Each entry is two blocks: the name with its link, then the digest with the mark.
    QTextDocument* document = m_modsListing->document();
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    // Leaves one empty block, which takes the first entry's name line.
    document->clear();
    const ListingFormats formats(m_modsListing->palette());
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    {
        ListingWriter writer(cursor);
        m_shownEntries.clear();
        m_shownEntries.reserve(m_mods.size());
        for (const BlockedMod& mod : std::as_const(m_mods)) {
            const QString link = encodedLink(mod.websiteUrl);
            const QTextCharFormat linkChars = linkFormat(link);
            writer.text(mod.name, formats.plain);
            writer.text(u": ", formats.plain);
            writer.text(link, linkChars);
            writer.text(u" ", formats.plain);
            writer.block(formats.hashLine);
            writeHashLine(writer, mod, formats);
            // Opens the block of the next entry, which begins with the line break. For two records
            // the blocks are name 0, hash 1, name 2, hash 3 and a last one, 4, with only the
            // break; redrawHashLine counts on this.
            writer.block(formats.nextEntry);
            writer.lineBreak(formats.plain);
            // Remembers what was drawn, so that updateListing can tell which lines have changed
            // since.
            m_shownEntries.append({mod.name, mod.websiteUrl, mod.hash, mod.matched, mod.localPath});
        }
    }
    cursor.endEditBlock();
    document->setUndoRedoEnabled(undo);
    m_listingDrawn = true;
}

void BlockedModsDialog::redrawHashLine(qsizetype index)
{
    // The hash line of entry i is block 2i + 1: entry 0 has block 1, entry 3 has block 7.
    QTextCursor cursor(m_modsListing->document()->findBlockByNumber(int(2 * index + 1)));
    // The selection stops before the end of the block, so the block itself stays, with its
    // margins, and the numbers of the later blocks do not shift.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    {
        // The scope ends the writer, which puts its last text into the document before the entry
        // is noted as shown.
        const ListingFormats formats(m_modsListing->palette());
        ListingWriter writer(cursor);
        writeHashLine(writer, m_mods.at(index), formats);
    }
    ShownEntry& shown = m_shownEntries[index];
    shown.matched = m_mods.at(index).matched;
    shown.localPath = m_mods.at(index).localPath;
}

// Brings the listing, the watched folders and the bottom row in line with the records. It hides
// the update() of QWidget, so a plain call in this class refreshes the content and is not a
// repaint request.
void BlockedModsDialog::update()
{
    updateListing();

    QString watched;
    for (const QString& folder : m_watcher.directories())
        watched += QStringLiteral("<a href=\"%1\">%2</a><br/>")
                       .arg(QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded).toHtmlEscaped(), folder.toHtmlEscaped());
    // An unchanged list is not set again, which would parse it anew.
    if (watched != m_shownWatched) {
        m_watchedListing->setText(watched);
        m_shownWatched = watched;
    }

    // An empty list of records counts as all found.
    const bool allFound = std::all_of(m_mods.cbegin(), m_mods.cend(), [](const BlockedMod& mod) { return mod.matched; });
    if (allFound) {
        StatusColors::setText(m_labelModsFound, QStringLiteral("<span style=\"color:green\">✔</span>") + tr("All mods found"));
        m_openMissingButton->setDisabled(true);
        m_buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    } else {
        m_labelModsFound->setText(tr("Please download the missing mods."));
        m_openMissingButton->setDisabled(false);
        // The button stays enabled and still accepts the dialog; only its caption tells that
        // records are left without a file.
        m_buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Skip"));
    }
}
