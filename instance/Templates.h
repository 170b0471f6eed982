#pragma once

#include <QList>
#include <QString>

// The saved instance templates in the "templates" folder of the data folder.
namespace Templates {

struct TemplateInfo {
    QString folderName;
    QString path;
    QString name;
    QString iconKey;
    QString mcVersion;
    QString loaderId;
    QString loaderName;
    QString loaderVersion;
    int modCount = 0;
};

// The folder of the templates, relative to the data folder.
QString templatesFolder();

// Mod loader component uids with their display names, in the order templates look for them.
struct LoaderName {
    const char* uid;
    const char* name;
};
const QList<LoaderName>& loaderNames();
QString loaderNameFor(const QString& uid);

// Every template (a non-hidden folder holding an "instance.cfg"), sorted by name.
QList<TemplateInfo> listTemplates();

}  // namespace Templates
