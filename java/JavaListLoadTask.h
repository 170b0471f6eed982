#pragma once

#include <QList>
#include <QPointer>

#include "ConcurrentTask.h"
#include "JavaChecker.h"
#include "Task.h"

class JavaInstallList;

// Probes every candidate java executable, a bounded number at once, and hands the runtimes that
// answered to the list that started it. Made only by JavaInstallList::getLoadTask; runs once.
class JavaListLoadTask : public Task {
    Q_OBJECT
public:
    JavaListLoadTask(JavaInstallList* list, bool onlyManaged);

protected:
    void executeTask() override;

private Q_SLOTS:
    void javaCheckerFinished();

private:
    ConcurrentTask::Ptr m_job;
    // The list may go away while its load still runs.
    QPointer<JavaInstallList> m_list;
    QList<JavaChecker::Result> m_results;
    bool m_onlyManaged;
};
