#pragma once

#include <QObject>

namespace Meta {

// Placeholder for the metadata index, created empty; the real index replaces this file.
class Index : public QObject {
    Q_OBJECT
public:
    Index() = default;
};

}  // namespace Meta
