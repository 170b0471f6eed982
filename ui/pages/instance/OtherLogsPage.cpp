/*
 * Lists log files, shows the chosen one line by line with its message levels, and copies, uploads
 * or deletes logs. It works in two modes: with an instance it reads that instance's files, and
 * without one it shows the launcher's logs, where an empty m_currentFile stands for the live log.
 * A directory watcher or a choice in the box leads to on_selectLogBox_currentIndexChanged, which
 * sets m_currentFile and calls reload. Lines travel from the file through handleChunk and
 * handleLine into m_model, and through m_proxy to the view. m_model points either at m_ownModel or
 * at the launcher's shared model.
 */
#include "OtherLogsPage.h"
#include "ui_OtherLogsPage.h"

#include <zlib.h>
#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QShortcut>

#include "AnonymizeLog.h"
#include "ApplicationServices.h"
#include "ConsoleLimits.h"
#include "FileSystem.h"
#include "LogFormatProxyModel.h"
#include "LogParser.h"
#include "ShellServices.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "pages/BasePageContainer.h"
#include "pages/instance/LogUpload.h"
#include "settings/SettingsObject.h"

// Inflates a gzip file block by block and passes each piece on, so the whole text is not held in
// memory here. Returns Z_OK at the end of the stream and also when handleChunk returns false; the
// caller has to remember why it stopped. Other values are zlib error codes.
int inf(QFile* source, std::function<bool(const QByteArray&)> handleChunk)
{
    constexpr int Chunk = 16384;
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer: 16 + 15 = 31. A
    // plain zlib stream is rejected with this setting.
    int status = inflateInit2(&stream, 16 + MAX_WBITS);
    if (status != Z_OK)
        return status;
    // Released on every way out.
    struct Release {
        z_stream* stream;
        ~Release() { inflateEnd(stream); }
    } release{&stream};

    char in[Chunk];
    char out[Chunk];
    do {
        const qint64 read = source->read(in, Chunk);
        if (read < 0)
            return Z_ERRNO;
        // The file ended before the stream did, as with an empty or truncated archive.
        if (read == 0)
            return Z_DATA_ERROR;
        stream.avail_in = uInt(read);
        stream.next_in = reinterpret_cast<Bytef*>(in);
        // One input block may inflate to far more than one output buffer. A completely filled
        // buffer means more may be waiting, so inflate runs again before new input is read.
        do {
            stream.avail_out = Chunk;
            stream.next_out = reinterpret_cast<Bytef*>(out);
            status = inflate(&stream, Z_NO_FLUSH);
            switch (status) {
                case Z_NEED_DICT:
                    return Z_DATA_ERROR;
                case Z_DATA_ERROR:
                case Z_MEM_ERROR:
                case Z_STREAM_ERROR:
                    return status;
                // Z_OK and Z_STREAM_END arrive here, and so does Z_BUF_ERROR, which just says that
                // no progress was possible. That happens when the last output filled the buffer
                // exactly; the next piece is then empty.
                default:
                    break;
            }
            // avail_out is the space left over: with 384 bytes free, 16384 - 384 = 16000 bytes
            // were produced.
            const int produced = Chunk - int(stream.avail_out);
            if (!handleChunk(QByteArray(out, produced)))
                return Z_OK;
        } while (stream.avail_out == 0 && status != Z_STREAM_END);
    } while (status != Z_STREAM_END);
    return Z_OK;
}

// Chooses base folder, search paths and model by whether there is an instance, then passes the
// console settings to the model before the view is used.
OtherLogsPage::OtherLogsPage(QString id, QString displayName, QString helpPage, BaseInstance* instance, QWidget* parent)
    : QWidget(parent),
      m_id(std::move(id)),
      m_displayName(std::move(displayName)),
      m_helpPage(std::move(helpPage)),
      ui(new Ui::OtherLogsPage),
      m_instance(instance)
{
    if (m_instance) {
        m_basePath = m_instance->gameRoot();
        m_searchPaths = m_instance->getLogFileSearchPaths();
    } else {
        m_basePath = QDir::currentPath();
        m_searchPaths = {QStringLiteral("logs")};
    }
    // Also links the on_..._clicked and on_..._currentIndexChanged handlers to their widgets by
    // name, so renaming a handler or widget breaks that link without a compile error.
    ui->setupUi(this);
    m_proxy = new LogFormatProxyModel(this);

    auto* shell = Tarvel::shellServices();
    if (m_instance) {
        m_ownModel = std::make_unique<LogModel>();
        m_model = m_ownModel.get();
        ui->trackLogCheckbox->hide();
    } else {
        // The launcher's model is borrowed and must not be freed here. If there is none, an own
        // model takes its place, so m_model is not null in either mode.
        m_model = shell ? shell->launcherLogModel() : nullptr;
        if (!m_model) {
            m_ownModel = std::make_unique<LogModel>();
            m_model = m_ownModel.get();
        }
    }

    QString family;
    int size = 11;
    if (auto* services = Tarvel::services(); services && services->settings()) {
        family = services->settings()->get(QStringLiteral("ConsoleFont")).toString();
        bool ok = false;
        const int stored = services->settings()->get(QStringLiteral("ConsoleFontSize")).toInt(&ok);
        // A stored size that is not a number leaves the default of 11 points.
        if (ok)
            size = stored;
    }
    QFont font(family);
    font.setPointSize(size);
    m_proxy->setFont(font);
    ui->text->setModel(m_proxy);

    if (m_instance) {
        const SettingsObject& settings = *m_instance->settings();
        // The limit is set first, because the overflow message below puts the model's own limit
        // into its text.
        m_model->setMaxLines(getConsoleMaxLines(settings));
        m_model->setStopOnOverflow(shouldStopOnConsoleOverflow(settings));
        m_model->setOverflowMessage(tr("Cannot display this log since the log length surpassed %1 lines.").arg(m_model->getMaxLines()));
    } else {
        // The launcher's model outlives the page and keeps the switches, so the checkboxes and the
        // view take their state from it.
        ui->wrapCheckbox->setChecked(m_model->wrapLines());
        ui->text->setWordWrap(m_model->wrapLines());
        ui->colorCheckbox->setChecked(m_model->colorLines());
        ui->text->setColorLines(m_model->colorLines());
        ui->trackLogCheckbox->setChecked(!m_model->suspended());
    }
    m_proxy->setSourceModel(m_model);
    ui->text->document()->setMaximumBlockCount(m_model->getMaxLines() + 1);

    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &OtherLogsPage::populateSelectLogBox);

    auto* findShortcut = new QShortcut(QKeySequence(QKeySequence::Find), this);
    connect(findShortcut, &QShortcut::activated, this, &OtherLogsPage::findActivated);
    auto* findNextShortcut = new QShortcut(QKeySequence(QKeySequence::FindNext), this);
    connect(findNextShortcut, &QShortcut::activated, this, &OtherLogsPage::findNextActivated);
    auto* findPreviousShortcut = new QShortcut(QKeySequence(QKeySequence::FindPrevious), this);
    connect(findPreviousShortcut, &QShortcut::activated, this, &OtherLogsPage::findPreviousActivated);
    connect(ui->searchBar, &QLineEdit::returnPressed, this, &OtherLogsPage::on_findButton_clicked);
}

OtherLogsPage::~OtherLogsPage()
{
    // The view and the proxy let go of the model first. m_ownModel is freed as a member after this
    // body, while the proxy, a child object, is destroyed later still by the base class.
    ui->text->setModel(nullptr);
    m_proxy->setSourceModel(nullptr);
    delete ui;
}

QIcon OtherLogsPage::icon() const
{
    return QIcon::fromTheme(QStringLiteral("log"));
}

void OtherLogsPage::retranslate()
{
    ui->retranslateUi(this);
}

void OtherLogsPage::openedImpl()
{
    for (const QString& path : std::as_const(m_searchPaths)) {
        if (m_watcher.addPath(path))
            qDebug() << "Started watching" << path;
        else
            qDebug() << "Failed to start watching" << path;
    }
    // Filled after watching has begun, so a log created in between still leads to a refresh.
    populateSelectLogBox();
}

void OtherLogsPage::closedImpl()
{
    for (const QString& path : std::as_const(m_searchPaths)) {
        if (m_watcher.removePath(path))
            qDebug() << "Stopped watching" << path;
        else
            qDebug() << "Failed to stop watching" << path;
    }
}

// Gives the log files relative to m_basePath, folder by folder in search order and newest first
// within a folder. The same strings serve as labels in the box and, joined to m_basePath again, as
// paths.
QStringList OtherLogsPage::getPaths() const
{
    QStringList result;
    const QDir base(m_basePath);
    for (const QString& searchPath : m_searchPaths) {
        QStringList patterns{QStringLiteral("*.log"), QStringLiteral("*.log.gz")};
        // Text files count as logs in the search folders but not directly in the base folder,
        // where a .txt file may be something else. Both paths are cleaned first, so "logs/.." is
        // recognised as the base.
        if (QDir::cleanPath(base.absoluteFilePath(searchPath)) != QDir::cleanPath(base.absolutePath()))
            patterns << QStringLiteral("*.txt");
        const QDir folder(searchPath);
        const QFileInfoList entries = folder.entryInfoList(patterns, QDir::Files | QDir::Readable, QDir::Time);
        for (const QFileInfo& entry : entries) {
            if (QDir::isRelativePath(searchPath))
                result.append(FS::PathCombine(searchPath, entry.fileName()));
            else
                result.append(base.relativeFilePath(entry.absoluteFilePath()));
        }
    }
    return result;
}

// Rebuilds the list when the page opens or a watched folder changes, keeping the current file
// selected if it still exists.
void OtherLogsPage::populateSelectLogBox()
{
    const QString previous = m_currentFile;
    {
        // Clearing and refilling would otherwise call the selection handler and load files in
        // passing. The scope ends the blocking once the list is complete.
        const QSignalBlocker blocker(ui->selectLogBox);
        ui->selectLogBox->clear();
        if (launcherMode())
            ui->selectLogBox->addItem(tr("Current logs"));
        ui->selectLogBox->addItems(getPaths());
    }
    if (!previous.isEmpty()) {
        const int found = ui->selectLogBox->findText(previous, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // The file is still listed: it is selected silently and not read again, so a folder change
        // does not disturb the text being viewed.
        if (found >= 0) {
            const QSignalBlocker blocker(ui->selectLogBox);
            ui->selectLogBox->setCurrentIndex(found);
            setControlsEnabled(true);
            return;
        }
        setControlsEnabled(false);
    } else if (launcherMode()) {
        const QSignalBlocker blocker(ui->selectLogBox);
        ui->selectLogBox->setCurrentIndex(0);
        setControlsEnabled(true);
    }
    // Called by hand because the signals were blocked. It loads whatever row is current now, or
    // clears the page if the list is empty.
    on_selectLogBox_currentIndexChanged(ui->selectLogBox->currentIndex());
}

// Forgets the file as well as the text, so later actions do not work on a log that is no longer
// shown.
void OtherLogsPage::clearSelection()
{
    m_currentFile.clear();
    ui->text->clear();
    setControlsEnabled(false);
}

void OtherLogsPage::on_selectLogBox_currentIndexChanged(int index)
{
    if (index < 0) {
        clearSelection();
        return;
    }
    // Row 0 is "Current logs" in launcher mode. Clearing the file name is what tells reload to
    // show the live log.
    if (launcherMode() && index == 0) {
        m_currentFile.clear();
        reload();
        setControlsEnabled(true);
        return;
    }
    const QString file = ui->selectLogBox->itemText(index);
    // The list may be older than the folder, so the file is looked up again before it is loaded.
    if (file.isEmpty() || !QFileInfo::exists(FS::PathCombine(m_basePath, file))) {
        clearSelection();
        return;
    }
    m_currentFile = file;
    reload();
    setControlsEnabled(true);
}

// Sets the buttons for three cases: an instance's log, a launcher log file and the live launcher
// log. In the last one the reload button turns into "Clear", deleting is off, and tracking can be
// switched.
void OtherLogsPage::setControlsEnabled(bool enabled)
{
    if (!launcherMode()) {
        ui->btnDelete->setEnabled(enabled);
        ui->btnClean->setEnabled(enabled);
    } else if (!m_currentFile.isEmpty()) {
        ui->btnReload->setText(tr("&Reload"));
        ui->btnReload->setToolTip(tr("Reload the contents of the log from the disk"));
        ui->btnDelete->setEnabled(enabled);
        ui->btnClean->setEnabled(enabled);
        // A file on disk does not grow in the view, so there is nothing to track.
        ui->trackLogCheckbox->setEnabled(false);
    } else {
        ui->btnReload->setText(tr("Clear"));
        ui->btnReload->setToolTip(tr("Clear the log"));
        ui->btnDelete->setEnabled(false);
        ui->btnClean->setEnabled(false);
        ui->trackLogCheckbox->setEnabled(enabled);
    }
    ui->btnReload->setEnabled(enabled);
    ui->btnCopy->setEnabled(enabled);
    ui->btnPaste->setEnabled(enabled);
    ui->text->setEnabled(enabled);
}

// Copies the checkboxes into the model after it has been exchanged, since a new model does not
// know them. The track box is the opposite of suspend, hence the negation.
void OtherLogsPage::storeSwitchesInModel()
{
    m_model->setLineWrap(ui->wrapCheckbox->isChecked());
    m_model->setColorLines(ui->colorCheckbox->isChecked());
    m_model->suspend(!ui->trackLogCheckbox->isChecked());
}

// Writes straight into the view's document, past the model, and so has to set the proxy's font
// itself.
void OtherLogsPage::showMessage(const QString& text)
{
    ui->text->document()->setDefaultFont(m_proxy->font());
    ui->text->setPlainText(text);
}

// Loads m_currentFile into the model, or returns to the live log if the name is empty in launcher
// mode. Limits apply to the file's size, to the inflated size and to a single unfinished line.
void OtherLogsPage::reload()
{
    if (m_currentFile.isEmpty()) {
        if (!launcherMode()) {
            setControlsEnabled(false);
            return;
        }
        auto* shell = Tarvel::shellServices();
        // Goes back from a private file model to the shared one. m_model is pointed at the live
        // model before the private one is freed; without a live model the present one stays.
        if (LogModel* live = shell ? shell->launcherLogModel() : nullptr) {
            m_model = live;
            m_ownModel.reset();
        }
        m_proxy->setSourceModel(m_model);
        ui->text->setModel(m_proxy);
        ui->text->scrollToBottom();
        storeSwitchesInModel();
        setControlsEnabled(true);
        return;
    }

    const QString fullPath = FS::PathCombine(m_basePath, m_currentFile);
    QFile file(fullPath);
    if (!file.open(QIODevice::ReadOnly)) {
        setControlsEnabled(false);
        ui->btnReload->setEnabled(true);
        // Copied because the error text needs the name after m_currentFile has been cleared.
        const QString shown = m_currentFile;
        m_currentFile.clear();
        auto* box = CustomMessageBox::selectable(this, tr("Error"), tr("Unable to open %1 for reading: %2").arg(shown, file.errorString()),
                                                 QMessageBox::Critical);
        box->setAttribute(Qt::WA_DeleteOnClose);
        DialogRunner::open(box);
        return;
    }
    const QString tooBigMessage =
        tr("The file (%1) is too big. You may want to open it in a viewer optimized for large files.").arg(fullPath);
    // This is the size on disk. A small .gz can pass and still grow far beyond it, which
    // handleChunk checks against MaxInflatedSize.
    if (file.size() > MaxFileSize) {
        showMessage(tooBigMessage);
        return;
    }

    MessageLevel last = MessageLevel::Unknown;
    ui->text->clear();
    // Detached while loading, so the view does not follow each appended line; it is attached again
    // when the model is complete.
    ui->text->setModel(nullptr);
    if (launcherMode()) {
        // A log file gets a model of its own in launcher mode. Without this, the clear below would
        // wipe the live log in the shared model and mix old lines into it.
        m_ownModel = std::make_unique<LogModel>();
        m_model = m_ownModel.get();
        if (auto* services = Tarvel::services(); services && services->settings()) {
            m_model->setMaxLines(getConsoleMaxLines(*services->settings()));
            m_model->setStopOnOverflow(shouldStopOnConsoleOverflow(*services->settings()));
        }
        m_model->setOverflowMessage(tr("Cannot display this log since the log length surpassed %1 lines.").arg(m_model->getMaxLines()));
        m_proxy->setSourceModel(m_model);
    }
    m_model->clear();

    // Returns true to stop reading.
    const auto handleLine = [this, &last](QString line) {
        if (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        // Files with Windows line ends still carry the '\r' after the split at '\n': "text\r"
        // becomes "text". A line that is empty afterwards is dropped.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            return false;
        MessageLevel level;
        if (launcherMode()) {
            // takeFromLauncherLine gets a copy it may change, so the line is shown with its full
            // text.
            QString copy = line;
            level = MessageLevel::takeFromLauncherLine(copy);
        } else {
            // The previous line's level goes in as well, which lets a line without a level of its
            // own follow the one before it.
            level = LogParser::guessLevel(line, last);
        }
        last = level;
        m_model->append(level, line);
        // Being full ends the reading only if the settings ask to stop on overflow; otherwise the
        // model goes on accepting lines.
        return m_model->isFull() && m_model->stopOnOverflow();
    };

    // The partial line stays bytes until its newline comes, so a character split between two
    // chunks is decoded whole.
    QByteArray pending;
    qint64 readBytes = 0;
    bool tooBig = false;
    const auto handleChunk = [&pending, &handleLine, &readBytes, &tooBig](const QByteArray& chunk) {
        readBytes += chunk.size();
        // Counts the bytes delivered so far, and checks before the chunk is parsed.
        if (readBytes > MaxInflatedSize) {
            tooBig = true;
            return false;
        }
        qsizetype start = 0;
        qsizetype newline;
        // With chunks "ab\ncd" and "e\n", the first yields the line "ab" and leaves "cd" pending;
        // the second completes it to "cde".
        while ((newline = chunk.indexOf('\n', start)) >= 0) {
            pending.append(chunk.constData() + start, newline - start);
            start = newline + 1;
            const QString line = QString::fromUtf8(pending);
            // Emptied before the line is handled, so after a stop on overflow nothing is left for
            // the last-line step at the end.
            pending.clear();
            if (handleLine(line))
                return false;
        }
        pending.append(chunk.constData() + start, chunk.size() - start);
        // Bounds a single line that does not end, since pending would otherwise grow with each
        // chunk.
        if (pending.size() > MaxFileSize) {
            tooBig = true;
            return false;
        }
        return true;
    };

    if (fullPath.endsWith(QLatin1String(".gz"))) {
        // Z_OK may also mean that handleChunk stopped early; tooBig tells the size limit apart
        // from a full model.
        const int status = inf(&file, handleChunk);
        QString reason;
        switch (status) {
            case Z_VERSION_ERROR:
                reason = tr("zlib version mismatch!");
                break;
            case Z_MEM_ERROR:
                reason = tr("out of memory");
                break;
            case Z_DATA_ERROR:
                reason = tr("invalid or incomplete deflate data");
                break;
            case Z_STREAM_ERROR:
                reason = tr("invalid compression level");
                break;
            case Z_ERRNO:
                reason = tr("error handling file");
                break;
            default:
                break;
        }
        if (!reason.isEmpty() || tooBig) {
            // Drops the lines read before the error and attaches the empty model first, so that
            // the message written last stays visible.
            m_model->clear();
            ui->text->setModel(m_proxy);
            showMessage(tooBig ? tooBigMessage : tr("The file (%1) encountered an error when reading: %2.").arg(fullPath, reason));
            return;
        }
    } else {
        // Read in blocks and split here: a read per line costs more than the lines' parsing.
        QByteArray block(16384, Qt::Uninitialized);
        qint64 read;
        while ((read = file.read(block.data(), block.size())) > 0) {
            // The array borrows the block without copying it. That works because handleChunk
            // copies what it keeps into pending before the next read overwrites the block.
            if (!handleChunk(QByteArray::fromRawData(block.constData(), read)))
                break;
        }
    }
    // The last line of a file often has no newline and is still waiting here.
    if (!pending.isEmpty())
        handleLine(QString::fromUtf8(pending));

    m_proxy->setSourceModel(m_model);
    ui->text->setModel(m_proxy);
    ui->text->scrollToBottom();
    if (launcherMode()) {
        // The model is new in launcher mode, so it takes over the checkbox state once the lines
        // are in.
        storeSwitchesInModel();
        setControlsEnabled(true);
    }
}

// Reads a file again from disk, but for the live launcher log it empties the model, matching the
// button's "Clear" label.
void OtherLogsPage::on_btnReload_clicked()
{
    if (!launcherMode() || !m_currentFile.isEmpty()) {
        reload();
        return;
    }
    m_model->clear();
    if (container)
        container->refreshContainer();
}

void OtherLogsPage::on_btnPaste_clicked()
{
    LogUpload::upload(m_currentFile.isEmpty() ? displayName() : m_currentFile, ui->text->toPlainText(), this);
}

void OtherLogsPage::on_btnCopy_clicked()
{
    // The text is made anonymous in a local copy; the view keeps the original.
    QString text = ui->text->toPlainText();
    anonymizeLog(text);
    QApplication::clipboard()->setText(text);
}

// Tries the trash first and deletes permanently if that fails; false means that neither worked.
bool OtherLogsPage::removeFile(const QString& path) const
{
    return FS::trash(path) || QFile::remove(path);
}

void OtherLogsPage::on_btnDelete_clicked()
{
    if (m_currentFile.isEmpty()) {
        setControlsEnabled(false);
        return;
    }
    // While the question is open the folder's watcher may pick another current file: the file
    // deleted is the one asked about.
    const QString asked = m_currentFile;
    QMessageBox* box = CustomMessageBox::selectable(
        this, tr("Confirm Deletion"),
        tr("You are about to delete \"%1\".\nThis may be permanent and it will be gone from the logs folder.\n\nAre you sure?").arg(asked),
        QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    const int answer = DialogRunner::exec(box);
    box->deleteLater();
    if (answer != QMessageBox::Yes)
        return;
    const QString path = FS::PathCombine(m_basePath, asked);
    if (FS::trash(path))
        return;
    // Deletes through a QFile object rather than removeFile, because the message below needs its
    // errorString. The list is refreshed by the folder watcher, not here.
    QFile file(path);
    if (!file.remove()) {
        auto* error = CustomMessageBox::selectable(this, tr("Error"), tr("Unable to delete %1: %2").arg(asked, file.errorString()),
                                                   QMessageBox::Critical);
        error->setAttribute(Qt::WA_DeleteOnClose);
        DialogRunner::open(error);
    }
}

// Deletes the listed logs after one question, whichever file is being viewed, and reports the
// failures together at the end.
void OtherLogsPage::on_btnClean_clicked()
{
    QStringList toDelete = getPaths();
    if (launcherMode()) {
        // The log being written now is not the user's to lose.
        auto* shell = Tarvel::shellServices();
        const QString running = shell ? shell->launcherLogFile() : QString();
        if (!running.isEmpty()) {
            const QString runningPath = QFileInfo(running).absoluteFilePath();
            // Entries are relative to the base folder while the running log's path may not be, so
            // both are made absolute before they are compared.
            toDelete.removeIf([this, &runningPath](const QString& path) {
                return QFileInfo(FS::PathCombine(m_basePath, path)).absoluteFilePath() == runningPath;
            });
        }
    }
    if (toDelete.isEmpty())
        return;
    QMessageBox* box = nullptr;
    // Up to five names fit into the question itself; from six on they move to the expandable
    // details. The error message below follows the same rule.
    if (toDelete.size() <= 5) {
        box = CustomMessageBox::selectable(this, tr("Confirm Cleanup"),
                                           tr("Are you sure you want to delete all these files?\n%1").arg(toDelete.join(QLatin1Char('\n'))),
                                           QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    } else {
        box = CustomMessageBox::selectable(this, tr("Confirm Cleanup"), tr("Are you sure you want to delete all log files?"),
                                           QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        box->setDetailedText(toDelete.join(QLatin1Char('\n')));
    }
    const int answer = DialogRunner::exec(box);
    box->deleteLater();
    if (answer != QMessageBox::Yes)
        return;
    QStringList failed;
    for (const QString& item : std::as_const(toDelete)) {
        const QString path = FS::PathCombine(m_basePath, item);
        qDebug() << "Deleting log" << path;
        // A failure is noted and the loop goes on, so one locked file does not keep the others
        // from being deleted.
        if (!removeFile(path))
            failed.append(path);
    }
    if (failed.isEmpty())
        return;
    QMessageBox* error = nullptr;
    if (failed.size() <= 5) {
        error = CustomMessageBox::selectable(this, tr("Error"), tr("Couldn't delete some files:\n%1").arg(failed.join(QLatin1Char('\n'))),
                                             QMessageBox::Critical);
    } else {
        error = CustomMessageBox::selectable(this, tr("Error"), tr("Couldn't delete some files!"), QMessageBox::Critical);
        error->setDetailedText(failed.join(QLatin1Char('\n')));
    }
    error->setAttribute(Qt::WA_DeleteOnClose);
    DialogRunner::open(error);
}

void OtherLogsPage::on_btnBottom_clicked()
{
    ui->text->scrollToBottom();
}

void OtherLogsPage::on_trackLogCheckbox_clicked(bool checked)
{
    m_model->suspend(!checked);
}

void OtherLogsPage::on_wrapCheckbox_clicked(bool checked)
{
    // Set in the view for now and in the model for later, as the constructor reads the launcher
    // model's value when a page is created again.
    ui->text->setWordWrap(checked);
    m_model->setLineWrap(checked);
    ui->text->scrollToBottom();
}

void OtherLogsPage::on_colorCheckbox_clicked(bool checked)
{
    ui->text->setColorLines(checked);
    m_model->setColorLines(checked);
    ui->text->scrollToBottom();
}

// Also runs when Enter is pressed in the search bar. Holding Shift searches backwards, like
// findPreviousActivated, which passes true.
void OtherLogsPage::on_findButton_clicked()
{
    ui->text->findNext(ui->searchBar->text(), QApplication::keyboardModifiers() & Qt::ShiftModifier);
}

void OtherLogsPage::findActivated()
{
    // If the bar already has the focus, the text and cursor are left alone, so a repeated shortcut
    // does not select what is being typed.
    if (!ui->searchBar->hasFocus()) {
        ui->searchBar->setFocus(Qt::ShortcutFocusReason);
        ui->searchBar->selectAll();
    }
}

void OtherLogsPage::findNextActivated()
{
    ui->text->findNext(ui->searchBar->text(), false);
}

void OtherLogsPage::findPreviousActivated()
{
    ui->text->findNext(ui->searchBar->text(), true);
}
