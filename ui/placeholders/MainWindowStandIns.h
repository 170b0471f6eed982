#pragma once

// Stand-ins for the instance dialogs the main window hosts in place, until the real dialogs land:
// the same class names, constructors and results, with a bare form (a name box, a group box and
// the OK and Cancel buttons) so that the hosting can run against them.

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <memory>

#include "BaseInstance.h"
#include "InstanceCopyPrefs.h"
#include "InstanceTask.h"
#include "ModPlatformProvider.h"
#include "ModPlatformTypes.h"
#include "QObjectPtr.h"

class MinecraftInstance;
class ResourceDownloadTask;

namespace MainWindowStandIns {

// The common form: OK accepts, Cancel rejects; embedded, both report through the callback.
class EmbeddedDialog : public QDialog {
    Q_OBJECT
public:
    EmbeddedDialog(QWidget* parent, bool embedded, const QString& title) : QDialog(parent), m_embedded(embedded)
    {
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        m_name = new QLineEdit(this);
        m_name->setObjectName(QStringLiteral("instNameTextBox"));
        layout->addWidget(m_name);
        m_group = new QComboBox(this);
        m_group->setObjectName(QStringLiteral("groupBox"));
        m_group->setEditable(true);
        layout->addWidget(m_group);
        layout->addStretch(1);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->setObjectName(QStringLiteral("buttonBox"));
        if (embedded)
            buttons->button(QDialogButtonBox::Cancel)->setText(tr("&Back"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
    }

    void accept() override
    {
        if (m_embedded)
            finishEmbedded(QDialog::Accepted);
        else
            QDialog::accept();
    }
    void reject() override
    {
        if (m_embedded)
            finishEmbedded(QDialog::Rejected);
        else
            QDialog::reject();
    }

protected:
    virtual void finishEmbedded(int result) = 0;

    bool m_embedded;
    QLineEdit* m_name = nullptr;
    QComboBox* m_group = nullptr;
};

}  // namespace MainWindowStandIns

class NewInstanceDialog : public MainWindowStandIns::EmbeddedDialog {
    Q_OBJECT
public:
    explicit NewInstanceDialog(const QString& initialGroup,
                               const QString& url = {},
                               const QMap<QString, QString>& extraInfo = {},
                               QWidget* parent = nullptr,
                               bool embedded = false)
        : EmbeddedDialog(parent, embedded, tr("New Instance"))
    {
        Q_UNUSED(url)
        Q_UNUSED(extraInfo)
        m_group->setCurrentText(initialGroup);
    }
    ~NewInstanceDialog() override = default;

    void setSuggestedPack(const QString& name = {}, InstanceTask* task = nullptr)
    {
        m_task.reset(task);
        m_name->setPlaceholderText(name);
        m_packVersion.clear();
    }
    void setSuggestedPack(const QString& name, const QString& version, InstanceTask* task = nullptr)
    {
        setSuggestedPack(name, task);
        m_packVersion = version;
    }
    InstanceTask* takeTask() { return m_task.release(); }
    QString instName() const
    {
        const QString typed = m_name->text().trimmed();
        return typed.isEmpty() ? m_name->placeholderText().trimmed() : typed;
    }
    QString instGroup() const { return m_group->currentText(); }
    QString iconKey() const { return m_iconKey; }
    QString suggestedName() const { return m_name->placeholderText().trimmed(); }
    QString packVersion() const { return m_packVersion; }

Q_SIGNALS:
    void embeddedFinished(int result);

protected:
    void finishEmbedded(int result) override { Q_EMIT embeddedFinished(result); }

private:
    std::unique_ptr<InstanceTask> m_task;
    QString m_iconKey = QStringLiteral("default");
    QString m_packVersion;
};

class CopyInstanceDialog : public MainWindowStandIns::EmbeddedDialog {
    Q_OBJECT
public:
    CopyInstanceDialog(BaseInstance* original, QWidget* parent = nullptr, bool embedded = false)
        : EmbeddedDialog(parent, embedded, tr("Copy Instance")), m_iconKey(original ? original->iconKey() : QString())
    {
        if (original)
            m_name->setText(tr("Copy of %1").arg(original->name()));
    }

    QString instanceName() const { return m_name->text().trimmed(); }
    QString iconKey() const { return m_iconKey; }
    QString instanceGroup() const { return m_group->currentText(); }
    const InstanceCopyPrefs& selectedOptions() const { return m_options; }

Q_SIGNALS:
    void embeddedFinished(int result);

protected:
    void finishEmbedded(int result) override { Q_EMIT embeddedFinished(result); }

private:
    QString m_iconKey;
    InstanceCopyPrefs m_options;
};

class ExportInstanceDialog : public MainWindowStandIns::EmbeddedDialog {
    Q_OBJECT
public:
    ExportInstanceDialog(BaseInstance* instance, QWidget* parent = nullptr, bool embedded = false)
        : EmbeddedDialog(parent, embedded, tr("Export Instance"))
    {
        Q_UNUSED(instance)
    }

Q_SIGNALS:
    void embeddedFinished(int result);

protected:
    void finishEmbedded(int result) override { Q_EMIT embeddedFinished(result); }
};

class ExportPackDialog : public MainWindowStandIns::EmbeddedDialog {
    Q_OBJECT
public:
    ExportPackDialog(MinecraftInstance* instance,
                     QWidget* parent = nullptr,
                     ModPlatform::ResourceProvider provider = ModPlatform::ResourceProvider::Modrinth,
                     bool embedded = false)
        : EmbeddedDialog(parent, embedded, tr("Export Pack")), m_provider(provider)
    {
        Q_UNUSED(instance)
    }

Q_SIGNALS:
    void embeddedFinished(int result);

protected:
    void finishEmbedded(int result) override { Q_EMIT embeddedFinished(result); }

private:
    ModPlatform::ResourceProvider m_provider;
};

class CreateShortcutDialog : public MainWindowStandIns::EmbeddedDialog {
    Q_OBJECT
public:
    CreateShortcutDialog(BaseInstance* instance, QWidget* parent = nullptr, bool embedded = false)
        : EmbeddedDialog(parent, embedded, tr("Create Shortcut"))
    {
        Q_UNUSED(instance)
    }

    // The real dialog writes the desktop entry here.
    void createShortcut() {}

Q_SIGNALS:
    void embeddedFinished(int result);

protected:
    void finishEmbedded(int result) override { Q_EMIT embeddedFinished(result); }
};

class Resource;
class ResourceFolderModel;

class ResourceUpdateDialog : public QDialog {
    Q_OBJECT
public:
    ResourceUpdateDialog(QWidget* parent,
                         BaseInstance* instance,
                         ResourceFolderModel* resourceModel,
                         QList<Resource*>& candidates,
                         bool includeDeps,
                         QList<ModPlatform::ModLoaderType> loaders)
        : QDialog(parent)
    {
        Q_UNUSED(instance)
        Q_UNUSED(resourceModel)
        Q_UNUSED(candidates)
        Q_UNUSED(includeDeps)
        Q_UNUSED(loaders)
    }

    // The real dialog asks the platforms; this one finds nothing to update.
    void checkCandidates() { m_noUpdates = true; }
    bool wasAborted() const { return m_aborted; }
    bool hasNoUpdates() const { return m_noUpdates; }
    QList<shared_qobject_ptr<ResourceDownloadTask>> getTasks() { return {}; }

private:
    bool m_aborted = false;
    bool m_noUpdates = false;
};
