/*
 * Builds a column of memory spin boxes, Java check boxes and a path edit, and keeps a verdict on
 * the path with a platform string. The controls are public members that the owner reads and writes
 * directly; only the verdict and the platform sit behind accessors. Typing a path sets the verdict
 * at once, while setCheckResult overwrites both from outside, so the last of the two to run wins.
 */
#pragma once

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>

#include "FileSystem.h"

// Stands in for the Java settings widget of the settings pages until it lands: the memory spin
// boxes, the automatic-Java check boxes and the path edit with the object names the wizard's
// Java page relies on. A path "checks" good when it resolves to an executable; the real widget
// probes it.
class JavaWizardWidget : public QWidget {
public:
    // Typing yields only NotSet, DoesNotExist or Good; the other values can come only through
    // setCheckResult.
    enum class JavaStatus { NotSet, Pending, Good, DoesNotExist, DoesNotStart, ReturnedInvalidData };

    explicit JavaWizardWidget(QWidget* parent = nullptr, bool javaDownloads = true) : QWidget(parent)
    {
        setObjectName(QStringLiteral("javaSettingsWidget"));
        auto* layout = new QVBoxLayout(this);
        layout->setObjectName(QStringLiteral("verticalLayout"));
        auto* memory = new QGroupBox(this);
        memory->setObjectName(QStringLiteral("memoryGroupBox"));
        auto* grid = new QGridLayout(memory);
        // The range is set here, before a value arrives, because a fresh QSpinBox stops at 99 and
        // would cut larger amounts. The step counts from the current value, so 8 with a step of
        // 128 goes to 136.
        auto spin = [memory](const char* name, int min, int step) {
            auto* box = new QSpinBox(memory);
            box->setObjectName(QString::fromLatin1(name));
            box->setSuffix(QStringLiteral(" MiB"));
            box->setRange(min, 1048576);
            box->setSingleStep(step);
            return box;
        };
        minMemSpinBox = spin("minMemSpinBox", 8, 128);
        maxMemSpinBox = spin("maxMemSpinBox", 8, 128);
        permGenSpinBox = spin("permGenSpinBox", 4, 8);
        // Hidden but still created, so initialize can fill it and its value can be read like the
        // others.
        permGenSpinBox->hide();
        grid->addWidget(minMemSpinBox, 0, 1);
        grid->addWidget(maxMemSpinBox, 1, 1);
        grid->addWidget(permGenSpinBox, 2, 1);
        layout->addWidget(memory);
        autodetectJavaCheckBox = new QCheckBox(this);
        autodetectJavaCheckBox->setObjectName(QStringLiteral("autodetectJavaCheckBox"));
        autodetectJavaCheckBox->setChecked(true);
        layout->addWidget(autodetectJavaCheckBox);
        if (javaDownloads) {
            autodownloadCheckBox = new QCheckBox(this);
            autodownloadCheckBox->setObjectName(QStringLiteral("autodownloadCheckBox"));
            layout->addWidget(autodownloadCheckBox);
            // Turning autodetection off also unticks the download box; turning it on again only
            // enables the box and does not bring the tick back.
            connect(autodetectJavaCheckBox, &QCheckBox::toggled, autodownloadCheckBox, [this](bool on) {
                autodownloadCheckBox->setEnabled(on);
                if (!on)
                    autodownloadCheckBox->setChecked(false);
            });
        }
        javaPathTextBox = new QLineEdit(this);
        javaPathTextBox->setObjectName(QStringLiteral("javaPathTextBox"));
        layout->addWidget(javaPathTextBox);
        // textEdited fires for the user's typing but not for setText, so a path filled in by code
        // leaves the status as it was. The platform is cleared because it belonged to the previous
        // path.
        connect(javaPathTextBox, &QLineEdit::textEdited, this, [this](const QString& path) {
            m_status = path.isEmpty()                          ? JavaStatus::NotSet
                       : FS::ResolveExecutable(path).isEmpty() ? JavaStatus::DoesNotExist
                                                               : JavaStatus::Good;
            m_platform.clear();
        });
        retranslate();
    }

    // Values outside a box's range are clamped: initialize(4, 4096, 2) leaves 8, 4096 and 4.
    void initialize(int minMem, int maxMem, int permGen)
    {
        minMemSpinBox->setValue(minMem);
        maxMemSpinBox->setValue(maxMem);
        permGenSpinBox->setValue(permGen);
    }
    void retranslate()
    {
        autodetectJavaCheckBox->setText(tr("Autodetect Java version"));
        // The box is null when the widget was built without Java downloads.
        if (autodownloadCheckBox)
            autodownloadCheckBox->setText(tr("Auto-download Mojang Java"));
    }
    void refresh() {}

    JavaStatus status() const { return m_status; }
    QString platform() const { return m_platform; }
    // What the real widget learns from its probe.
    void setCheckResult(JavaStatus status, const QString& platform)
    {
        m_status = status;
        m_platform = platform;
    }

    QSpinBox* minMemSpinBox;
    QSpinBox* maxMemSpinBox;
    QSpinBox* permGenSpinBox;
    QCheckBox* autodetectJavaCheckBox;
    QCheckBox* autodownloadCheckBox = nullptr;
    QLineEdit* javaPathTextBox;

private:
    JavaStatus m_status = JavaStatus::NotSet;
    QString m_platform;
};
