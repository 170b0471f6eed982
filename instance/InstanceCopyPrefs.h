#pragma once

#include <QString>
#include <QStringList>

// The choices of an instance copy: which parts of the game folder come along, and whether
// the files are copied, cloned or linked.
struct InstanceCopyPrefs {
    bool copySaves = true;
    bool keepPlaytime = true;
    bool copyGameOptions = true;
    bool copyResPacks = true;
    bool copyShaderPacks = true;
    bool copyServers = true;
    bool copyMods = true;
    bool copyScreenshots = true;
    bool symbolicLinks = false;
    bool recursiveLink = false;
    bool hardLinks = false;
    bool dontLinkSaves = false;
    bool useClone = false;

    // A regular expression (unanchored, matched without case) of the paths, relative to the
    // instance folder, that the copy leaves out; empty when nothing is left out. The extra
    // fragments are expressions below the game folder too.
    QString getSelectedFiltersAsRegex(const QStringList& additionalFilters = {}) const;
};
