#pragma once

#include <QIcon>
#include <QWidget>

#include "pages/BasePage.h"

class JavaInstallList;
class JavaSettingsWidget;
class QPushButton;
class QTabWidget;
class VersionSelectWidget;

// The global Java page: the Java settings on "General", and on "Installations" the runtimes
// the launcher downloaded into its own Java folder, to download more or remove one.
class JavaPage : public QWidget, public BasePage {
    Q_OBJECT
public:
    explicit JavaPage(QWidget* parent = nullptr);

    QString id() const override { return QStringLiteral("java-settings"); }
    QString displayName() const override { return tr("Java"); }
    QIcon icon() const override { return QIcon::fromTheme(QStringLiteral("java")); }
    QString helpPage() const override { return QStringLiteral("Java-settings"); }
    bool apply() override;
    void reloadSettings() override;
    void retranslate() override;

    JavaSettingsWidget* javaSettings() const { return m_javaSettings; }
    VersionSelectWidget* managedJavaList() const { return m_managedJavaList; }
    JavaInstallList* managedJavas() const { return m_managedJavas; }

public Q_SLOTS:
    void on_downloadJavaButton_clicked();
    void on_removeJavaButton_clicked();
    void on_refreshJavaButton_clicked();

private:
    QTabWidget* m_tabs;
    JavaSettingsWidget* m_javaSettings;
    QPushButton* m_downloadJavaButton;
    QPushButton* m_removeJavaButton;
    QPushButton* m_refreshJavaButton;
    VersionSelectWidget* m_managedJavaList;
    JavaInstallList* m_managedJavas;
};
