#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One licence a mod declares.
struct ModLicense {
    QString name;
    QString id;
    QString url;
    QString description;

    ModLicense() = default;
    ModLicense(const QString& name, const QString& id, const QString& url, const QString& description)
        : name(name), id(id), url(url), description(description)
    {
    }
    ModLicense(const ModLicense& other) = default;
    ModLicense& operator=(const ModLicense& other) = default;
    // Parses a licence written as one text, such as "MIT (https://opensource.org/licenses/MIT)":
    // a web link in it becomes the url, the remaining words the name and description, and a
    // single remaining word the id as well.
    explicit ModLicense(const QString& text);

    bool operator==(const ModLicense& other) const = default;
};

// What a mod declares about itself in its own metadata files.
struct ModDetails {
    QString mod_id;
    QString name;
    QString version;
    QString mcversion;  // only legacy formats declare it
    QString homeurl;
    QString description;
    QStringList authors;
    QString issue_tracker;
    QList<ModLicense> licenses;
    QString icon_file;         // path of the icon inside the mod's archive or folder
    QStringList dependencies;  // ids of the mods it requires
};
