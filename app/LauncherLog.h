#pragma once

#include <QFile>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtMessageHandler>

#include "MessageLevel.h"

class LogModel;

// The launcher's own log: one file per run in "logs" (the last five runs are kept), the
// launcher log model, and a copy on standard error, coloured on a terminal. Every message
// of the program passes through appDebugOutput. Owned by the application; only one log is
// installed at a time.
class LauncherLog {
public:
    static const QString defaultLogFormat;
    static const QString ansiLogFormat;

    // Set once at start-up when standard output is a terminal.
    static void setColouredConsole(bool coloured);
    static bool colouredConsole();

    // File name of the run `number` runs ago (0 is this run), without folder.
    static QString logFileName(int number);

    // Moves log files of older layouts from the data folder into "logs", then shifts every
    // file one number up, dropping the oldest.
    static void rotate(const QString& dataFolder);

    // The rules file to use: the data folder's, then (for a launcher whose data folder is the
    // per-user default) the one in the user's and the system's data folders, then the one
    // shipped under the root folder. Empty when there is none.
    static QString findRulesFile(const QString& dataFolder, const QString& rootFolder, bool searchDataLocations);

    // The rules of the group "Rules" of an INI file, each as "category=value".
    static QStringList readRules(const QString& path);

    explicit LauncherLog(const QString& dataFolder);
    ~LauncherLog();
    LauncherLog(const LauncherLog&) = delete;
    LauncherLog& operator=(const LauncherLog&) = delete;

    // Opens this run's file (truncated). On failure `errorText` receives the file's error.
    bool open(QString* errorText);

    // From now on every message goes to the file, the model (may be null) and the console.
    void install(LogModel* model);

    // Reads the logging rules and hands them to the toolkit.
    void applyRules(const QString& rootFolder, bool searchDataLocations);

    // Forgets the model before it is destroyed.
    void detachModel();

    // Flushes and closes the file; later messages still reach the model and the console.
    void closeFile();

    // Gives the toolkit its own handler back.
    void uninstall();

    QString filePath() const;

private:
    friend void appDebugOutput(QtMsgType type, const QMessageLogContext& context, const QString& message);
    void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);
    void deliverPendingLines();

    QString m_dataFolder;
    QFile m_file;
    QPointer<LogModel> m_model;
    bool m_installed = false;
    QtMessageHandler m_previousHandler = nullptr;

    // Lines waiting for the model's thread, in the order they were written to the file.
    QList<QPair<MessageLevel, QString>> m_pending;
    bool m_deliveryQueued = false;
    bool m_delivering = false;
};

// The message handler of the program, installed by LauncherLog::install.
void appDebugOutput(QtMsgType type, const QMessageLogContext& context, const QString& message);
