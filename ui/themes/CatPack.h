#pragma once

#include <QString>

// A named set of background images; path() is the image to show now (a resource path, an
// absolute file path, or empty when there is none). Owned by the theme manager's table.
class CatPack {
public:
    virtual ~CatPack() = default;
    virtual QString id() = 0;
    virtual QString name() = 0;
    virtual QString path() = 0;
};
