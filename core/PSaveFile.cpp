#include "PSaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "SavePathRegistry.h"

PSaveFile::PSaveFile(const QString& fileName, QObject* parent)
    : QSaveFile(fileName, parent), m_registryKey(QFileInfo(fileName).absoluteFilePath() + QLatin1Char('.'))
{
    if (auto* registry = SavePathRegistry::installed())
        registry->addQSavePath(m_registryKey);
}

PSaveFile::~PSaveFile()
{
    if (auto* registry = SavePathRegistry::installed())
        registry->removeQSavePath(m_registryKey);
}

bool PSaveFile::isStagedCopyName(const QString& targetFileName, const QString& name)
{
    if (name.size() != targetFileName.size() + 7 || !name.startsWith(targetFileName) || name.at(targetFileName.size()) != QLatin1Char('.'))
        return false;
    bool onlyLowerCase = true;
    for (const QChar c : QStringView(name).mid(targetFileName.size() + 1)) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            continue;
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            onlyLowerCase = false;
        else
            return false;
    }
    // A person names a copy with a lower-case word ("backup"); Qt's random suffix almost never is one.
    return !onlyLowerCase;
}

bool PSaveFile::open(OpenMode flags)
{
    // Qt stages the new content in an unnamed file and, when the target exists, links it in as
    // "<name>.XXXXXX" before renaming it over the target. A writer killed between the two leaves
    // that name behind; without this each such kill would leave one more.
    const QFileInfo target(fileName());
    const QDir folder = target.absoluteDir();
    const QStringList candidates =
        folder.entryList({target.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : candidates) {
        const QFileInfo info(folder.filePath(name));
        if (isStagedCopyName(target.fileName(), name) && !info.isSymLink())
            QFile::remove(info.absoluteFilePath());
    }
    return QSaveFile::open(flags);
}

bool PSaveFile::commit()
{
    if (isOpen() && !flush()) {
        const QString reason = errorString();
        cancelWriting();
        QSaveFile::commit();  // closes and, cancelled, leaves the target as it was
        setErrorString(reason);
        return false;
    }
    return QSaveFile::commit();
}
