/*
 * Shows the saved templates and turns the selected one into a copy task for the new instance
 * dialog. Opening the page calls refresh, which reads the templates, rebuilds the list and ends in
 * suggestCurrent, the same method a selection change calls. List items carry only a folder name,
 * and currentTemplate uses it to find the full entry in m_templates, so the list and m_templates
 * have to be renewed together. Deleting asks first and then runs refresh again.
 */
#include "TemplatesPage.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ApplicationServices.h"
#include "FileSystem.h"
#include "InstanceCopyPrefs.h"
#include "InstanceCopyTask.h"
#include "NullInstance.h"
#include "ShellServices.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/NewInstanceDialog.h"
#include "icons/IconList.h"
#include "settings/INISettingsObject.h"

namespace {
QIcon iconFor(const QString& key)
{
    auto* services = Tarvel::services();
    // The cast gives null when the icon service is missing or of another type; then the shell is
    // asked, and without a shell the icon stays empty.
    if (auto* icons = services ? dynamic_cast<IconList*>(services->instanceIcons()) : nullptr)
        return icons->getIcon(key);
    if (auto* shell = Tarvel::shellServices())
        return shell->instanceIcon(key);
    return QIcon();
}

// A folder name that can only mean a folder directly inside the templates folder.
bool isPlainFolderName(const QString& id)
{
    return !id.isEmpty() && !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\')) && !id.contains(QLatin1String(".."));
}
}  // namespace

TemplatesPage::TemplatesPage(NewInstanceDialog* dialog, QWidget* parent) : QWidget(parent), m_dialog(dialog)
{
    setObjectName(QStringLiteral("TemplatesPage"));
    auto* layout = new QVBoxLayout(this);

    m_emptyLabel = new QLabel(this);
    m_emptyLabel->setObjectName(QStringLiteral("templatesEmptyLabel"));
    m_emptyLabel->setWordWrap(true);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_emptyLabel);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("templatesList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAlternatingRowColors(true);
    layout->addWidget(m_list, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_deleteButton = new QPushButton(QIcon::fromTheme(QStringLiteral("delete")), QString(), this);
    m_deleteButton->setObjectName(QStringLiteral("deleteTemplateButton"));
    // Nothing is selected yet; suggestCurrent enables the button once a template is chosen.
    m_deleteButton->setEnabled(false);
    buttons->addWidget(m_deleteButton);
    layout->addLayout(buttons);

    connect(m_list, &QListWidget::itemSelectionChanged, this, &TemplatesPage::suggestCurrent);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TemplatesPage::itemDoubleClicked);
    connect(m_deleteButton, &QPushButton::clicked, this, &TemplatesPage::deleteSelected);
    // The label and the button are created without text and get it here, so both must exist before
    // this call.
    retranslate();
}

TemplatesPage::~TemplatesPage() = default;

void TemplatesPage::retranslate()
{
    m_emptyLabel->setText(tr("No templates yet.") + QStringLiteral("\n\n") +
                          tr("Right-click an instance and choose \"Save as template…\" to create one."));
    m_deleteButton->setText(tr("Delete template"));
}

void TemplatesPage::openedImpl()
{
    refresh();
}

void TemplatesPage::refresh()
{
    m_templates = Templates::listTemplates();
    {
        // Filling the list is no choice of the user's; the suggestion follows once, below.
        const QSignalBlocker blocker(m_list);
        m_list->clear();
        for (const Templates::TemplateInfo& info : m_templates) {
            QStringList details;
            if (!info.mcVersion.isEmpty())
                details << tr("Minecraft %1").arg(info.mcVersion);
            if (!info.loaderName.isEmpty())
                details << info.loaderName;
            // The mod count is always present, the other details only when known. A line may read
            // "Sky  —  Minecraft 1.20.1 · Fabric · 42 mod(s)", or just "Sky  —  42 mod(s)".
            details << tr("%n mod(s)", nullptr, info.modCount);
            auto* item = new QListWidgetItem(info.name + QStringLiteral("  —  ") + details.join(QStringLiteral(" · ")), m_list);
            // The key for currentTemplate: the visible text is translated and two templates may
            // share a name.
            item->setData(Qt::UserRole, info.folderName);
            if (!info.iconKey.isEmpty())
                item->setIcon(iconFor(info.iconKey));
        }
    }
    m_emptyLabel->setVisible(m_templates.isEmpty());
    m_list->setVisible(!m_templates.isEmpty());
    // The rebuilt list has no selection, so on an open page this disables the delete button and
    // withdraws the earlier suggestion.
    suggestCurrent();
}

std::optional<Templates::TemplateInfo> TemplatesPage::currentTemplate() const
{
    QListWidgetItem* item = m_list->currentItem();
    // The current item is the one with the keyboard focus and can stay current after it was
    // deselected, so both conditions are needed.
    if (!item || !item->isSelected())
        return std::nullopt;
    const QString id = item->data(Qt::UserRole).toString();
    for (const Templates::TemplateInfo& info : m_templates) {
        if (info.folderName == id)
            return info;
    }
    return std::nullopt;
}

void TemplatesPage::suggestCurrent()
{
    // The dialog holds one suggestion, so a page that is not open must not replace it.
    if (!isOpen)
        return;
    const std::optional<Templates::TemplateInfo> chosen = currentTemplate();
    m_deleteButton->setEnabled(chosen.has_value());
    if (!chosen) {
        m_dialog->setSuggestedPack();
        return;
    }
    auto* services = Tarvel::services();
    SettingsObjectPtr global = services ? services->settings() : nullptr;
    // The template folder is read as an instance of its own, with the settings from its
    // instance.cfg; this gives the copy task a source to work from.
    auto settings = std::make_shared<INISettingsObject>(QDir(chosen->path).filePath(QStringLiteral("instance.cfg")));
    BaseInstance::Ptr source(new NullInstance(global, settings, chosen->path));

    InstanceCopyPrefs prefs;
    // The whole content of the template is taken over, but not its playtime, so the new instance
    // starts counting from zero.
    prefs.copySaves = true;
    prefs.keepPlaytime = false;
    prefs.copyGameOptions = true;
    prefs.copyResPacks = true;
    prefs.copyShaderPacks = true;
    prefs.copyServers = true;
    prefs.copyMods = true;
    prefs.copyScreenshots = true;
    // Links stay off because linked files are shared: changing one in the new instance would
    // change the template too.
    prefs.symbolicLinks = false;
    prefs.recursiveLink = false;
    prefs.hardLinks = false;
    prefs.dontLinkSaves = false;
    prefs.useClone = false;

    m_dialog->setSuggestedPack(chosen->name, new InstanceCopyTask(source, prefs));
    m_dialog->setSuggestedIcon(chosen->iconKey);
    // Moved only after the new task has been built from it and handed over. The assignment drops
    // the page's reference to the previous source, which the dialog's earlier task was built on.
    m_sourceInstance = std::move(source);
}

void TemplatesPage::itemDoubleClicked(QListWidgetItem* item)
{
    Q_UNUSED(item)
    suggestCurrent();
    // Decided by the selection and not by the clicked item, because a double click with a modifier
    // key can leave the item deselected. The dialog then stays open.
    if (currentTemplate())
        m_dialog->accept();
}

void TemplatesPage::deleteSelected()
{
    // This is a copy, so it remains valid if m_templates is refilled while the question is open.
    const std::optional<Templates::TemplateInfo> chosen = currentTemplate();
    if (!chosen)
        return;
    QMessageBox box(QMessageBox::Question, tr("Delete template"),
                    tr("Delete the template \"%1\"? This cannot be undone.").arg(chosen->name), QMessageBox::Yes | QMessageBox::No, this);
    box.setTextFormat(Qt::PlainText);  // the name may come from a pack
    // Pressing Enter without reading keeps the template.
    box.setDefaultButton(QMessageBox::No);
    if (DialogRunner::exec(&box) != QMessageBox::Yes)
        return;
    if (isPlainFolderName(chosen->folderName)) {
        const QString folder = QDir(Templates::templatesFolder()).filePath(chosen->folderName);
        if (QFileInfo::exists(folder))
            FS::deletePath(folder);
    }
    // Runs whether or not the folder could be removed, so the list shows what listTemplates
    // reports now and not what was expected.
    refresh();
}
