#include "PSaveFile.h"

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
