#include "UpdateAvailableDialog.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "BuildConfig.h"
#include "Markdown.h"
#include "StringUtils.h"
#include "widgets/TarvelUI.h"

UpdateAvailableDialog::UpdateAvailableDialog(const QString& currentVersion,
                                             const QString& availableVersion,
                                             const QString& releaseNotes,
                                             QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("UpdateAvailableDialog"));
    setWindowTitle(tr("Update Available"));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout();
    layout->addLayout(top);

    auto* iconColumn = new QVBoxLayout();
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("iconLabel"));
    icon->setFixedSize(64, 64);
    icon->setPixmap(QIcon::fromTheme(QStringLiteral("checkupdate")).pixmap(64, 64));
    iconColumn->addWidget(icon);
    iconColumn->addStretch(1);
    top->addLayout(iconColumn);

    auto* textColumn = new QVBoxLayout();
    textColumn->setContentsMargins(9, 9, 9, 9);
    auto* header = new QLabel(tr("A new version of %1 is available!").arg(BuildConfig.displayName), this);
    header->setObjectName(QStringLiteral("headerLabel"));
    QFont headerFont = header->font();
    headerFont.setPointSize(11);
    headerFont.setBold(true);
    header->setFont(headerFont);
    textColumn->addWidget(header);

    auto* version = new QLabel(
        tr("Version %1 is now available - you have %2 . Would you like to download it now?").arg(availableVersion, currentVersion), this);
    version->setObjectName(QStringLiteral("versionLabel"));
    version->setTextFormat(Qt::PlainText);  // the release feed names the version
    version->setWordWrap(true);
    textColumn->addWidget(version);

    auto* notesLabel = new QLabel(tr("Release Notes:"), this);
    notesLabel->setObjectName(QStringLiteral("releaseNotesLabel"));
    QFont bold = notesLabel->font();
    bold.setBold(true);
    notesLabel->setFont(bold);
    textColumn->addWidget(notesLabel);

    m_releaseNotes = new QTextBrowser(this);
    m_releaseNotes->setObjectName(QStringLiteral("releaseNotes"));
    // Links are opened here, and only web links: the notes come from outside.
    m_releaseNotes->setOpenLinks(false);
    m_releaseNotes->setHtml(StringUtils::htmlListPatch(markdownToHTML(releaseNotes)));
    connect(m_releaseNotes, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
            QDesktopServices::openUrl(url);
    });
    textColumn->addWidget(m_releaseNotes);
    top->addLayout(textColumn, 1);

    auto* buttons = new QHBoxLayout();
    auto* skip = new QPushButton(tr("Skip This Version"), this);
    skip->setObjectName(QStringLiteral("skipButton"));
    auto* remind = new QPushButton(tr("Remind Me Later"), this);
    remind->setObjectName(QStringLiteral("remindButton"));
    auto* install = new QPushButton(tr("Install Update"), this);
    install->setObjectName(QStringLiteral("installButton"));
    install->setDefault(true);
    buttons->addWidget(skip);
    buttons->addStretch(1);
    buttons->addWidget(remind);
    buttons->addWidget(install);
    layout->addLayout(buttons);
    for (QPushButton* button : {skip, remind, install})
        Tarvel::UI::attachHoverAnimation(button);

    connect(install, &QPushButton::clicked, this, [this] { done(Install); });
    connect(remind, &QPushButton::clicked, this, [this] { done(RemindLater); });
    connect(skip, &QPushButton::clicked, this, [this] { done(Skip); });
}
