#pragma once

#include <QHash>
#include <QImage>
#include <QString>

class SkinModel;

// What a skin preview asks its owner for: the skin to show and the pictures of the capes.
class SkinProvider {
public:
    virtual ~SkinProvider() = default;
    // The skin to draw, or null.
    virtual SkinModel* getSelectedSkin() = 0;
    virtual QHash<QString, QImage> capes() = 0;
};
