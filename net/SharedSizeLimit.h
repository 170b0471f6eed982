#pragma once

#include <QString>
#include <memory>

#include "Validator.h"

namespace Net {

// A bound on what several requests bring in together, such as the pages of one list that are held
// until the last has come. Each request gets a validator counting against it; a request run again
// counts only its latest attempt, and once the bound is passed the requests still to come are
// refused before they are sent. Copies share the one bound.
class SharedSizeLimit {
public:
    // What the pages of one list may weigh together.
    static constexpr qint64 kListPagesLimit = 32 * 1024 * 1024;

    // reason: the refusal in words for the user.
    SharedSizeLimit(qint64 limit, QString reason);

    // For one request, owned by the sink it is added to.
    Validator* validator() const;

private:
    struct Budget {
        qint64 limit = 0;
        qint64 taken = 0;
        bool passed = false;
        QString reason;
    };
    class PartValidator;
    std::shared_ptr<Budget> m_budget;
};

}  // namespace Net
