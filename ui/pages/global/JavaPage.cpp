#include "JavaPage.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ApplicationServices.h"
#include "FileSystem.h"
#include "JavaInstall.h"
#include "JavaInstallList.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "java/InstallDialog.h"
#include "java/JavaCommon.h"
#include "java/JavaSettingsWidget.h"
#include "settings/SettingsObject.h"
#include "versionselect/VersionSelectWidget.h"
#include "widgets/WheelGuard.h"

JavaPage::JavaPage(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 6, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    layout->addWidget(m_tabs);

    auto* general = new QWidget(m_tabs);
    general->setObjectName(QStringLiteral("general"));
    auto* generalLayout = new QVBoxLayout(general);
    auto* scroll = new QScrollArea(general);
    scroll->setObjectName(QStringLiteral("generalScrollArea"));
    scroll->setWidgetResizable(true);
    auto* contents = new QWidget(scroll);
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto* contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    m_javaSettings = new JavaSettingsWidget(nullptr, contents);
    m_javaSettings->setObjectName(QStringLiteral("javaSettings"));
    contentsLayout->addWidget(m_javaSettings);
    scroll->setWidget(contents);
    generalLayout->addWidget(scroll);
    m_tabs->addTab(general, QString());

    auto* management = new QWidget(m_tabs);
    management->setObjectName(QStringLiteral("management"));
    auto* managementLayout = new QVBoxLayout(management);
    auto* buttons = new QHBoxLayout();
    m_downloadJavaButton = new QPushButton(management);
    m_downloadJavaButton->setObjectName(QStringLiteral("downloadJavaButton"));
    m_removeJavaButton = new QPushButton(management);
    m_removeJavaButton->setObjectName(QStringLiteral("removeJavaButton"));
    m_refreshJavaButton = new QPushButton(management);
    m_refreshJavaButton->setObjectName(QStringLiteral("refreshJavaButton"));
    buttons->addWidget(m_downloadJavaButton);
    buttons->addWidget(m_removeJavaButton);
    buttons->addStretch();
    buttons->addWidget(m_refreshJavaButton);
    managementLayout->addLayout(buttons);
    m_managedJavaList = new VersionSelectWidget(management);
    m_managedJavaList->setObjectName(QStringLiteral("managedJavaList"));
    managementLayout->addWidget(m_managedJavaList, 1);
    m_tabs->addTab(management, QString());
    m_tabs->setCurrentIndex(0);
    WheelGuard::install(this);

    connect(m_downloadJavaButton, &QPushButton::clicked, this, &JavaPage::on_downloadJavaButton_clicked);
    connect(m_removeJavaButton, &QPushButton::clicked, this, &JavaPage::on_removeJavaButton_clicked);
    connect(m_refreshJavaButton, &QPushButton::clicked, this, &JavaPage::on_refreshJavaButton_clicked);

    m_managedJavas = new JavaInstallList(this, true);
    m_managedJavaList->setResizeOn(2);
    m_managedJavaList->setEmptyString(tr("No managed Java versions are installed"));
    m_managedJavaList->setEmptyErrorString(tr("Couldn't load the managed Java list!"));
    m_managedJavaList->initialize(m_managedJavas);
    m_managedJavaList->selectCurrent();
    retranslate();
}

bool JavaPage::apply()
{
    m_javaSettings->saveSettings();
    // A refused argument string is kept; the warning comes again at every launch.
    JavaCommon::checkJVMArgs(Tarvel::services()->settings()->get(QStringLiteral("JvmArgs")).toString(), this);
    return true;
}

void JavaPage::reloadSettings()
{
    m_javaSettings->loadSettings();
}

void JavaPage::retranslate()
{
    m_tabs->setTabText(0, tr("General"));
    m_tabs->setTabText(1, tr("Installations"));
    m_downloadJavaButton->setText(tr("Download"));
    m_removeJavaButton->setText(tr("Remove"));
    m_refreshJavaButton->setText(tr("Refresh"));
}

void JavaPage::on_downloadJavaButton_clicked()
{
    auto* dialog = new Java::InstallDialog(QString(), nullptr, this);
    DialogRunner::exec(dialog);
    dialog->deleteLater();
    m_managedJavaList->loadList();
}

void JavaPage::on_refreshJavaButton_clicked()
{
    m_managedJavaList->loadList();
}

void JavaPage::on_removeJavaButton_clicked()
{
    auto java = std::dynamic_pointer_cast<JavaInstall>(m_managedJavaList->selectedVersion());
    if (!java)
        return;
    const QDir root(Tarvel::services()->javaPath());
    QFileInfo folder;
    for (const QFileInfo& entry : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        // A runtime behind a link is listed by where the link leads. The trailing slash keeps
        // jdk-17.0.1 from claiming a runtime in jdk-17.0.12.
        const QString canonical = entry.canonicalFilePath();
        if ((!canonical.isEmpty() && java->path.startsWith(canonical + QLatin1Char('/'))) ||
            java->path.startsWith(entry.absoluteFilePath() + QLatin1Char('/'))) {
            folder = entry;
            break;
        }
    }
    if (folder.filePath().isEmpty())
        return;
    QMessageBox* box = CustomMessageBox::selectable(
        this, tr("Confirm Deletion"),
        tr("You are about to remove  the Java installation named \"%1\".\nAre you sure?").arg(folder.fileName()), QMessageBox::Warning,
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    const int answer = DialogRunner::exec(box);
    box->deleteLater();
    if (answer != QMessageBox::Yes)
        return;
    // Only what lies in the Java folder goes: a link goes by itself, its target is not the
    // launcher's to delete; a folder is deleted by its path inside the Java folder.
    const QString path = root.absoluteFilePath(folder.fileName());
    if (QFileInfo(path).isSymLink()) {
        if (!QFile::remove(path))
            qWarning() << "Failed to remove the link" << path;
    } else {
        FS::deletePath(path);
    }
    m_managedJavaList->loadList();
}
