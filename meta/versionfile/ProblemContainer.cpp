/*
 * Appends each problem and raises the worst severity, which never drops again.
 */
#include "ProblemContainer.h"

void ProblemContainer::addProblem(ProblemSeverity severity, const QString& description)
{
    if (int(m_worstSeverity) < int(severity))
        m_worstSeverity = severity;
    m_problems.append(PatchProblem{severity, description});
}
