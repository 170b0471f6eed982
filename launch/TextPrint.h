#pragma once

#include <QStringList>

#include "LaunchStep.h"
#include "MessageLevel.h"

// Writes fixed lines into the launch's log, at one level, and succeeds.
class TextPrint : public LaunchStep {
    Q_OBJECT
public:
    TextPrint(LaunchTask* parent, const QStringList& lines, MessageLevel level);
    TextPrint(LaunchTask* parent, const QString& line, MessageLevel level);
    ~TextPrint() override = default;

    bool canAbort() const override { return false; }

protected:
    void executeTask() override;

private:
    QStringList m_lines;
    MessageLevel m_level;
};
