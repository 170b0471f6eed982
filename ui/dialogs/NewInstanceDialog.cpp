#include "NewInstanceDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "ApplicationServices.h"
#include "InstanceList.h"
#include "InstanceTask.h"
#include "ShellServices.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/IconPickerDialog.h"
#include "icons/IconList.h"
#include "pages/BasePage.h"
#include "pages/PageContainer.h"
#include "pages/PageView.h"
#include "pages/modplatform/CustomPage.h"
#include "pages/modplatform/ImportFTBPage.h"
#include "pages/modplatform/ImportPage.h"
#include "pages/modplatform/ModpackProviderBasePage.h"
#include "pages/modplatform/TemplatesPage.h"
#include "pages/modplatform/atlauncher/AtlPage.h"
#include "pages/modplatform/flame/FlamePage.h"
#include "pages/modplatform/ftb/FtbPage.h"
#include "pages/modplatform/legacy_ftb/Page.h"
#include "pages/modplatform/modrinth/ModrinthPage.h"
#include "pages/modplatform/technic/TechnicPage.h"
#include "settings/SettingsObject.h"
#include "ui_NewInstanceDialog.h"
#include "widgets/OpeningSize.h"
#include "widgets/TarvelUI.h"
#include "widgets/WindowTitleBar.h"

namespace {
const QString GeometryKey = QStringLiteral("NewInstanceGeometry");
const QString DefaultIcon = QStringLiteral("default");

IconList* iconStore()
{
    auto* services = Tarvel::services();
    return services ? dynamic_cast<IconList*>(services->instanceIcons()) : nullptr;
}

QIcon iconFor(const QString& key)
{
    if (IconList* icons = iconStore())
        return icons->getIcon(key);
    if (auto* shell = Tarvel::shellServices())
        return shell->instanceIcon(key);
    return QIcon();
}

SettingsObjectPtr globalSettings()
{
    auto* services = Tarvel::services();
    return services ? services->settings() : nullptr;
}
}  // namespace

NewInstanceDialog::NewInstanceDialog(const QString& initialGroup,
                                     const QString& url,
                                     const QMap<QString, QString>& extraInfo,
                                     QWidget* parent,
                                     bool embedded)
    : QDialog(parent), ui(new Ui::NewInstanceDialog), m_embedded(embedded)
{
    ui->setupUi(this);
    setWindowIcon(QIcon::fromTheme(QStringLiteral("new")));

    ui->iconButton->setIcon(iconFor(m_iconKey));

    QStringList groups;
    if (auto* shell = Tarvel::shellServices(); shell && shell->instanceList())
        groups = shell->instanceList()->getGroups();
    groups.prepend(QString());
    ui->groupBox->addItems(groups);
    int groupIndex = int(groups.indexOf(initialGroup));
    if (groupIndex < 0) {
        ui->groupBox->insertItem(1, initialGroup);
        groupIndex = 1;
    }
    ui->groupBox->setCurrentIndex(groupIndex);
    ui->groupBox->lineEdit()->setPlaceholderText(tr("No group"));

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Help | QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));

    m_container = new PageContainer(this, QString(), this);
    m_container->setObjectName(QStringLiteral("pageContainer"));
    m_container->pageList()->setProperty("_kde_side_panel_view", false);
    m_container->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_container->layout()->setContentsMargins(0, 0, 0, 0);
    ui->verticalLayout->insertWidget(1, m_container);
    m_container->setCaptionText(tr("SOURCE"));
    m_container->addButtonRow(m_buttons);

    connect(m_container, &PageContainer::selectedPageChanged, this, [this] { updateDialogState(); });

    QPushButton* ok = m_buttons->button(QDialogButtonBox::Ok);
    QPushButton* cancel = m_buttons->button(QDialogButtonBox::Cancel);
    ok->setText(embedded ? tr("&Create Instance") : tr("OK"));
    cancel->setText(embedded ? tr("&Back") : tr("Cancel"));
    m_buttons->button(QDialogButtonBox::Help)->setText(tr("Help"));
    connect(ok, &QPushButton::clicked, this, &NewInstanceDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &NewInstanceDialog::reject);
    connect(m_buttons->button(QDialogButtonBox::Help), &QPushButton::clicked, m_container, &PageContainer::help);

    if (!url.isEmpty()) {
        m_container->selectPage(QStringLiteral("import"));
        if (m_importPage) {
            m_importPage->setSourceText(url);
            m_importPage->setExtraInfo(extraInfo);
        }
    }

    updateDialogState();

    if (embedded) {
        m_container->headerPrefix = tr("New Instance");
        m_container->updateHeaderText();
        Tarvel::UI::attachHoverAnimation(ok);
        Tarvel::UI::attachHoverAnimation(cancel);
    } else {
        const SettingsObjectPtr settings = globalSettings();
        const QVariant geometry = settings ? settings->get(GeometryKey) : QVariant();
        Tarvel::UI::openRoomy(this);
        if (geometry.isValid())
            restoreGeometry(QByteArray::fromBase64(geometry.toString().toLatin1()));
        WindowTitleBar::applyTo(this, false);
    }
    connect(m_container, &PageContainer::selectedPageChanged, this, &NewInstanceDialog::selectedPageChanged);
}

void NewInstanceDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // What the user types at once is the name; shown in place, nothing else would bring the
    // keyboard here. Not again when the window system shows the window once more.
    if (!event->spontaneous())
        ui->instNameTextBox->setFocus(Qt::OtherFocusReason);
}

NewInstanceDialog::~NewInstanceDialog()
{
    // The pages hold the dialog; they go before its state does. A focused button that dies
    // looks for the dialog's other buttons, so the focus leaves before the tree comes down.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    delete m_container;
    m_container = nullptr;
    delete ui;
}

QList<BasePage*> NewInstanceDialog::getPages()
{
    m_importPage = new ImportPage(this);
    QList<BasePage*> pages = {new CustomPage(this), new TemplatesPage(this), m_importPage};
    // The modpack platforms' pages follow in this order as their platforms land: ATLauncher,
    // CurseForge (only with an API key), FTB, FTB Legacy, FTB App Import, Modrinth, Technic.
    pages.append(new AtlPage(this));
    auto* services = Tarvel::services();
    if (services && !services->getFlameAPIKey().isEmpty())
        pages.append(new FlamePage(this));
    pages.append(new FtbPage(this));
    pages.append(new LegacyFTB::Page(this));
    pages.append(new FTBImportAPP::ImportFTBPage(this));
    pages.append(new ModrinthPage(this));
    pages.append(new TechnicPage(this));
    return pages;
}

QString NewInstanceDialog::dialogTitle()
{
    return tr("New Instance");
}

void NewInstanceDialog::updateDialogState()
{
    if (QPushButton* ok = m_buttons ? m_buttons->button(QDialogButtonBox::Ok) : nullptr)
        ok->setEnabled(m_creationTask && !instName().isEmpty());
}

void NewInstanceDialog::setSuggestedPack(const QString& name, InstanceTask* task)
{
    m_creationTask.reset(task);
    ui->instNameTextBox->setPlaceholderText(name);
    m_packVersion.clear();
    if (!task) {
        ui->iconButton->setIcon(iconFor(m_iconKey));
        m_importIcon = false;
    }
    updateDialogState();
}

void NewInstanceDialog::setSuggestedPack(const QString& name, const QString& version, InstanceTask* task)
{
    m_creationTask.reset(task);
    ui->instNameTextBox->setPlaceholderText(name);
    m_packVersion = version;
    updateDialogState();
}

void NewInstanceDialog::setSuggestedIcon(const QString& key)
{
    if (key == DefaultIcon)
        return;
    ui->iconButton->setIcon(iconFor(key));
    m_importIcon = false;
}

void NewInstanceDialog::suggestIconFile(const QString& path, const QString& name)
{
    m_importIcon = true;
    m_importIconPath = path;
    m_importIconName = name;
    ui->iconButton->setIcon(QIcon(path));
}

InstanceTask* NewInstanceDialog::takeTask()
{
    return m_creationTask.release();
}

QString NewInstanceDialog::instName() const
{
    const QString typed = ui->instNameTextBox->text().trimmed();
    if (!typed.isEmpty())
        return typed;
    return ui->instNameTextBox->placeholderText().trimmed();
}

QString NewInstanceDialog::instGroup() const
{
    return ui->groupBox->currentText();
}

QString NewInstanceDialog::iconKey() const
{
    return m_iconKey;
}

QString NewInstanceDialog::suggestedName() const
{
    return ui->instNameTextBox->placeholderText().trimmed();
}

QString NewInstanceDialog::packVersion() const
{
    return m_packVersion;
}

void NewInstanceDialog::importIconNow()
{
    if (m_importIcon) {
        if (IconList* icons = iconStore())
            icons->installIcon(m_importIconPath, m_importIconName);
        const qsizetype dot = m_importIconName.lastIndexOf(QLatin1Char('.'));
        m_iconKey = dot < 0 ? m_importIconName : m_importIconName.left(dot);
        m_importIcon = false;
    }
    storeGeometry();
}

void NewInstanceDialog::storeGeometry()
{
    if (const SettingsObjectPtr settings = globalSettings())
        settings->set(GeometryKey, QString::fromLatin1(saveGeometry().toBase64()));
}

void NewInstanceDialog::closePages()
{
    if (m_container)
        m_container->applyAllForClose();
}

void NewInstanceDialog::accept()
{
    if (!m_embedded)
        storeGeometry();
    importIconNow();
    closePages();
    if (m_embedded)
        Q_EMIT embeddedFinished(QDialog::Accepted);
    else
        QDialog::accept();
}

void NewInstanceDialog::reject()
{
    if (!m_embedded)
        storeGeometry();
    closePages();
    if (m_embedded)
        Q_EMIT embeddedFinished(QDialog::Rejected);
    else
        QDialog::reject();
}

void NewInstanceDialog::on_iconButton_clicked()
{
    importIconNow();
    IconPickerDialog picker(this);
    picker.preselect(m_iconKey);
    if (DialogRunner::exec(&picker) != QDialog::Accepted)
        return;
    m_iconKey = picker.selectedIconKey;
    ui->iconButton->setIcon(iconFor(m_iconKey));
    m_importIcon = false;
}

void NewInstanceDialog::on_instNameTextBox_textChanged(const QString& text)
{
    Q_UNUSED(text)
    updateDialogState();
}

void NewInstanceDialog::selectedPageChanged(BasePage* previous, BasePage* selected)
{
    updateDialogState();
    // The search text follows the user from one modpack platform to the next.
    if (auto* left = dynamic_cast<ModpackProviderBasePage*>(previous))
        m_searchTerm = left->getSerachTerm();
    if (auto* shown = dynamic_cast<ModpackProviderBasePage*>(selected))
        shown->setSearchTerm(m_searchTerm);
}
