/*
 * Probes candidate java paths with one JavaChecker each inside a single ConcurrentTask and turns
 * the valid answers into JavaInstall rows for the list. The answers gather in m_results in
 * whatever order the checkers end. Once the job has finished, they are put back into candidate
 * order, filtered and handed over in one go. The task then succeeds even when no runtime was
 * found, which leaves the list loaded with no rows.
 */
#include "JavaListLoadTask.h"

#include <QDebug>
#include <algorithm>

#include "ApplicationServices.h"
#include "JavaInstall.h"
#include "JavaInstallList.h"
#include "JavaUtils.h"
#include "settings/SettingsObject.h"

JavaListLoadTask::JavaListLoadTask(JavaInstallList* list, bool onlyManaged) : m_list(list), m_onlyManaged(onlyManaged)
{
}

void JavaListLoadTask::executeTask()
{
    setStatus(tr("Detecting Java installations..."));

    const QStringList candidates = m_onlyManaged ? getTarvelJavaBundle() : JavaUtils::FindJavaPaths();

    int limit = 10;
    // The limit stays 10 when there are no services, no settings or no valid stored value.
    if (const auto* services = Tarvel::services(); services && services->settings()) {
        const QVariant setting = services->settings()->get(QStringLiteral("NumberOfConcurrentTasks"));
        if (setting.isValid())
            limit = setting.toInt();
    }
    m_job.reset(new ConcurrentTask(QStringLiteral("Java detection"), limit));
    connect(m_job.get(), &Task::finished, this, &JavaListLoadTask::javaCheckerFinished);
    connect(m_job.get(), &Task::progress, this, &Task::setProgress);

    qDebug() << "Probing the following Java paths: ";
    int id = 0;
    for (const QString& candidate : candidates) {
        qDebug() << " " << candidate;
        // The id is the candidate's position, counted from 0. It is the one trace of the search
        // order that survives the concurrent run.
        auto checker = makeShared<JavaChecker>(candidate, QString(), 0, 0, 0, id++);
        connect(
            checker.get(), &JavaChecker::checkFinished, this, [this](const JavaChecker::Result& result) { m_results.append(result); },
            Qt::DirectConnection);
        m_job->addTask(checker);
    }
    m_job->start();
}

void JavaListLoadTask::javaCheckerFinished()
{
    // Checkers that end in the order 2, 0, 1 are brought back to 0, 1, 2 here, so the list gets
    // the same input order on every run.
    std::sort(m_results.begin(), m_results.end(), [](const JavaChecker::Result& a, const JavaChecker::Result& b) { return a.id < b.id; });

    QList<BaseVersion::Ptr> installs;
    qDebug() << "Found the following valid Java installations:";
    for (const JavaChecker::Result& result : std::as_const(m_results)) {
        if (result.validity != JavaChecker::Result::Validity::Valid)
            continue;
        auto install = std::make_shared<JavaInstall>(result.version, result.realArchitecture, result.path, result.is64Bit);
        qDebug() << " " << install->version.toString() << install->architecture << install->path;
        installs.append(install);
    }
    if (m_list)
        m_list->updateListData(installs);
    emitSucceeded();
}
