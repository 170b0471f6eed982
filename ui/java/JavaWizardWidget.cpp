#include "JavaWizardWidget.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "ApplicationServices.h"
#include "FileDialogs.h"
#include "FileSystem.h"
#include "HardwareInfo.h"
#include "JavaCommon.h"
#include "JavaInstall.h"
#include "JavaInstallList.h"
#include "JavaUtils.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "java/InstallDialog.h"
#include "versionselect/VersionSelectWidget.h"

JavaWizardWidget::JavaWizardWidget(QWidget* parent, bool javaDownloads) : QWidget(parent), m_javaDownloads(javaDownloads)
{
    m_totalMemory = HardwareInfo::totalRamMiB();
    m_goodIcon = QIcon::fromTheme(QStringLiteral("status-good"));
    m_yellowIcon = QIcon::fromTheme(QStringLiteral("status-yellow"));
    m_badIcon = QIcon::fromTheme(QStringLiteral("status-bad"));

    setupUi();

    m_memoryTimer = new QTimer(this);
    m_memoryTimer->setInterval(500);
    m_memoryTimer->setSingleShot(true);
    connect(minMemSpinBox, &QSpinBox::valueChanged, this, &JavaWizardWidget::onSpinBoxValueChanged);
    connect(maxMemSpinBox, &QSpinBox::valueChanged, this, &JavaWizardWidget::onSpinBoxValueChanged);
    connect(permGenSpinBox, &QSpinBox::valueChanged, this, &JavaWizardWidget::onSpinBoxValueChanged);
    connect(m_memoryTimer, &QTimer::timeout, this, &JavaWizardWidget::memoryValueChanged);
    connect(m_versionWidget, &VersionSelectWidget::selectedVersionChanged, this, &JavaWizardWidget::javaVersionSelected);
    connect(javaBrowseBtn, &QPushButton::clicked, this, &JavaWizardWidget::on_javaBrowseBtn_clicked);
    connect(javaPathTextBox, &QLineEdit::textEdited, this, &JavaWizardWidget::javaPathEdited);
    connect(javaStatusBtn, &QToolButton::clicked, this, &JavaWizardWidget::on_javaStatusBtn_clicked);
    connect(javaDownloadBtn, &QPushButton::clicked, this, &JavaWizardWidget::javaDownloadBtn_clicked);
    connect(autodetectJavaCheckBox, &QCheckBox::stateChanged, this, [this] {
        const bool on = autodetectJavaCheckBox->isChecked();
        autodownloadCheckBox->setEnabled(on);
        if (!on)
            autodownloadCheckBox->setChecked(false);
    });
    connect(autodownloadCheckBox, &QCheckBox::stateChanged, this, [this] { autodownloadToggled(autodownloadCheckBox->isChecked()); });
}

JavaWizardWidget::~JavaWizardWidget()
{
    // The spacer belongs to the widget even while the layout holds it.
    verticalLayout->removeItem(m_verticalSpacer);
    delete m_verticalSpacer;
}

void JavaWizardWidget::setupUi()
{
    setObjectName(QStringLiteral("javaSettingsWidget"));
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    memoryGroupBox = new QGroupBox(this);
    memoryGroupBox->setObjectName(QStringLiteral("memoryGroupBox"));
    gridLayout_2 = new QGridLayout(memoryGroupBox);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setColumnStretch(0, 1);

    auto spinBox = [this](const char* name, int minimum, int step) {
        auto* box = new QSpinBox(memoryGroupBox);
        box->setObjectName(QString::fromLatin1(name));
        box->setSuffix(QStringLiteral(" MiB"));
        box->setRange(minimum, 1048576);
        box->setSingleStep(step);
        return box;
    };
    labelMinMem = new QLabel(memoryGroupBox);
    labelMinMem->setObjectName(QStringLiteral("labelMinMem"));
    minMemSpinBox = spinBox("minMemSpinBox", 8, 128);
    labelMinMem->setBuddy(minMemSpinBox);
    gridLayout_2->addWidget(labelMinMem, 0, 0);
    gridLayout_2->addWidget(minMemSpinBox, 0, 1);

    labelMaxMem = new QLabel(memoryGroupBox);
    labelMaxMem->setObjectName(QStringLiteral("labelMaxMem"));
    maxMemSpinBox = spinBox("maxMemSpinBox", 8, 128);
    labelMaxMem->setBuddy(maxMemSpinBox);
    labelMaxMemIcon = new QLabel(memoryGroupBox);
    labelMaxMemIcon->setObjectName(QStringLiteral("labelMaxMemIcon"));
    gridLayout_2->addWidget(labelMaxMem, 1, 0);
    gridLayout_2->addWidget(maxMemSpinBox, 1, 1);
    gridLayout_2->addWidget(labelMaxMemIcon, 1, 2);

    labelPermGen = new QLabel(QStringLiteral("PermGen:"), memoryGroupBox);
    labelPermGen->setObjectName(QStringLiteral("labelPermGen"));
    permGenSpinBox = spinBox("permGenSpinBox", 4, 8);
    labelPermGen->setBuddy(permGenSpinBox);
    gridLayout_2->addWidget(labelPermGen, 2, 0);
    gridLayout_2->addWidget(permGenSpinBox, 2, 1);
    labelPermGen->setVisible(false);
    permGenSpinBox->setVisible(false);
    verticalLayout->addWidget(memoryGroupBox);

    autoJavaGroupBox = new QGroupBox(this);
    autoJavaGroupBox->setObjectName(QStringLiteral("autoJavaGroupBox"));
    veriticalJavaLayout = new QVBoxLayout(autoJavaGroupBox);
    veriticalJavaLayout->setObjectName(QStringLiteral("veriticalJavaLayout"));
    autodetectJavaCheckBox = new QCheckBox(autoJavaGroupBox);
    autodetectJavaCheckBox->setObjectName(QStringLiteral("autodetectJavaCheckBox"));
    autodetectJavaCheckBox->setChecked(true);
    veriticalJavaLayout->addWidget(autodetectJavaCheckBox);
    autodownloadCheckBox = new QCheckBox(autoJavaGroupBox);
    autodownloadCheckBox->setObjectName(QStringLiteral("autodownloadCheckBox"));
    autodownloadCheckBox->setVisible(m_javaDownloads);
    veriticalJavaLayout->addWidget(autodownloadCheckBox);
    verticalLayout->addWidget(autoJavaGroupBox);

    horizontalBtnLayout = new QHBoxLayout();
    horizontalBtnLayout->setObjectName(QStringLiteral("horizontalBtnLayout"));
    javaDownloadBtn = new QPushButton(this);
    javaDownloadBtn->setObjectName(QStringLiteral("javaDownloadBtn"));
    javaDownloadBtn->setVisible(m_javaDownloads);
    horizontalBtnLayout->addWidget(javaDownloadBtn);
    verticalLayout->addLayout(horizontalBtnLayout);

    m_versionWidget = new VersionSelectWidget(this);
    m_versionWidget->setObjectName(QStringLiteral("javaList"));
    verticalLayout->addWidget(m_versionWidget);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    javaPathTextBox = new QLineEdit(this);
    javaPathTextBox->setObjectName(QStringLiteral("javaPathTextBox"));
    horizontalLayout->addWidget(javaPathTextBox);
    javaBrowseBtn = new QPushButton(this);
    javaBrowseBtn->setObjectName(QStringLiteral("javaBrowseBtn"));
    horizontalLayout->addWidget(javaBrowseBtn);
    javaStatusBtn = new QToolButton(this);
    javaStatusBtn->setObjectName(QStringLiteral("javaStatusBtn"));
    javaStatusBtn->setIcon(m_yellowIcon);
    horizontalLayout->addWidget(javaStatusBtn);
    verticalLayout->addLayout(horizontalLayout);

    m_verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);

    retranslate();
}

void JavaWizardWidget::retranslate()
{
    memoryGroupBox->setTitle(tr("Memory"));
    labelMinMem->setText(tr("Minimum memory allocation:"));
    minMemSpinBox->setToolTip(tr("The amount of memory Minecraft is started with."));
    labelMaxMem->setText(tr("Maximum memory allocation:"));
    maxMemSpinBox->setToolTip(tr("The maximum amount of memory Minecraft is allowed to use."));
    permGenSpinBox->setToolTip(tr("The amount of memory available to store loaded Java classes."));
    autoJavaGroupBox->setTitle(tr("Autodetect Java"));
    autodetectJavaCheckBox->setText(tr("Auto-detect Java version"));
    autodownloadCheckBox->setText(tr("Auto-download Mojang Java"));
    javaDownloadBtn->setText(tr("Download Java"));
    javaBrowseBtn->setText(tr("Browse"));
}

void JavaWizardWidget::initialize(int minMem, int maxMem, int permGen)
{
    m_minMem = minMem;
    m_maxMem = maxMem;
    m_permGen = permGen;
    minMemSpinBox->setValue(minMem);
    maxMemSpinBox->setValue(maxMem);
    permGenSpinBox->setValue(permGen);
    updateThresholds();
}

void JavaWizardWidget::refresh()
{
    if (auto* services = Tarvel::services(); services && services->javalist())
        m_versionWidget->initialize(services->javalist(), true);
}

bool JavaWizardWidget::permGenShown() const
{
    return permGenSpinBox->isVisibleTo(this);
}

void JavaWizardWidget::setJavaStatus(JavaStatus status)
{
    m_status = status;
    switch (status) {
        case JavaStatus::Working:
            javaStatusBtn->setIcon(m_goodIcon);
            break;
        case JavaStatus::Unchecked:
        case JavaStatus::Probing:
            javaStatusBtn->setIcon(m_yellowIcon);
            break;
        default:
            javaStatusBtn->setIcon(m_badIcon);
            break;
    }
}

void JavaWizardWidget::autodownloadToggled(bool on)
{
    m_versionWidget->setVisible(!on);
    javaStatusBtn->setVisible(!on);
    javaBrowseBtn->setVisible(!on);
    javaPathTextBox->setVisible(!on);
    javaDownloadBtn->setVisible(!on && m_javaDownloads);
    if (on) {
        if (verticalLayout->indexOf(m_verticalSpacer) < 0)
            verticalLayout->addSpacerItem(m_verticalSpacer);
    } else {
        verticalLayout->removeItem(m_verticalSpacer);
    }
    updateThresholds();
}

void JavaWizardWidget::checkJavaPath(const QString& path)
{
    if (m_checker) {
        m_queuedCheck = path;
        return;
    }
    if (FS::ResolveExecutable(path).isEmpty()) {
        setJavaStatus(JavaStatus::NoExecutable);
        return;
    }
    setJavaStatus(JavaStatus::Probing);
    const int minMem = std::min(minMemSpinBox->value(), maxMemSpinBox->value());
    const int maxMem = std::max(minMemSpinBox->value(), maxMemSpinBox->value());
    const int permGen = permGenShown() ? permGenSpinBox->value() : 0;
    m_checker = makeShared<JavaChecker>(path, QString(), minMem, maxMem, permGen, 0);
    connect(m_checker.get(), &JavaChecker::checkFinished, this, &JavaWizardWidget::checkFinished);
    m_checker->start();
}

void JavaWizardWidget::checkFinished(const JavaChecker::Result& result)
{
    m_result = result;
    switch (result.validity) {
        case JavaChecker::Result::Validity::Valid:
            setJavaStatus(JavaStatus::Working);
            break;
        case JavaChecker::Result::Validity::InvalidOutput:
            setJavaStatus(JavaStatus::InvalidOutput);
            break;
        case JavaChecker::Result::Validity::Errored:
            setJavaStatus(JavaStatus::FailedToStart);
            break;
    }
    updateThresholds();
    m_checker.reset();
    if (!m_queuedCheck.isNull()) {
        const QString queued = m_queuedCheck;
        m_queuedCheck = QString();
        checkJavaPath(queued);
    }
}

void JavaWizardWidget::checkJavaPathOnEdit(const QString& path)
{
    const QString resolved = FS::ResolveExecutable(path);
    if (QFileInfo(resolved).baseName().toLower().contains(QLatin1String("java"))) {
        checkJavaPath(path);
    } else if (!m_checker) {
        setJavaStatus(JavaStatus::Unchecked);
    }
}

void JavaWizardWidget::javaPathEdited(const QString& path)
{
    checkJavaPathOnEdit(path);
}

void JavaWizardWidget::javaVersionSelected(BaseVersion::Ptr version)
{
    auto java = std::dynamic_pointer_cast<JavaInstall>(version);
    if (!java)
        return;
    const bool permGen = java->version.needsPermGen();
    labelPermGen->setVisible(permGen);
    permGenSpinBox->setVisible(permGen);
    javaPathTextBox->setText(java->path);
    checkJavaPath(java->path);
}

void JavaWizardWidget::on_javaBrowseBtn_clicked()
{
    const QString chosen = FileDialogs::openFile(this, tr("Find Java executable"), QString(),
                                                        QStringLiteral("Java (%1)").arg(JavaUtils::javaExecutable));
    if (chosen.isEmpty())
        return;
    const QString path = FS::NormalizePath(chosen);
    javaPathTextBox->setText(path);
    checkJavaPath(path);
}

void JavaWizardWidget::on_javaStatusBtn_clicked()
{
    const QString failure = tr("Java test failure");
    switch (m_status) {
        case JavaStatus::Unchecked:
            checkJavaPath(javaPathTextBox->text());
            return;
        case JavaStatus::Probing:
            return;
        case JavaStatus::Working:
            JavaCommon::showResultBox(this, tr("Java test success"),
                                      tr("Java test succeeded!<br />Platform reported: %1<br />Java version reported: %2<br />")
                                          .arg(m_result.realArchitecture.toHtmlEscaped(), m_result.version.toString().toHtmlEscaped()),
                                      QMessageBox::Information);
            return;
        case JavaStatus::NoExecutable:
            JavaCommon::showResultBox(this, failure, tr("The specified file either doesn't exist or is not a proper executable."),
                                      QMessageBox::Critical);
            return;
        case JavaStatus::FailedToStart: {
            QString text = tr("The specified Java binary didn't start properly.<br />");
            if (!m_result.stderrLog.isEmpty())
                text += QStringLiteral("<font color=\"red\">%1</font>").arg(JavaCommon::htmlLines(m_result.stderrLog));
            JavaCommon::showResultBox(this, failure, text, QMessageBox::Critical);
            return;
        }
        case JavaStatus::InvalidOutput: {
            QString text = tr("The specified Java binary returned unexpected results:<br />");
            if (!m_result.stdoutLog.isEmpty())
                text += QStringLiteral("<font color=\"red\">%1</font>").arg(JavaCommon::htmlLines(m_result.stdoutLog));
            JavaCommon::showResultBox(this, failure, text, QMessageBox::Critical);
            return;
        }
    }
}

void JavaWizardWidget::javaDownloadBtn_clicked()
{
    auto* dialog = new Java::InstallDialog(QString(), nullptr, this);
    DialogRunner::exec(dialog);
    dialog->deleteLater();
}

void JavaWizardWidget::onSpinBoxValueChanged(int)
{
    m_memoryTimer->start();
}

void JavaWizardWidget::memoryValueChanged()
{
    const int minMem = minMemSpinBox->value();
    const int maxMem = maxMemSpinBox->value();
    const int permGen = permGenSpinBox->value();
    if (minMem == m_minMem && maxMem == m_maxMem && permGen == m_permGen)
        return;
    m_minMem = minMem;
    m_maxMem = maxMem;
    m_permGen = permGen;
    checkJavaPathOnEdit(javaPathTextBox->text());
    updateThresholds();
}

void JavaWizardWidget::updateThresholds()
{
    QString tooltip;
    const QIcon* icon = &m_goodIcon;
    const auto max = static_cast<uint64_t>(std::max(m_maxMem, 0));
    if (max >= m_totalMemory) {
        icon = &m_badIcon;
        tooltip = tr("Your maximum memory allocation exceeds your system memory capacity.");
    } else if (m_maxMem > m_totalMemory * 0.9) {
        icon = &m_yellowIcon;
        tooltip = tr("Your maximum memory allocation approaches your system memory capacity.");
    } else if (m_maxMem < m_minMem) {
        icon = &m_yellowIcon;
        tooltip = tr("Your maximum memory allocation is smaller than the minimum value");
    } else if (autodownloadCheckBox->isChecked() || m_maxMem <= 2048 || m_result.is64Bit) {
        icon = &m_goodIcon;
    } else {
        icon = &m_badIcon;
        tooltip = tr("You are exceeding the maximum allocation supported by 32-bit installations of Java.");
    }
    const int size = QFontInfo(labelMaxMemIcon->font()).pixelSize();
    labelMaxMemIcon->setPixmap(icon->pixmap(size, size));
    labelMaxMemIcon->setToolTip(tooltip);
}
