#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <functional>
#include <tuple>

// Reads, at start-up, the marker files through which the separate updater program reports its
// last run (in the data folder): a lock marker (an update is or was under way), a fail marker
// and a success marker. The first two let the user stop the launcher; the third only informs.
// The Application runs it once; when run() returns false it quits its event loop with code 1.
class UpdaterHandover {
    // The texts belong to the start-up, which shows them.
    Q_DECLARE_TR_FUNCTIONS(Application)

public:
    enum class Choice { Ignore, Abort };

    // How the hand-over asks; messageBoxes() gives the real dialogs, tests give their own.
    struct Prompts {
        // Modal warning with Ignore and Abort, Abort the default.
        std::function<Choice(const QString& title, const QString& text, const QString& details)> warn;
        // Information box that start-up does not wait for.
        std::function<void(const QString& title, const QString& text, const QString& details)> inform;
    };
    static Prompts messageBoxes();

    // The lock record: timestamp, from version, to version, target install path, data path.
    using LockRecord = std::tuple<QDateTime, QString, QString, QString, QString>;

    // Parses a lock marker; an unreadable file gives empty fields (and a log line), never a throw.
    static LockRecord read_lock_File(const QString& path);

    UpdaterHandover(const QString& dataPath, Prompts prompts);

    // Goes through the markers in order; false when the user chose to stop the launcher.
    bool run();

    static inline const QString lockMarkerName = QStringLiteral(".tarvel_launcher_update.lock");
    static inline const QString failMarkerName = QStringLiteral(".tarvel_launcher_update.fail");
    static inline const QString successMarkerName = QStringLiteral(".tarvel_launcher_update.success");

private:
    QString markerPath(const QString& name) const;
    QString updaterLogPath() const;
    const QString& updaterLog();

    QString m_dataPath;
    Prompts m_prompts;
    QString m_updaterLog;
    bool m_updaterLogRead = false;
};
