#pragma once

#include <QCoreApplication>
#include <QString>
#include <functional>

class Task;

// Offers, once per older launcher, to copy its data (instances, accounts, settings, ...) into
// the program's data folder. A marker "<name>_nomigrate.txt" in the data folder records a
// settled offer; only a failed copy or a wish to be reminded leaves the offer open. Runs at
// start-up after the log is open and before the settings are loaded, so that copied settings
// are found. The user interface comes in through Prompts.
class DataMigration {
    // The texts belong to the start-up, which shows them.
    Q_DECLARE_TR_FUNCTIONS(Application)

public:
    struct Prompts {
        // A Yes/No question (Yes the default); true for Yes.
        std::function<bool(const QString& title, const QString& question)> ask;
        // Runs the copy under a modal progress display until it ends; true when it succeeded.
        // The Application passes its ProgressDialog here.
        std::function<bool(Task* task)> runTask;
        // A modal error box.
        std::function<void(const QString& title, const QString& text)> showError;
    };
    // Message boxes for ask and showError; runTask is left to the caller.
    static Prompts messageBoxes();

    explicit DataMigration(Prompts prompts);

    // The offer for one older launcher with data in oldData and settings file configFile.
    // True when no further older launcher is to be looked at.
    bool handleDataMigration(const QString& currentData, const QString& oldData, const QString& name, const QString& configFile);

    // Trelwick first and, only when that returned false, Quorvik; both looked for beside the
    // program's folder in the per-user application data location.
    void offerFromOlderLaunchers(const QString& currentData);

private:
    Prompts m_prompts;
};
