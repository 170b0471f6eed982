#pragma once

#include <QSaveFile>
#include <QString>

// A QSaveFile that keeps its target registered in the installed SavePathRegistry for as long
// as it exists, however it ends: committed, failed, or destroyed while an exception unwinds.
// Like any QSaveFile, destroying it uncommitted discards what was written.
class PSaveFile : public QSaveFile {
public:
    explicit PSaveFile(const QString& fileName, QObject* parent = nullptr);
    ~PSaveFile() override;

    // Clears what a writer killed while committing left of this target first (see the source).
    bool open(OpenMode flags) override;

    // Flushes first: QSaveFile's own commit puts a file cut short by a failed flush (a full disk)
    // in place of the target and reports success. A failed flush discards the new content.
    bool commit();

    // Whether a sibling's name is one Qt gives the staged copy of target ("<name>.XXXXXX");
    // suffixes of lower-case letters only are spared, as a person may name a copy so.
    static bool isStagedCopyName(const QString& targetFileName, const QString& name);

private:
    QString m_registryKey;  // absolute target path followed by "."
};
