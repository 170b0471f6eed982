#pragma once

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QStringList>

#include "FakeJava.h"

// Helpers for the tests of the Java settings: the result boxes shown without blocking, and fake
// runtimes that record how they were started.
namespace JavaUiTest {

// The visible message boxes, oldest first.
inline QList<QMessageBox*> shownBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            boxes.append(box);
    return boxes;
}

inline void closeBoxes()
{
    for (QMessageBox* box : shownBoxes()) {
        box->close();
        box->deleteLater();
    }
}

// A runtime that appends its arguments as one line to the log and answers the probe with the
// version (after the delay in seconds, when given).
inline bool writeLoggingRuntime(const QString& path,
                                const QString& log,
                                const QByteArray& version,
                                const QByteArray& arch = "amd64",
                                const QByteArray& delay = QByteArray())
{
    QByteArray body = "echo \"$@\" >> '" + QFile::encodeName(log) + "'\n";
    if (!delay.isEmpty())
        body += "sleep " + delay + "\n";
    body += "echo os.arch=" + arch + "\necho java.version=" + version + "\necho java.vendor=Fake";
    return FakeJava::writeScript(path, body);
}

inline QStringList logLines(const QString& log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace JavaUiTest
