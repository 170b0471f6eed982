#pragma once

#include <QString>
#include <optional>

// One OS rule of a vendor library. A rule without an OS applies everywhere; an Unspecified action
// never changes the outcome.
struct Rule {
    enum class Action { Allow = 0, Disallow = 1, Unspecified = 2 };

    struct OS {
        QString name;  // such as linux, osx, windows, linux-arm64
        QString version;
    };

    Action action = Action::Unspecified;
    std::optional<OS> os;
};
