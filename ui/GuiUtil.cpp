/*
 * Uploads a log to the configured paste service, and runs an open-file dialog that starts in the
 * folder last used for the same context. An upload goes through the settings check, the user's
 * consent, an optional cut of the middle and a NetJob under a progress dialog, in that order; each
 * of these can end it with an empty result. The remembered folders are the one thing kept between
 * calls, and they last only as long as the process.
 */
#include "GuiUtil.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QStandardPaths>
#include <QUrl>

#include "AnonymizeLog.h"
#include "ApplicationServices.h"
#include "NetJob.h"
#include "NetUtils.h"
#include "PasteUpload.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/ProgressDialog.h"
#include "settings/SettingsObject.h"

namespace {

// Together 24900 lines, which leaves 100 of the 25000 in MaxLogLines for the banner. The
// truncation question quotes both numbers to the user.
constexpr int KeptHead = 10000;
constexpr int KeptTailLines = 14900;

QString truncationBanner()
{
    const QString rule(60, QLatin1Char('-'));
    QString note = QStringLiteral("----- ") + QCoreApplication::translate("GuiUtil", "Middle portion omitted to fit Kessly's limits") +
                   QLatin1Char(' ');
    // The translated note varies in length, so it is padded here and cut to 60 below to match the
    // rules. The English text comes to 6 + 45 + 1 = 52 characters and gets 8 dashes.
    if (note.size() < 60)
        note += QString(60 - note.size(), QLatin1Char('-'));
    // The first of the 10 leading newlines ends the last kept head line, which has none after
    // join(). The banner adds 25 newlines in all.
    return QString(10, QLatin1Char('\n')) + rule + QLatin1Char('\n') +
           QStringLiteral("----------------------- Log truncated ----------------------") + QLatin1Char('\n') + rule + QLatin1Char('\n') +
           note.left(60) + QLatin1Char('\n') + rule + QString(11, QLatin1Char('\n'));
}

// The reasons come from the paste service and the network: shown as the plain text they are.
void showNonModal(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon)
{
    QMessageBox* box = CustomMessageBox::selectable(parent, title, text, icon);
    // No pointer to the box is kept after show(), so it has to delete itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

// Without a window to stay open the program may end as soon as the upload returns: the outcome
// then waits for the user instead.
void showOutcome(QWidget* parent, const QString& title, const QString& text, QMessageBox::Icon icon)
{
    if (parent) {
        showNonModal(parent, title, text, icon);
        return;
    }
    QMessageBox* box = CustomMessageBox::selectable(nullptr, title, text, icon);
    DialogRunner::exec(box);
    delete box;
}

QHash<QString, QString>& savedPaths()
{
    static QHash<QString, QString> paths;
    return paths;
}

}  // namespace

// Meant for a text of more than MaxLogLines newlines, where head and tail cannot overlap: 25001
// newlines give 25002 pieces, of which 10000 + 14901 are kept and 101 dropped. The result has 9999
// + 25 + 14900 = 24924 newlines, so it stays within the limit.
QString GuiUtil::truncateLog(const QString& text)
{
    const QStringList pieces = text.split(QLatin1Char('\n'));
    // The one extra tail piece allows for a log ending in a newline: split() then yields an empty
    // last piece, and 14900 real lines remain before it.
    return pieces.mid(0, KeptHead).join(QLatin1Char('\n')) + truncationBanner() +
           pieces.mid(pieces.size() - (KeptTailLines + 1)).join(QLatin1Char('\n'));
}

std::optional<QString> GuiUtil::uploadPaste(const QString& name, const QString& text, QWidget* parentWidget)
{
    ProgressDialog dialog(parentWidget);
    auto settings = Tarvel::services()->settings();
    const int typeSetting = settings->get(QStringLiteral("PastebinType")).toInt();
    // Has to come before the cast and the PasteTypes lookup below, which both rely on a known
    // type. A setting that is not a number reads as 0 and is judged as type 0.
    if (!PasteUpload::isValidType(typeSetting)) {
        showOutcome(parentWidget, QObject::tr("Failed to upload logs!"), QObject::tr("The paste service setting is not valid."),
                    QMessageBox::Critical);
        return {};
    }
    const auto pasteType = PasteUpload::PasteType(typeSetting);
    // An address set by the user takes precedence; an empty one means the default address of the
    // chosen type.
    QString baseUrl = settings->get(QStringLiteral("PastebinCustomAPIBase")).toString();
    if (baseUrl.isEmpty())
        baseUrl = PasteUpload::PasteTypes.at(size_t(pasteType)).defaultBase;

    // The parsed form serves the address check and the host name shown to the user. The upload
    // itself is given the baseUrl string.
    const QUrl base(baseUrl, QUrl::TolerantMode);
    // Only http(s) services: anything else would hand the log to whatever the address names.
    if (!Net::isWebAddress(base)) {
        showOutcome(parentWidget, QObject::tr("Failed to upload logs!"),
                    QObject::tr("The paste service address \"%1\" is not a web address.").arg(baseUrl), QMessageBox::Critical);
        return {};
    }

    QString log = text;
    // Name and host are escaped because the box shows rich text. They go into one arg() call so
    // that both are filled in a single pass: a name containing "%2" would otherwise have the host
    // put inside it.
    QMessageBox* confirm = CustomMessageBox::selectable(
        parentWidget, QObject::tr("Confirm Upload"),
        QObject::tr(
            "<p>You are about to upload \"%1\" to %2.</p><p>You should double-check for personal information.</p><p>Are you sure?</p>")
            .arg(name.toHtmlEscaped(), base.host(QUrl::FullyDecoded).toHtmlEscaped()),
        QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    confirm->setTextFormat(Qt::RichText);
    const int confirmed = DialogRunner::exec(confirm);
    confirm->deleteLater();
    // Closing the box without choosing counts as a refusal too.
    if (confirmed != QMessageBox::Yes)
        return {};

    // Counts newlines, so a last line without one is not included.
    const qsizetype lines = log.count(QLatin1Char('\n'));
    // The limit belongs to one service and is recognised by its exact default address, whatever
    // type is set. A log of exactly 25000 newlines is still sent without asking.
    if (baseUrl == PasteUpload::PasteTypes.at(PasteUpload::Kessly).defaultBase && lines > MaxLogLines) {
        QMessageBox* truncate = CustomMessageBox::selectable(
            parentWidget, QObject::tr("Confirm Truncation"),
            QObject::tr("The log has %1 lines, exceeding Kessly's limit of %2.\n"
                        "The launcher can keep the first %3 and last %4 lines, trimming the middle.\n\n"
                        "If you choose 'No', Kessly will only keep the first %2 lines, cutting off potentially useful info like crashes at "
                        "the end.\n\nProceed with truncation?")
                .arg(lines)
                .arg(MaxLogLines)
                .arg(KeptHead)
                .arg(KeptTailLines),
            QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
        const int answer = DialogRunner::exec(truncate);
        truncate->deleteLater();
        // Cancel gives up the upload, as does Escape, which Qt maps to the Cancel button. No
        // continues with the whole log.
        if (answer == QMessageBox::Cancel)
            return {};
        if (answer == QMessageBox::Yes)
            log = truncateLog(log);
    }

    NetJob::Ptr job(new NetJob(QStringLiteral("Log Upload"), Tarvel::services()->network()));
    auto upload = makeShared<PasteUpload>(log, baseUrl, pasteType);
    job->addNetAction(upload);
    // Noted while the job runs and shown once it is over: the dialog lives as long as the job.
    struct Outcome {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };
    // Stays empty unless the job reports failure or abort. The handlers write to it by reference,
    // so it must outlive the run of the dialog below.
    std::optional<Outcome> failure;
    QObject::connect(job.get(), &Task::failed, &dialog, [&failure](QString reason) {
        failure = Outcome{QObject::tr("Failed to upload logs!"), reason, QMessageBox::Critical};
    });
    QObject::connect(job.get(), &Task::aborted, &dialog, [&failure] {
        failure =
            Outcome{QObject::tr("Logs upload aborted"), QObject::tr("The task has been aborted by the user."), QMessageBox::Information};
    });
    // Any result but 1 ends the upload. If neither signal left an outcome, nothing is shown and
    // the caller just gets the empty result.
    if (dialog.execWithTask(job.get()) != 1) {
        if (failure)
            showOutcome(parentWidget, failure->title, failure->text, failure->icon);
        return {};
    }

    const QString link = upload->pasteLink();
    // A job can succeed without yielding a link, and that is treated as a failure so that the
    // clipboard keeps its contents.
    if (link.isEmpty()) {
        showOutcome(parentWidget, QObject::tr("Failed to upload logs!"), QStringLiteral("The upload link is empty"), QMessageBox::Critical);
        return {};
    }
    QString copied = link;
    anonymizeLog(copied);
    QApplication::clipboard()->setText(copied, QClipboard::Clipboard);
    // The service chose the link: show it as a link only when it is a web address.
    const QString shown = Net::isWebAddress(QUrl(link))
                              ? QObject::tr("The <a href=\"%1\">link to the uploaded log</a> has been placed in your clipboard.")
                                    .arg(QUrl(link).toString(QUrl::FullyEncoded).toHtmlEscaped())
                              : QObject::tr("The link to the uploaded log has been placed in your clipboard.");
    QMessageBox* finished = CustomMessageBox::selectable(parentWidget, QObject::tr("Upload finished"), shown, QMessageBox::Information);
    // Needed for the link markup to be shown as a link; its address was escaped above for that
    // reason.
    finished->setTextFormat(Qt::RichText);
    DialogRunner::exec(finished);
    finished->deleteLater();
    return link;
}

QStringList GuiUtil::BrowseForFiles(const QString& context,
                                    const QString& caption,
                                    const QString& filter,
                                    const QString& defaultPath,
                                    QWidget* parentWidget)
{
    return BrowseForFileInternal(context, caption, filter, defaultPath, parentWidget, false);
}

// With single set the dialog accepts one existing file, otherwise several. The result is a list of
// absolute paths either way, empty when cancelled.
QStringList GuiUtil::BrowseForFileInternal(const QString& context,
                                           const QString& caption,
                                           const QString& filter,
                                           const QString& defaultPath,
                                           QWidget* parentWidget,
                                           bool single)
{
    QFileDialog dialog(parentWidget, caption);
    QList<QUrl> places;
    QStringList seen;
    for (auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation, QStandardPaths::DownloadLocation,
                          QStandardPaths::HomeLocation}) {
        const QString path = QStandardPaths::writableLocation(location);
        // Two locations can name the same folder, for instance when the desktop location falls
        // back to the home folder. It is then listed once, at its first position.
        if (path.isEmpty() || !QDir(path).exists() || seen.contains(path))
            continue;
        seen.append(path);
        places.append(QUrl::fromLocalFile(path));
    }
    places.append(QUrl::fromLocalFile(defaultPath));
    dialog.setSidebarUrls(places);
    dialog.setFileMode(single ? QFileDialog::ExistingFile : QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilter(filter);

    // The folder remembered for this context wins over defaultPath, which counts only until the
    // first dialog for that context has closed. A start that is no longer a folder, such as one
    // deleted since, is skipped and the dialog picks its own.
    const QString start = savedPaths().value(context, defaultPath);
    if (!start.isEmpty() && QFileInfo(start).isDir())
        dialog.setDirectory(QFileInfo(start).absoluteFilePath());

    const int result = DialogRunner::exec(&dialog);
    // Stored before the result is looked at, so a user who browses to a folder and cancels starts
    // there next time.
    savedPaths().insert(context, dialog.directory().absolutePath());
    if (result != QDialog::Accepted)
        return {};
    QStringList files;
    for (const QString& file : dialog.selectedFiles())
        files.append(QFileInfo(file).absoluteFilePath());
    return files;
}
