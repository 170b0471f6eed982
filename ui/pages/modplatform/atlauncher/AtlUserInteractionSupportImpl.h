#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "atlauncher/ATLUserInteractionSupport.h"

Q_DECLARE_INTERFACE(ATLauncher::UserInteractionSupport, "org.quorvik.tarvel.ATLauncher.UserInteractionSupport")

// Answers the ATLauncher install's questions with modal dialogs over the page that suggested the
// install. Made for each suggested install task, which owns it; the widget is borrowed.
class AtlUserInteractionSupportImpl : public QObject, public ATLauncher::UserInteractionSupport {
    Q_OBJECT
    Q_INTERFACES(ATLauncher::UserInteractionSupport)

public:
    explicit AtlUserInteractionSupportImpl(QWidget* parent);

    std::optional<QVector<QString>> chooseOptionalMods(const ATLauncher::PackVersion& version,
                                                       QVector<ATLauncher::VersionMod> mods) override;
    QString chooseVersion(std::shared_ptr<Meta::VersionList> vlist, QString minecraftVersion) override;
    void displayMessage(QString message) override;

private:
    // Guarded: the task may outlive the page when the dialog is closed while it runs.
    QPointer<QWidget> parentWidget;
};
