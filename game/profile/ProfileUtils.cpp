/*
 * Turns component JSON files into version data and back, and checks the uids that name them.
 * Reading reports failure through its result: a file that can't be opened, parsed or understood
 * comes back as a version file carrying an error problem, so it still has a uid and a name to
 * show. Writing reports failure through a bool and an optional text. No state is kept between
 * calls.
 */
#include "ProfileUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSaveFile>

#include "ApplicationServices.h"
#include "Exception.h"
#include "FileSystem.h"
#include "PSaveFile.h"
#include "versionfile/OneSixVersionFormat.h"

namespace ProfileUtils {

namespace {

// Free functions have no QObject tr(), so this fixes the translation context to "ProfileUtils".
QString tr(const char* text)
{
    return QCoreApplication::translate("ProfileUtils", text);
}

}  // namespace

VersionFile::Ptr createErrorVersionFile(const QString& fileId, const QString& error)
{
    auto file = std::make_shared<VersionFile>();
    file->uid = fileId;
    file->name = fileId;
    file->addProblem(ProblemSeverity::Error, error);
    return file;
}

VersionFile::Ptr parseJsonFile(const QFileInfo& fileInfo, bool requireOrder)
{
    QFile file(fileInfo.absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        // completeBaseName() cuts only the last suffix, so "org.example.json" gives the uid
        // "org.example".
        return createErrorVersionFile(fileInfo.completeBaseName(),
                                      tr("Unable to open the version file %1: %2.").arg(fileInfo.fileName(), file.errorString()));
    }
    const QByteArray data = file.readAll();
    file.close();

    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        int line = 1;
        int column = 0;
        const int end = qBound(0, error.offset, int(data.size()));
        for (int i = 0; i < end; ++i) {
            if (data.at(i) == '\n') {
                ++line;
                column = 0;
            } else {
                ++column;
            }
        }
        return createErrorVersionFile(fileInfo.completeBaseName(), tr("Unable to process the version file %1: %2 at line %3 column %4.")
                                                                       .arg(fileInfo.fileName(), error.errorString())
                                                                       .arg(line)
                                                                       .arg(column));
    }
    try {
        return OneSixVersionFormat::versionFileFromJson(doc, fileInfo.absoluteFilePath(), requireOrder);
    } catch (const Exception& e) {
        return createErrorVersionFile(fileInfo.completeBaseName(), e.cause());
    }
}

bool saveJsonFile(const VersionFile::Ptr& file, const QString& path, QString* error)
{
    PSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    const QByteArray data = OneSixVersionFormat::versionFileToJson(file).toJson(QJsonDocument::Indented);
    // A short file would otherwise pass: a buffered write fails only at the flush, which
    // the commit does not report.
    if (out.write(data) != data.size() || !out.flush()) {
        if (error)
            *error = out.errorString();
        // Cancelling discards the partial data, so the file at path keeps its old content.
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

bool isValidComponentUid(const QString& uid)
{
    // Anchored, so the whole text must match: "a.b-c" passes, while "", ".a", "a..b" and "a/b"
    // fail. With no path separator allowed, an accepted uid can't point into another folder.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9-_]+(?:\\.[a-zA-Z0-9-_]+)*")));
    return pattern.match(uid).hasMatch();
}

Meta::Index* metadataIndex()
{
    auto* services = Tarvel::services();
    return services ? services->metadataIndex() : nullptr;
}

}  // namespace ProfileUtils
