#pragma once

#include <QString>
#include <atomic>

#include "Task.h"

// What the texture-pack and shader-pack parse tasks share: they read one pack for its folder
// model, on the thread they belong to, and may be asked to abort. An abort does not interrupt
// the reading; it only reports a successful end as aborted.
class AbortablePackParseTask : public Task {
    Q_OBJECT
public:
    int token() const { return m_token; }
    bool canAbort() const override { return true; }
    bool abort() override;

protected:
    // notThisKind: the failure reason when the reader rejects the pack.
    AbortablePackParseTask(int token, QString notThisKind);

    // Runs the kind's reader on the pack; false when the pack is not of the kind.
    virtual bool readPack() = 0;
    void executeTask() override;

private:
    int m_token;
    QString m_notThisKind;
    std::atomic<bool> m_aborted = false;
};
