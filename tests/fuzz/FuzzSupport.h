#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "ApplicationServices.h"

// What a fuzz target needs around the reader it calls: a core application (readers log, some
// use timers), a services object for readers that look settings up, and the input as Qt types.
namespace Fuzz {

inline QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "tarvel-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance = [] {
        // The readers' warnings about broken input are expected here; printing each would
        // slow fuzzing down to a crawl.
        QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    }();
    Q_UNUSED(instance)
    return *QCoreApplication::instance();
}

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    // Deep copy: a reader may keep the array past the call.
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The input written to a fresh file for readers that take a path; the folder lives until the
// next call.
inline QString asFile(const uint8_t* data, size_t size, const QString& name)
{
    static std::unique_ptr<QTemporaryDir> dir;
    dir = std::make_unique<QTemporaryDir>();
    const QString path = dir->filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

// A folder of its own for readers that look at a whole folder; emptied on each call.
inline QString freshFolder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    dir = std::make_unique<QTemporaryDir>();
    return dir->path();
}

}  // namespace Fuzz
