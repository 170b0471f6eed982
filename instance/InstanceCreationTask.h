#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "BaseInstance.h"
#include "InstanceTask.h"

class InstanceList;

class QWidget;

// The base of every task that builds one instance: a plain new one, or a modpack installed
// or updated. A subclass may update an installed instance in place or prepare its
// replacement (updateInstance), builds the new instance in the staging folder
// (createInstance), and the base then fetches the game files, which the user may skip. What an
// update changes in the installed instance (its old files, its settings) waits for the commit.
class InstanceCreationTask : public InstanceTask {
    Q_OBJECT
public:
    // Asks the user a yes/no question over the parent widget; true for yes.
    using QuestionHandler = std::function<bool(QWidget* parent, const QString& title, const QString& question)>;

    InstanceCreationTask() = default;
    ~InstanceCreationTask() override;

    // The user interface installs the way questions are asked; without one every question
    // is answered no, which never deletes anything.
    static void setQuestionHandler(QuestionHandler handler);

    // Whether path lies below folder on disk, its folders' links resolved: the text of a path says
    // nothing of a linked folder ("mods" leading to the home folder) that would take a deletion
    // elsewhere. The entry itself may be a link: deleting it takes only the link. A path whose
    // folder does not exist (yet) holds nothing to delete and counts as inside.
    static bool liesInsideOnDisk(const QString& folder, const QString& path);
    // Whether path is the saves folder of the game folder, or lies below it, as named or with its
    // folders' links resolved: "saves/W", "mods/../saves/W", a linked folder leading into saves and
    // a saves folder that is a link elsewhere all are.
    static bool liesInSavesOnDisk(const QString& gameFolder, const QString& path);

public Q_SLOTS:
    bool abort() override;

protected:
    // The installed instance an update replaces: the one of the given original id, else the one
    // managing a pack of this task's original name, else the one whose id is that name.
    BaseInstance::Ptr instanceToUpdate(const InstanceList* instances) const;
    void executeTask() final;

    // True when the subclass did the whole job itself.
    virtual bool updateInstance() { return false; }
    // The new instance, built inside the staging folder; null on failure.
    virtual std::unique_ptr<BaseInstance> createInstance() { return nullptr; }
    // A subclass that waits for downloads calls deferInstance() inside createInstance (whose
    // result is then ignored) and later hands the instance, or null on failure, to
    // instanceReady(); the task goes on from there as if createInstance had returned it.
    void deferInstance();
    void instanceReady(std::unique_ptr<BaseInstance> instance);

    // Schedules a file of the installed instance (folder) for removal by the commit that replaces
    // it with the new instance; a path that would lead out of the folder is refused. With
    // checkDisabled its ".disabled" twin (added or chopped) goes too. The commit removes only plain
    // files; one in saves goes only once the user agreed, asked here once per task.
    void scheduleToDelete(QWidget* parent, const QString& folder, const QString& path, bool checkDisabled = false);
    void setError(const QString& message) { m_error_message = message; }

    bool m_abort = false;
    bool m_deferred = false;
    int m_delete_saves = 0;
    QString m_error_message;
    std::unique_ptr<BaseInstance> m_instance;
    Task::Ptr m_gameFilesTask;

    // The staging commits (or throws away) the folder as soon as the task ends: the new
    // instance's pending writes go into the folder first, not after it moved.
    void emitSucceeded() override;
    void emitFailed(QString reason = QString()) override;
    void emitAborted() override;

private:
    void gameFilesFinished();
    void flushInstance();
};
