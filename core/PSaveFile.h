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

private:
    QString m_registryKey;  // absolute target path followed by "."
};
