#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "MessageLevel.h"
#include "MetaVersion.h"
#include "Task.h"

class SettingsObject;

// Makes sure, before a launch, that an instance's Java path points to a runtime of a major version
// the game accepts: an installed one found by the Java discovery, or one it downloads from the
// Java metadata into the launcher's Java folder. Writes its choice into the instance's settings.
// When it cannot choose it says why in its log lines and succeeds, so the launch goes on with the
// Java configured before. The launch step that installs Java runs it with the launch profile's
// compatible Java majors and runtime name, and forwards its log lines to the launch log.
class AutoInstallJavaTask : public Task {
    Q_OBJECT
public:
    AutoInstallJavaTask(std::shared_ptr<SettingsObject> instanceSettings, QList<int> compatibleJavaMajors, QString compatibleJavaName);

    bool canAbort() const override;

public Q_SLOTS:
    bool abort() override;

Q_SIGNALS:
    void logLine(QString line, MessageLevel level);
    // The step waits for a sub-task whose progress is worth showing.
    void progressReportingRequest();

protected:
    void executeTask() override;

private:
    bool previousChoiceFits() const;
    void chooseInstalledJava();
    void setJavaPath(const QString& path);
    void setJavaPathFromPartial();
    void downloadJava(const Meta::Version::Ptr& version, const QString& javaName);
    void tryNextMajorJava();
    void follow(const Task::Ptr& task);
    QString runtimeExecutable() const;

    std::shared_ptr<SettingsObject> m_instanceSettings;
    QList<int> m_compatibleMajors;
    QString m_compatibleJavaName;
    Task::Ptr m_currentTask;
    qsizetype m_majorJavaVersionIndex = 0;
    // Set while its own abort stops the current step, whose abort is then no reason to go on.
    bool m_aborting = false;
    QString m_supportedArch;
};
