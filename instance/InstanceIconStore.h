#pragma once

#include <QString>

// What the instance tasks need of the instance icon store of the user interface, which
// implements it; reached through Tarvel::services()->instanceIcons().
class InstanceIconStore {
public:
    virtual ~InstanceIconStore() = default;

    // A file directly in the folder whose base name or whole name is the name and whose
    // extension is one the store accepts; empty when there is none.
    virtual QString findBestIconIn(const QString& folder, const QString& name) const = 0;
    // The row of the key, or -1.
    virtual int getIconIndex(const QString& key) const = 0;
    // The file of the key's image in the user icons folder; empty for a built-in image, or none.
    virtual QString userIconFile(const QString& key) const = 0;
    // Deletes the file of the key's current image, when the store may delete it.
    virtual void deleteIcon(const QString& key) = 0;
    // Copies an image into the user icons folder under the new file name.
    virtual bool installIcon(const QString& file, const QString& name) = 0;
};
