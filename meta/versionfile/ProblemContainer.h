#pragma once

#include "ProblemProvider.h"

// The problems raised while a file was read, in the order they were raised, with the worst
// severity so far.
class ProblemContainer : public ProblemProvider {
public:
    ~ProblemContainer() override = default;

    QList<PatchProblem> getProblems() const override { return m_problems; }
    ProblemSeverity getProblemSeverity() const override { return m_worstSeverity; }
    virtual void addProblem(ProblemSeverity severity, const QString& description);

private:
    QList<PatchProblem> m_problems;
    ProblemSeverity m_worstSeverity = ProblemSeverity::None;
};
