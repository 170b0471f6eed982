#include "JavaWizardPage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QMessageBox>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "java/JavaWizardWidget.h"
#include "DesktopServices.h"
#include "settings/SettingsObject.h"

JavaWizardPage::JavaWizardPage(QWidget* parent) : BaseWizardPage(parent)
{
    setObjectName(QStringLiteral("javaPage"));
    auto* layout = new QVBoxLayout(this);
    m_widget = new JavaWizardWidget(this, BuildConfig.javaDownloaderEnabled);
    layout->addWidget(m_widget);
    retranslate();
}

void JavaWizardPage::retranslate()
{
    setTitle(tr("Java"));
    setSubTitle(
        tr("Please select how much memory to allocate to instances and if Tarvel Launcher should manage Java automatically or "
           "manually."));
    m_widget->retranslate();
}

void JavaWizardPage::initializePage()
{
    auto settings = Tarvel::services()->settings();
    m_widget->initialize(settings->get(QStringLiteral("MinMemAlloc")).toInt(), settings->get(QStringLiteral("MaxMemAlloc")).toInt(),
                         settings->get(QStringLiteral("PermGen")).toInt());
    if (BuildConfig.javaDownloaderEnabled && m_widget->autodownloadCheckBox)
        m_widget->autodownloadCheckBox->setChecked(true);
}

void JavaWizardPage::refresh()
{
    if (BuildConfig.javaDownloaderEnabled && m_widget->autodownloadCheckBox && m_widget->autodownloadCheckBox->isChecked())
        return;
    if (Tarvel::services()->getJarPath(QStringLiteral("Dornick.jar")).isEmpty()) {
        QMessageBox* box = CustomMessageBox::selectable(this, tr("Java test failure"),
                                                        tr("Java checker library could not be found. Please check your installation."),
                                                        QMessageBox::Critical);
        DialogRunner::exec(box);
        box->deleteLater();
        return;
    }
    m_widget->refresh();
}

bool JavaWizardPage::validatePage()
{
    using Status = JavaWizardWidget::JavaStatus;
    auto settings = Tarvel::services()->settings();
    const int minMem = m_widget->minMemSpinBox->value();
    const int maxMem = m_widget->maxMemSpinBox->value();
    bool accepted = false;
    bool storePath = false;
    const Status status = m_widget->status();
    if (status == Status::Probing) {
        accepted = false;
    } else if (status == Status::Working) {
        accepted = true;
        storePath = true;
    } else if (BuildConfig.javaDownloaderEnabled && m_widget->autodownloadCheckBox && m_widget->autodownloadCheckBox->isChecked()) {
        accepted = true;
    } else {
        QString title;
        QString text;
        if (m_widget->platform() == QLatin1String("32") && std::max(minMem, maxMem) > 2048) {
            title = JavaWizardWidget::tr("32-bit Java detected");
            text =
                JavaWizardWidget::tr(
                    "You selected a 32-bit installation of Java, but allocated more than 2048MiB as maximum memory.\n%1 will not be able "
                    "to start Minecraft.\nDo you wish to proceed?\n\nYou can change the Java version in the settings later.\n")
                    .arg(BuildConfig.displayName);
        } else {
            title = JavaWizardWidget::tr("No Java version selected");
            text = JavaWizardWidget::tr(
                       "You either didn't select a Java version or selected one that does not work.\n%1 will not be able to start "
                       "Minecraft.\nDo you wish to proceed without a functional version of Java?\n\nYou can change the Java version in the "
                       "settings later.\n")
                       .arg(BuildConfig.displayName);
        }
        QMessageBox* box = CustomMessageBox::selectable(this, title, text, QMessageBox::Warning,
                                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Help, QMessageBox::NoButton);
        const int answer = DialogRunner::exec(box);
        box->deleteLater();
        if (answer == QMessageBox::Yes)
            accepted = true;
        else if (answer == QMessageBox::Help)
            DesktopServices::openUrl(QUrl(QString(BuildConfig.helpUrlTemplate).replace(QStringLiteral("%1"), QStringLiteral("java-wizard"))));
    }

    settings->set(QStringLiteral("AutomaticJavaSwitch"), m_widget->autodetectJavaCheckBox->isChecked());
    settings->set(QStringLiteral("AutomaticJavaDownload"), m_widget->autodownloadCheckBox && m_widget->autodownloadCheckBox->isChecked());
    settings->set(QStringLiteral("UserAskedAboutAutomaticJavaDownload"), true);
    if (!accepted)
        return false;
    if (storePath)
        settings->set(QStringLiteral("JavaPath"), m_widget->javaPathTextBox->text());
    settings->set(QStringLiteral("MinMemAlloc"), std::min(minMem, maxMem));
    settings->set(QStringLiteral("MaxMemAlloc"), std::max(minMem, maxMem));
    if (!m_widget->permGenSpinBox->isHidden())
        settings->set(QStringLiteral("PermGen"), m_widget->permGenSpinBox->value());
    else
        settings->reset(QStringLiteral("PermGen"));
    return true;
}
