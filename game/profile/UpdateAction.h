#pragma once

#include <QString>
#include <variant>

// The change the next resolution must apply to a component, left there by an edit that could not
// be finished at once. The resolution applies it and puts the component back to none.
struct UpdateActionNone {};

// Set the component to this version.
struct UpdateActionChangeVersion {
    QString version;
};

// Pick the version the metadata recommends for the parent (else the latest one for it).
struct UpdateActionLatestRecommendedCompatible {
    QString parentUid;
    QString parentName;
    QString parentVersion;
};

// Take the component out of the list.
struct UpdateActionRemove {};

// The version of an important component was set; the linked components must follow.
struct UpdateActionImportantChanged {
    QString previousVersion;  // the cached version before the change
};

using UpdateAction = std::variant<UpdateActionNone,
                                  UpdateActionChangeVersion,
                                  UpdateActionLatestRecommendedCompatible,
                                  UpdateActionRemove,
                                  UpdateActionImportantChanged>;
