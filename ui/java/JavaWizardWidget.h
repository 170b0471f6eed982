#pragma once

#include <QIcon>
#include <QTimer>
#include <QWidget>
#include <cstdint>

#include "BaseVersion.h"
#include "JavaChecker.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QSpinBox;
class QToolButton;
class QVBoxLayout;
class VersionSelectWidget;

// The Java step of the first-run wizard: leave Java to the launcher or pick one by hand, and
// set the memory. Every path chosen or typed is probed in the background; the status button
// shows the outcome. Owned by the wizard's Java page, which reads its controls.
class JavaWizardWidget : public QWidget {
    Q_OBJECT
public:
    enum class JavaStatus { Unchecked, Probing, Working, NoExecutable, FailedToStart, InvalidOutput };

    // Without Java downloads in this build, auto-download and "Download Java" stay hidden.
    explicit JavaWizardWidget(QWidget* parent = nullptr, bool javaDownloads = true);
    ~JavaWizardWidget() override;

    void setupUi();
    void retranslate();

    // The wizard page's start: the stored memory values become the last seen ones and fill the
    // spin boxes.
    void initialize(int minMem, int maxMem, int permGen);
    // Binds the Java list to the application's installed Javas and reloads it.
    void refresh();

    JavaStatus status() const { return m_status; }
    // "32" or "64" from the last probe.
    QString platform() const { return m_result.architecture; }
    const JavaChecker::Result& lastResult() const { return m_result; }
    // The machine's figure is read at construction; this replaces it.
    void setTotalMemoryMiB(uint64_t total) { m_totalMemory = total; }

    void checkJavaPath(const QString& path);
    void checkJavaPathOnEdit(const QString& path);
    void updateThresholds();

    QVBoxLayout* verticalLayout = nullptr;
    QGroupBox* memoryGroupBox = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QLabel* labelMinMem = nullptr;
    QSpinBox* minMemSpinBox = nullptr;
    QLabel* labelMaxMem = nullptr;
    QSpinBox* maxMemSpinBox = nullptr;
    QLabel* labelMaxMemIcon = nullptr;
    QLabel* labelPermGen = nullptr;
    QSpinBox* permGenSpinBox = nullptr;
    QGroupBox* autoJavaGroupBox = nullptr;
    QVBoxLayout* veriticalJavaLayout = nullptr;
    QCheckBox* autodetectJavaCheckBox = nullptr;
    QCheckBox* autodownloadCheckBox = nullptr;
    QHBoxLayout* horizontalBtnLayout = nullptr;
    QPushButton* javaDownloadBtn = nullptr;
    VersionSelectWidget* m_versionWidget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLineEdit* javaPathTextBox = nullptr;
    QPushButton* javaBrowseBtn = nullptr;
    QToolButton* javaStatusBtn = nullptr;

public Q_SLOTS:
    void onSpinBoxValueChanged(int);
    void memoryValueChanged();
    void javaPathEdited(const QString& path);
    void javaVersionSelected(BaseVersion::Ptr version);
    void on_javaBrowseBtn_clicked();
    void on_javaStatusBtn_clicked();
    void javaDownloadBtn_clicked();
    void checkFinished(const JavaChecker::Result& result);

private:
    void setJavaStatus(JavaStatus status);
    void autodownloadToggled(bool on);
    bool permGenShown() const;

    JavaStatus m_status = JavaStatus::Unchecked;
    QIcon m_goodIcon;
    QIcon m_yellowIcon;
    QIcon m_badIcon;
    int m_minMem = 0;
    int m_maxMem = 0;
    int m_permGen = 64;
    uint64_t m_totalMemory = 0;
    JavaChecker::Ptr m_checker;
    QString m_queuedCheck;
    JavaChecker::Result m_result;
    QTimer* m_memoryTimer = nullptr;
    QSpacerItem* m_verticalSpacer = nullptr;
    bool m_javaDownloads = true;
};
