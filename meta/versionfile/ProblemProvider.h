#pragma once

#include <QList>
#include <QString>

// How bad the problems of a component file are; a larger value is worse.
enum class ProblemSeverity : int { None = 0, Warning = 1, Error = 2 };

struct PatchProblem {
    ProblemSeverity severity = ProblemSeverity::None;
    QString description;  // translated, for the user
};

// Read-only view of the soft problems of a component file, a component or a launch profile.
class ProblemProvider {
public:
    virtual ~ProblemProvider() = default;
    virtual QList<PatchProblem> getProblems() const = 0;
    virtual ProblemSeverity getProblemSeverity() const = 0;
};
