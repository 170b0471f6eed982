/*
 * Folds the cached requirements of a component list into one entry per uid, so that resolution
 * sees a single demand for each needed component, and compares requirement sets version by
 * version. A uid met again is merged with its stored entry. An exact version beats none, two
 * different exact ones clash, and the higher suggestion wins.
 */
#include "ComponentRequirements.h"

#include "Component.h"
#include "ProfileLogging.h"
#include "Version.h"

bool gatherRequirementsFromComponents(const QList<shared_qobject_ptr<Component>>& input, RequireExSet& output)
{
    bool succeeded = true;
    unsigned position = 0;
    for (const auto& component : input) {
        for (const Meta::Require& required : component->getCachedRequires()) {
            RequireEx probe;
            probe.uid = required.uid;
            auto found = output.find(probe);
            if (found == output.end()) {
                RequireEx entry;
                static_cast<Meta::Require&>(entry) = required;
                entry.firstRequirerIndex = position;
                output.insert(entry);
                continue;
            }
            const RequireEx& existing = *found;
            RequireEx merged;
            merged.uid = required.uid;
            merged.firstRequirerIndex = std::min(position, existing.firstRequirerIndex);

            if (existing.equals.isEmpty()) {
                merged.equals = required.equals;
            } else if (required.equals.isEmpty() || required.equals == existing.equals) {
                merged.equals = existing.equals;
            } else {
                qCCritical(instanceProfileResolveC)
                    << "Conflicting requirements:" << required.uid << "versions:" << required.equals << ";" << existing.equals;
                succeeded = false;
                continue;
            }

            if (required.suggests.isEmpty()) {
                merged.suggests = existing.suggests;
            } else if (existing.suggests.isEmpty()) {
                merged.suggests = required.suggests;
            } else {
                // Compared as Version objects, since text order would put 3.2.9 above 3.2.10.
                merged.suggests = Version(existing.suggests) > Version(required.suggests) ? existing.suggests : required.suggests;
            }
            // Set elements are const, so the entry is replaced. The reference existing dangles
            // after the erase, which is why merged is completed first.
            output.erase(found);
            output.insert(merged);
        }
        ++position;
    }
    return succeeded;
}

bool deepCompare(const Meta::RequireSet& a, const Meta::RequireSet& b)
{
    if (a.size() != b.size())
        return false;
    // Sizes match and keys are unique, so finding each entry of a in b is enough.
    for (const Meta::Require& required : a) {
        const auto other = b.find(required);
        if (other == b.end() || other->equals != required.equals || other->suggests != required.suggests)
            return false;
    }
    return true;
}
