// Links and files handed to the launcher from outside: drops, the command line, a second copy
// of the program and the platform's file-open event.

#include "MainWindow.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QUrlQuery>

#include "ApiDownload.h"
#include "BuildConfig.h"
#include "FileSystem.h"
#include "HttpMetaCache.h"
#include "Json.h"
#include "MinecraftInstance.h"
#include "NetJob.h"
#include "WorldList.h"
#include "content/ModFolderModel.h"
#include "content/ResourcePackFolderModel.h"
#include "content/ResourceUtils.h"
#include "content/ShaderPackFolderModel.h"
#include "content/TexturePackFolderModel.h"
#include "dialogs/ImportResourceDialog.h"
#include "dialogs/ProgressDialog.h"
#include "flame/FlameAPI.h"
#include "flame/FlameModIndex.h"
#include "mainwindow/MainWindowSupport.h"
#include "modplatform/ModIndex.h"

using namespace MainWindowSupport;

namespace {

// Turns links and files from outside into something installed. processURL brings each kind of link
// down to a local file: a local path is used directly, a CurseForge link is first resolved through
// its API, an import link needs the user's consent, and a sign-in reply is passed on and ends
// there. Downloads go through the cache folder, and installLocalFile then makes a new instance or
// adds the file to a chosen one. The progress dialogs wait for their tasks, so the steps run in
// order and local variables can collect the results.
void showError(QWidget* parent, const QString& text, const QString& title = QString())
{
    QMessageBox* box = CustomMessageBox::selectable(parent, title.isEmpty() ? QObject::tr("Error") : title, text, QMessageBox::Critical,
                                                    QMessageBox::Ok, QMessageBox::NoButton);
    box->setAttribute(Qt::WA_DeleteOnClose);
    DialogRunner::open(box);
}

// The cache path of a download: the host, then the path's segments without "." and "..", so
// that a link cannot place its file outside the cache folder.
QString cachePathFor(const QUrl& target)
{
    // Dot segments are dropped, not resolved: host "h" with path "/a/../b//c.zip" gives
    // "h/a/b/c.zip". The path is decoded before it is split, so "%2E%2E" is seen as "..". The
    // query has no part in the name, so links that differ only there share one cache file.
    QStringList segments{target.host()};
    for (const QString& segment : target.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (segment != QLatin1String(".") && segment != QLatin1String(".."))
            segments.append(segment);
    return segments.join(QLatin1Char('/'));
}

// Runs the task under a modal progress dialog with an abort button; true when it succeeded.
bool runWithProgress(QWidget* parent, Task* task)
{
    // The dialog lives on the stack and the call returns once it is closed, which callers rely on
    // when their slots write to local variables by reference. A dialog result of 1 is not enough;
    // the task must report success too.
    ProgressDialog progress(parent);
    progress.setSkipButton(true, QObject::tr("Abort"));
    return progress.execWithTask(task) == 1 && task->wasSuccessful();
}

}  // namespace

void MainWindow::processURLs(const QList<QUrl>& urls)
{
    // Links are taken one after another; one that is refused or fails does not keep the next from
    // being handled.
    for (const QUrl& url : urls)
        processURL(url);
}

void MainWindow::processURL(const QUrl& given)
{
    if (given.isEmpty() || given.toString().trimmed().isEmpty())
        return;
    // The query may carry sign-in codes: only its scheme, host and path are logged.
    qDebug() << "Processing" << given.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    QUrl url = given;
    // A bare path, as from a command line, has no scheme. Without this it would not count as a
    // local file and would be treated as a download.
    if (url.scheme().isEmpty())
        url.setScheme(QStringLiteral("file"));

    QMap<QString, QString> extraInfo;
    // Filled in the CurseForge branch alone. For other sources it reaches the installer in its
    // default state, and extraInfo stays empty.
    ModPlatform::IndexedVersion version;
    QUrl localFile;
    QUrl target;

    if (url.isLocalFile()) {
        localFile = url;
    } else {
        const QString ownScheme = BuildConfig.binaryName;
        const bool importMarker =
            url.host().toLower() == QLatin1String("import") || url.path().startsWith(QLatin1String("/import"), Qt::CaseInsensitive);
        const bool own = url.scheme() == ownScheme;
        // Two spellings are accepted: the curseforge scheme, or our own scheme with the host
        // "install". The second has to be caught here, because without an import marker it would
        // next be taken for a sign-in reply.
        const bool curseforge = url.scheme() == QLatin1String("curseforge") || (own && url.host() == QLatin1String("install"));
        if (curseforge) {
            const QUrlQuery query(url);
            // A link in our own scheme must name its platform; with the curseforge scheme the
            // platform is already given.
            if (own) {
                const QString platform = query.queryItemValue(QStringLiteral("platform"), QUrl::FullyDecoded);
                if (platform.toLower() != QLatin1String("curseforge")) {
                    qDebug() << "Invalid mod distribution platform:" << platform;
                    return;
                }
            }
            const QStringList addonIds = query.allQueryItemValues(QStringLiteral("addonId"), QUrl::FullyDecoded);
            const QStringList fileIds = query.allQueryItemValues(QStringLiteral("fileId"), QUrl::FullyDecoded);
            if (addonIds.isEmpty() || fileIds.isEmpty()) {
                qDebug() << "Invalid curseforge link:" << url;
                return;
            }
            // If a parameter is repeated, its first value counts.
            const QString addonId = addonIds.first();
            const QString fileId = fileIds.first();
            extraInfo.insert(QStringLiteral("pack_id"), addonId);
            extraInfo.insert(QStringLiteral("pack_version_id"), fileId);
            FlameAPI api;
            auto [job, response] = api.getFile(addonId, fileId);
            if (!job)
                return;
            connect(job.get(), &Task::failed, this, [this](const QString& reason) { showError(this, reason); });
            // version and target are captured by reference. That holds because runWithProgress
            // below does not return before the dialog is done, while both are still in scope.
            connect(job.get(), &Task::succeeded, this, [this, response, &version, &target] {
                qDebug() << "Returned CFURL Json:\n" << response->constData();
                try {
                    const QJsonObject data = Json::requireIsType<QJsonObject>(Json::requireObject(Json::requireDocument(*response)),
                                                                              QStringLiteral("data"), QStringLiteral("data"));
                    version = FlameMod::loadIndexedPackVersion(data);
                } catch (const Exception& error) {
                    // target is still empty here, so after this message the validity check further
                    // down ends the run.
                    showError(this, error.cause());
                    return;
                }
                // A file that may not be fetched by third parties comes with no address. An empty
                // string makes an invalid QUrl, and that is what the next test looks for.
                target = QUrl(version.downloadUrl);
                if (!target.isValid())
                    showError(this, tr("The modpack, mod, or resource %1 is blocked for third-parties! Please download it manually.")
                                        .arg(version.fileName));
            });
            // A failed or aborted lookup must not leave a target behind, or the download below
            // would start.
            if (!runWithProgress(this, job.get()))
                target.clear();
        } else if (own && !importMarker) {
            // Own links with neither an install host nor an import marker are sign-in replies.
            // Their query goes out as a map, where the last value of a repeated key wins, and
            // nothing is downloaded.
            QVariantMap reply;
            for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
                reply.insert(key, value);
            if (auto* shell = Tarvel::shellServices())
                Q_EMIT shell->shellEvents()->oauthReplyRecieved(reply);
            return;
        } else if (own) {
            const QString host = url.host().toLower();
            const QString path = url.path(QUrl::FullyDecoded);
            QString value = QUrlQuery(url).queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
            // Without a url parameter the link is taken from the path. "/import/abc" loses its
            // first 8 characters and gives "abc"; with the host "import", "/abc" loses the slash
            // and also gives "abc". A bare "/import" holds no link and ends in the error below.
            if (value.isEmpty()) {
                QString candidate;
                if (path.startsWith(QLatin1String("/import/"), Qt::CaseInsensitive))
                    candidate = path.mid(8);
                else if (host == QLatin1String("import") && path.startsWith(QLatin1Char('/')))
                    candidate = path.mid(1);
                else
                    candidate = path;
                if (!candidate.isEmpty() && candidate != QLatin1String("/import"))
                    value = candidate;
            }
            if (value.isEmpty()) {
                showError(this, tr("Invalid import link: missing 'url' parameter."));
                return;
            }
            // fromUserInput completes a link typed without a scheme to http, so
            // "host.example/a.zip" passes the test below. A file path becomes a file URL and is
            // refused there.
            const QUrl link = QUrl::fromUserInput(QUrl::fromPercentEncoding(value.toUtf8()).trimmed());
            if (!link.isValid() || (link.scheme() != QLatin1String("https") && link.scheme() != QLatin1String("http"))) {
                showError(this, tr("Invalid import link: URL must be http(s)."));
                return;
            }
            QMessageBox question(QMessageBox::Question, tr("Install modpack"),
                                 tr("Do you want to download and import a modpack from:\n%1\n\nURL:\n%2").arg(link.host(), link.toString()),
                                 QMessageBox::Yes | QMessageBox::No, this);
            question.setDefaultButton(QMessageBox::Yes);
            // Anything but Yes, closing the box included, ends here before a request is made.
            if (DialogRunner::exec(&question) != QMessageBox::Yes)
                return;
            target = link;
        } else {
            // Links of any other scheme are taken as the download address just as they came.
            target = url;
        }

        // Common exit for a lookup that failed, was aborted or gave no address; where a message
        // was due, it has been shown by now.
        if (!target.isValid())
            return;
        auto* services = Tarvel::services();
        const std::shared_ptr<HttpMetaCache> cache = services ? services->metacache() : nullptr;
        if (!cache)
            return;
        MetaEntry::Ptr entry = cache->resolveEntry(QStringLiteral("general"), cachePathFor(target));
        if (!entry)
            return;
        // A handed-over link is always fetched again.
        entry->setStale(true);
        auto job = makeShared<NetJob>(QStringLiteral("Modpack download"), services->network());
        job->addNetAction(Net::ApiDownload::makeCached(target, entry, Net::Resend::Safe));
        // The place in the cache where the download ends up; installLocalFile reads it from there.
        const QString archivePath = FS::PathCombine(entry->getBasePath(), entry->getRelativeFilePath());
        // Tells a stop by the user, which needs no message, from a failure, which does. The reason
        // is only stored while the job runs and shown once, after the progress dialog has closed.
        bool aborted = false;
        connect(job.get(), &Task::aborted, this, [&aborted] { aborted = true; });
        QString failure;
        connect(job.get(), &Task::failed, this, [&failure](const QString& reason) { failure = reason; });
        if (!runWithProgress(this, job.get())) {
            if (!aborted)
                showError(this, failure.isEmpty() ? tr("The download failed.") : failure);
            return;
        }
        localFile = QUrl::fromLocalFile(archivePath);
    }

    installLocalFile(QDir::toNativeSeparators(localFile.toLocalFile()), extraInfo, version);
}

void MainWindow::installLocalFile(const QString& path, const QMap<QString, QString>& extraInfo, ModPlatform::IndexedVersion& version)
{
    // Reached by paths from outside too, so the file may be missing; this is logged without a
    // message box.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        qDebug() << "Ignoring invalid path" << path;
        return;
    }
    const QFileInfo file(path);
    const ModPlatform::ResourceType type = ResourceUtils::identify(file);
    // What is not recognised as a single resource is taken for a pack and becomes a new instance.
    // This is the one place where extraInfo, the CurseForge pack and file ids, is used.
    if (!ModPlatform::ResourceTypeUtils::VALID_RESOURCES.count(type)) {
        addInstance(path, extraInfo);
        return;
    }
    // Stored under this name, it must be one the instance's pages list, as every installer keeps it.
    if (type != ModPlatform::ResourceType::World && ModPlatform::storedFileName(file.fileName()).isEmpty()) {
        showError(this,
                  tr("The file name \"%1\" is not a plain file name: the instance's pages would not list the file.").arg(file.fileName()));
        return;
    }
    InstanceList* instances = instanceList();
    // Tested before the dialog opens, since there would be no instance to choose in it.
    if (!instances || instances->count() == 0) {
        showError(this,
                  tr("No instance available to add the resource to.\nPlease create a new instance before attempting to install this "
                     "resource again."),
                  tr("No instance!"));
        return;
    }
    ImportResourceDialog dialog(path, type, this);
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return;
    qDebug() << "Adding resource" << path << "to" << dialog.selectedInstanceKey;
    const BaseInstance::Ptr chosen = instances->getInstanceById(dialog.selectedInstanceKey);
    // A cast of a null pointer gives null, so the one test below covers both an unknown key and an
    // instance of another kind.
    auto* game = dynamic_cast<MinecraftInstance*>(chosen.get());
    if (!game) {
        // OK without a choice: there is no instance to put the file into.
        qDebug() << "No instance chosen for" << path;
        return;
    }
    // Each kind goes to its own folder list of the instance. The four lists that take metadata
    // also get version, which holds real data only for a CurseForge link.
    switch (type) {
        case ModPlatform::ResourceType::Mod:
            game->loaderModList()->installResourceWithFlameMetadata(path, version);
            break;
        case ModPlatform::ResourceType::ResourcePack:
            game->resourcePackList()->installResourceWithFlameMetadata(path, version);
            break;
        case ModPlatform::ResourceType::ShaderPack:
            game->shaderPackList()->installResourceWithFlameMetadata(path, version);
            break;
        case ModPlatform::ResourceType::TexturePack:
            game->texturePackList()->installResourceWithFlameMetadata(path, version);
            break;
        case ModPlatform::ResourceType::World: {
            // Told here too: the worlds page, which tells it as well, may not be open.
            QString reason;
            // The slot writes to a local variable, so the connection must not outlive this block.
            // It is cut right after the call, which also keeps later failures of the same list
            // from being reported here.
            const QMetaObject::Connection told = connect(game->worldList().get(), &WorldList::installFailed, this,
                                                         [&reason](const QString&, const QString& why) { reason = why; });
            const bool installed = game->worldList()->installWorld(file);
            disconnect(told);
            if (!installed)
                showError(this, tr("%1 was not added: %2").arg(file.fileName(), reason), tr("World not added"));
            break;
        }
        case ModPlatform::ResourceType::DataPack:
            // Data packs are recognised, so they do not become an instance above, but they are
            // only logged and not installed.
            qWarning() << "Importing of Data Packs not supported at this time. Ignoring" << path;
            break;
        default:
            break;
    }
}
