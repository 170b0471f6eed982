/*
 * Turns the text of one edit box into an import task offered to the new-instance dialog. Opening
 * the page, edits, setSourceText() and setExtraInfo() all lead to updateState(), which sorts the
 * text into local file, curseforge link or plain download address. Files and addresses are offered
 * at once; a curseforge link waits for the timer, then lookUpFlameFile() asks for the file and
 * suggestFlameFile() checks the answer. Nothing is offered while isOpen is false, so text or extra
 * info set earlier takes effect when the page opens.
 */
#include "ImportPage.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonObject>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QUrl>
#include <QUrlQuery>

#include "FileDialogs.h"
#include "InstanceImportTask.h"
#include "Json.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/NewInstanceDialog.h"
#include "dialogs/ProgressDialog.h"
#include "flame/FlameAPI.h"
#include "ui_ImportPage.h"
#include "widgets/UrlValidator.h"

ImportPage::ImportPage(NewInstanceDialog* dialog, QWidget* parent) : QWidget(parent), ui(new Ui::ImportPage), m_dialog(dialog)
{
    // setupUi() also connects slots by name, which is how on_modpackBtn_clicked() is reached
    // without a connect() here.
    ui->setupUi(this);
    ui->modpackEdit->setValidator(new UrlValidator(ui->modpackEdit));
    connect(ui->modpackEdit, &QLineEdit::textChanged, this, &ImportPage::updateState);
    m_lookupTimer.setSingleShot(true);
    m_lookupTimer.setInterval(kLookupDelayMs);
    connect(&m_lookupTimer, &QTimer::timeout, this, &ImportPage::lookUpFlameFile);
}

ImportPage::~ImportPage()
{
    delete ui;
}

void ImportPage::openedImpl()
{
    updateState();
}

void ImportPage::retranslate()
{
    ui->retranslateUi(this);
}

void ImportPage::setSourceText(const QString& text)
{
    ui->modpackEdit->setText(text);
    // setText() emits textChanged only when the text differs; the explicit call evaluates an
    // unchanged text as well.
    updateState();
}

void ImportPage::setExtraInfo(const QMap<QString, QString>& extraInfo)
{
    m_extraInfo = extraInfo;
    updateState();
}

void ImportPage::updateState()
{
    if (!isOpen)
        return;
    // Cancels the lookup waiting for the earlier text, so a link edited during the pause is not
    // asked for.
    m_lookupTimer.stop();
    if (!ui->modpackEdit->hasAcceptableInput()) {
        m_dialog->setSuggestedPack();
        return;
    }
    const QString text = ui->modpackEdit->text().trimmed();
    QUrl url = QUrl::fromUserInput(text);

    if (url.isLocalFile()) {
        // The typed text itself names the file: a "file:" link does not.
        const QFileInfo file(text);
        // A zip is recognised by the suffixes of its MIME type, an mrpack by the file name alone.
        const QStringList suffixes = QMimeDatabase().mimeTypeForUrl(url).suffixes();
        const bool zip = suffixes.contains(QStringLiteral("zip"));
        const bool mrpack = file.suffix() == QLatin1String("mrpack");
        if (file.exists() && (zip || mrpack)) {
            qDebug() << "Pack Extra Info" << m_extraInfo;
            // The task gets a copy, because later evaluations need m_extraInfo again.
            QMap<QString, QString> extra = m_extraInfo;
            m_dialog->setSuggestedPack(file.completeBaseName(), new InstanceImportTask(url, this, std::move(extra)));
            m_dialog->setSuggestedIcon(QStringLiteral("default"));
        }
        return;
    }

    if (url.scheme() == QLatin1String("curseforge")) {
        const QUrlQuery query(url);
        const QStringList addonIds = query.allQueryItemValues(QStringLiteral("addonId"));
        const QStringList fileIds = query.allQueryItemValues(QStringLiteral("fileId"));
        if (addonIds.isEmpty() || fileIds.isEmpty()) {
            qDebug() << "Invalid curseforge link:" << url;
            return;
        }
        // The first value wins when a parameter is repeated. A link with addonId=12 and fileId=34
        // gives the key "12/34"; if that key was answered last, the kept answer is used and no
        // request starts.
        m_pendingAddonId = addonIds.first();
        m_pendingFileId = fileIds.first();
        const QString key = m_pendingAddonId + QLatin1Char('/') + m_pendingFileId;
        if (key == m_answeredKey)
            suggestFlameFile(m_pendingAddonId, m_pendingFileId, m_answer);
        else
            m_lookupTimer.start();
        return;
    }

    // The suffix "?client=y" has nine characters, so an address ending in "/download/123?client=y"
    // becomes one ending in "/download/123/file".
    if (text.endsWith(QLatin1String("?client=y")))
        url = QUrl::fromUserInput(text.chopped(9) + QStringLiteral("/file"));
    QMap<QString, QString> extra = m_extraInfo;
    // Only the last suffix is cut: "pack-1.2.zip" suggests the name "pack-1.2".
    const QString name = QFileInfo(url.fileName()).completeBaseName();
    m_dialog->setSuggestedPack(name, new InstanceImportTask(url, this, std::move(extra)));
    m_dialog->setSuggestedIcon(QStringLiteral("default"));
}

void ImportPage::lookUpFlameFile()
{
    // updateState() returns before stopping the timer when the page is closed, so the timer can
    // still fire then.
    if (!isOpen)
        return;
    // Copied, so that the answer is filed under the ids it was requested for even if the pending
    // ones change meanwhile.
    const QString addonId = m_pendingAddonId;
    const QString fileId = m_pendingFileId;
    auto [job, response] = FlameAPI().getFile(addonId, fileId);
    connect(job.get(), &Task::failed, this, [this](const QString& reason) { showError(reason); });
    connect(job.get(), &Task::succeeded, this, [this, addonId, fileId, response = response] {
        // Kept before it is checked: an unusable answer shows its error again without a new
        // request, while a failed request leaves nothing here and is repeated.
        m_answeredKey = addonId + QLatin1Char('/') + fileId;
        m_answer = *response;
        suggestFlameFile(addonId, fileId, m_answer);
    });
    ProgressDialog progress(this);
    progress.setSkipButton(true, tr("Abort"));
    progress.execWithTask(job.get());
}

void ImportPage::suggestFlameFile(const QString& addonId, const QString& fileId, const QByteArray& response)
{
    qDebug().noquote() << QStringLiteral("Returned CFURL Json:\n") + QString::fromUtf8(response);
    QJsonObject data;
    try {
        // Only text that does not parse throws. A missing "data" object yields an empty one, whose
        // empty file name is turned down by the ".zip" check below.
        data = Json::requireDocument(response, QStringLiteral("Document")).object().value(QStringLiteral("data")).toObject();
    } catch (const Json::JsonException& e) {
        showError(tr("The answer of CurseForge could not be read: %1").arg(e.cause()));
        return;
    }
    const QString fileName = data.value(QStringLiteral("fileName")).toString();
    if (!fileName.endsWith(QLatin1String(".zip"))) {
        showError(tr("This url isn't a valid modpack !"));
        return;
    }
    // A null or missing downloadUrl becomes an empty URL with no scheme, which ends in the message
    // about blocked packs.
    const QUrl download(data.value(QStringLiteral("downloadUrl")).toString());
    // Only a web download: the platform's answer must not point the import at a local file.
    const bool web = download.scheme() == QLatin1String("https") || download.scheme() == QLatin1String("http");
    if (!download.isValid() || !web) {
        showError(tr("The modpack %1 is blocked for third-parties! Please download it manually.").arg(fileName));
        return;
    }
    QString name = data.value(QStringLiteral("displayName")).toString();
    // The download's file name stands in only when the key is absent; a displayName that is
    // present but empty stays empty.
    if (!data.contains(QStringLiteral("displayName")))
        name = QFileInfo(download.fileName()).completeBaseName();
    if (!isOpen)
        return;
    QMap<QString, QString> extra{{QStringLiteral("pack_id"), addonId}, {QStringLiteral("pack_version_id"), fileId}};
    m_dialog->setSuggestedPack(name, new InstanceImportTask(download, this, std::move(extra)));
    m_dialog->setSuggestedIcon(QStringLiteral("default"));
}

void ImportPage::showError(const QString& text)
{
    QMessageBox* box = CustomMessageBox::selectable(this, tr("Error"), text, QMessageBox::Critical);
    box->setObjectName(QStringLiteral("importErrorBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void ImportPage::on_modpackBtn_clicked()
{
    const QMimeType zip = QMimeDatabase().mimeTypeForName(QStringLiteral("application/zip"));
    const QString filter = tr("Supported files") + QStringLiteral(" (%1 *.mrpack)").arg(zip.globPatterns().join(QLatin1Char(' '))) +
                           QStringLiteral(";;") + zip.filterString() + QStringLiteral(";;") + tr("Modrinth pack") +
                           QStringLiteral(" (*.mrpack)");
    const QString text = ui->modpackEdit->text();
    const QUrl typed(text);
    // The chooser offers local files only: a web address gives it no place to start.
    const bool remote = typed.isValid() && !typed.isRelative() && !typed.host().isEmpty();
    const QString chosen = FileDialogs::openFile(this, tr("Choose modpack"), remote ? QString() : text, filter);
    if (!chosen.isEmpty())
        ui->modpackEdit->setText(chosen);
}
