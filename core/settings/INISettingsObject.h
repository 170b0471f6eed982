#pragma once

#include "INIFile.h"
#include "SettingsObject.h"

// A settings registry kept in an INI file (the global settings file, an instance's
// "instance.cfg"). Every change rewrites the file at once, unless saving is suspended.
class INISettingsObject : public SettingsObject {
    Q_OBJECT
public:
    explicit INISettingsObject(QString path, QObject* parent = nullptr);
    // The first path is the file used. When it does not exist yet, the first of the
    // others that does is copied to it (settings of an older launcher of the family).
    explicit INISettingsObject(const QStringList& paths, QObject* parent = nullptr);
    // The file's content already read by the caller, so it is read once.
    INISettingsObject(QString path, const QByteArray& content, QObject* parent = nullptr);

    bool reload() override;
    // A plain flag, not a counter: one resumeSave() ends any number of suspendSave().
    void suspendSave() override;
    void resumeSave() override;
    // Writes what a suspension holds now; saving stays suspended.
    void saveHeldChanges();

    // Whether a change waits to be written: saving is suspended, or the last write failed.
    bool hasUnsavedChanges() const { return m_doSave; }

    // Whether a save may make the folder the file goes in; by default it may. An instance's
    // settings may not: an instance whose folder was deleted or moved away stays gone.
    void setFolderMayBeMade(bool mayBeMade) { m_folderMayBeMade = mayBeMade; }

    virtual QString filePath() const;
    virtual void setFilePath(const QString& path);

protected Q_SLOTS:
    void changeSetting(const Setting& setting, QVariant value) override;
    void resetSetting(const Setting& setting) override;

protected:
    QVariant retrieveValue(const Setting& setting) override;

private:
    void load();
    void doSave();

    bool m_suspendSave = false;
    bool m_doSave = false;
    bool m_folderMayBeMade = true;
    INIFile m_ini;
    QString m_filePath;
    // A file that exists but could not be read is never overwritten: its content would be
    // lost for the few values changed since. It is written again once a reload succeeds.
    QString m_unreadableFile;
};
