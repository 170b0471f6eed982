/*
 * Fills the about screen from BuildConfig and a bundled credits page, and lets it work either as a
 * window or as a page inside another one. The embedded flag, fixed at construction, decides how it
 * ends: a window closes itself, while an embedded page only emits embeddedFinished and leaves its
 * removal to the host.
 */
#include "AboutDialog.h"

#include <QDebug>
#include <QFile>
#include <QIcon>
#include <QMessageBox>

#include "BuildConfig.h"
#include "StringUtils.h"
#include "widgets/TarvelUI.h"
#include "ui_AboutDialog.h"
#include "widgets/WindowTitleBar.h"

namespace {
QString readCredits()
{
    QFile file(QStringLiteral(":/documents/credits.html"));
    // A credits page that cannot be read costs only a warning: the empty result makes the
    // constructor leave the credits box as the form made it.
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Failed to open file" << file.fileName() << "for reading:" << file.errorString();
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}
}  // namespace

AboutDialog::AboutDialog(QWidget* parent, bool embedded) : QDialog(parent), ui(new Ui::AboutDialog), m_embedded(embedded)
{
    ui->setupUi(this);

    const QString launcherName = BuildConfig.displayName;
    setWindowTitle(tr("About %1").arg(launcherName));
    ui->title->setText(launcherName);
    ui->versionLabel->setText(BuildConfig.printableVersionString());
    // The logo is bundled with the program, not part of any icon theme.
    ui->icon->setPixmap(QIcon(QStringLiteral(":/") + BuildConfig.iconName).pixmap(64, 64));

    const QString credits = readCredits();
    if (!credits.isEmpty())
        ui->creditsText->setHtml(
            StringUtils::htmlListPatch(QString(credits).replace(QStringLiteral("%1"), tr("%1 Developers").arg(launcherName))));
    ui->licenseText->setHtml(StringUtils::htmlListPatch(QStringLiteral("<html><head/><body></body></html>")));

    // A line whose build value is empty is hidden, so a build without a commit shows no bare
    // "Commit: ".
    auto setLine = [](QLabel* label, const QString& value, const QString& text) {
        label->setVisible(!value.isEmpty());
        label->setText(text);
    };
    setLine(ui->platformLabel, BuildConfig.buildPlatform, tr("Platform") + QStringLiteral(": ") + BuildConfig.buildPlatform);
    setLine(ui->commitLabel, BuildConfig.gitCommit, tr("Commit: %1").arg(BuildConfig.gitCommit));
    setLine(ui->buildDateLabel, BuildConfig.buildDate, tr("Build date: %1").arg(BuildConfig.buildDate));
    setLine(ui->channelLabel, BuildConfig.versionChannel, tr("Channel") + QStringLiteral(": ") + BuildConfig.versionChannel);

    // Escaped because the address goes into markup twice, as the link target and as its text.
    const QString source = BuildConfig.sourcePageUrl.toHtmlEscaped();
    ui->urlLabel->setText(QStringLiteral("<html><head/><body><p><a href=\"%1\">%1</a></p></body></html>").arg(source));
    ui->copyLabel->setText(BuildConfig.copyright);

    connect(ui->aboutQt, &QPushButton::clicked, this, [this] { QMessageBox::aboutQt(this); });
    if (m_embedded) {
        ui->closeButton->setText(tr("&Back"));
        connect(ui->closeButton, &QPushButton::clicked, this, [this] { Q_EMIT embeddedFinished(QDialog::Rejected); });
        Tarvel::UI::attachHoverAnimation(ui->closeButton);
    } else {
        connect(ui->closeButton, &QPushButton::clicked, this, &QDialog::close);
        WindowTitleBar::applyTo(this, false);
    }
}

AboutDialog::~AboutDialog()
{
    // Frees only the struct of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

void AboutDialog::reject()
{
    // Escape ends up here as well. Skipping the base call keeps the embedded page from hiding
    // itself before its host reacts.
    if (m_embedded) {
        Q_EMIT embeddedFinished(QDialog::Rejected);
        return;
    }
    QDialog::reject();
}
