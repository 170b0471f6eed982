/*
 * Declares a dialog built from vendor pages, together with the page type that fills it. The dialog
 * is itself the provider of its pages, through the BasePageProvider interface. A page tells of a
 * changed choice by selectionChanged, and selectedRuntime then gives the choice. The majors that
 * count as recommended and the switch for using them reach a page through separate slots, so
 * either can change without the other.
 */
#pragma once

#include <QDialog>
#include <QStringList>
#include <QWidget>

#include "BaseVersion.h"
#include "pages/BasePage.h"
#include "pages/BasePageProvider.h"

class BaseInstance;
class PageContainer;
class QCheckBox;
class QDialogButtonBox;
class QPushButton;
class VersionSelectWidget;

namespace Java {

class VersionList;

// One vendor of downloadable runtimes: its Java majors on the left, the runtimes of the chosen
// major for this machine on the right.
class InstallJavaPage : public QWidget, public BasePage {
    Q_OBJECT
public:
    InstallJavaPage(const QString& id, const QString& iconName, const QString& name, QWidget* parent = nullptr);
    // Defined out of line because m_runtimes is a unique_ptr to a type that is only forward
    // declared here; deleting it needs the complete VersionList.
    ~InstallJavaPage() override;

    QString id() const override { return m_id; }
    QString displayName() const override { return m_name; }
    QIcon icon() const override { return QIcon::fromTheme(m_iconName); }
    void openedImpl() override;
    void setParentContainer(BasePageContainer* container) override;

    VersionSelectWidget* majorList() const { return m_majorList; }
    VersionSelectWidget* runtimeList() const { return m_runtimeList; }
    BaseVersion::Ptr selectedRuntime() const;
    QStringList recommendedMajors() const { return m_recommendedMajors; }
    void reload();

public Q_SLOTS:
    void setRecommendedMajors(const QStringList& majors);
    void setRecommend(bool recommend);
    void recommendedFilterChanged();
    void setSelectedVersion(BaseVersion::Ptr version);

Q_SIGNALS:
    void selectionChanged();

private:
    QString m_id;
    QString m_iconName;
    QString m_name;
    // Neither list pointer has a default value, so the constructor must set both before the
    // accessors are used.
    VersionSelectWidget* m_majorList;
    VersionSelectWidget* m_runtimeList;
    std::unique_ptr<Java::VersionList> m_runtimes;
    bool m_bound = false;
    QStringList m_recommendedMajors;
    bool m_recommend = false;
};

// Downloads a Java runtime from the metadata server into the launcher's own Java folder, one page
// per vendor; "Recommended" keeps to the majors the game needs.
class InstallDialog : public QDialog, public BasePageProvider {
    Q_OBJECT
public:
    InstallDialog(const QString& uid, BaseInstance* instance, QWidget* parent = nullptr);
    ~InstallDialog() override;

    QList<BasePage*> getPages() override;
    QString dialogTitle() override;

    PageContainer* container() const { return m_container; }
    QPushButton* downloadButton() const;
    QPushButton* refreshButton() const { return m_refresh; }
    QCheckBox* recommendedCheck() const { return m_recommended; }
    QList<InstallJavaPage*> pages() const { return m_pages; }

public Q_SLOTS:
    void validate(BasePage* page);
    // QDialog sends both accept and reject through done, so this override sees either way of
    // closing with a result.
    void done(int result) override;

private:
    void setRecommendedForAll(const QStringList& majors);

    PageContainer* m_container = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QPushButton* m_refresh = nullptr;
    QCheckBox* m_recommended = nullptr;
    QList<InstallJavaPage*> m_pages;
};

}  // namespace Java
