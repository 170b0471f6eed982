#pragma once

#include <QList>
#include <set>

#include "QObjectPtr.h"
#include "Require.h"

class Component;

// A requirement merged from every component of a list, with the position of the first component
// that states it: a missing component is inserted there.
struct RequireEx : public Meta::Require {
    unsigned firstRequirerIndex = 0;
};

using RequireExSet = std::set<RequireEx>;

// Merges the cached requirements of the components, in list order, into one entry per uid. False
// when two exact versions clash; the entry already in the set then stays as it was.
bool gatherRequirementsFromComponents(const QList<shared_qobject_ptr<Component>>& input, RequireExSet& output);

// Whether both sets hold the same requirements with the same exact and suggested versions.
bool deepCompare(const Meta::RequireSet& a, const Meta::RequireSet& b);
