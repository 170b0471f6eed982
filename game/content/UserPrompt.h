#pragma once

#include <QString>

// How the folder models ask the user before changing files and tell them why a change was
// refused. The interface layer installs one that shows message boxes on the GUI thread;
// without one, every question is answered No and notices only reach the log.
class UserPrompt {
public:
    enum class Answer { Yes, No, Cancel };

    struct Question {
        QString title;
        QString text;
        // Offers a Cancel button next to Yes and No; closing the box then answers Cancel.
        bool offerCancel = false;
        // Texts for the Yes and No buttons; empty keeps the standard ones.
        QString yesText;
        QString noText;
        // The text is the asker's own markup, with any outside text in it escaped; otherwise it
        // is shown as plain text.
        bool richText = false;
    };

    virtual ~UserPrompt() = default;

    // Asks with a warning icon and No as the default button; blocks until answered.
    virtual Answer ask(const Question& question) = 0;
    virtual void inform(const QString& title, const QString& text) = 0;

    // The prompt in use, or null. Not owned; the installer keeps it alive while installed.
    static UserPrompt* installed();
    static void install(UserPrompt* prompt);

    // The installed prompt's answer, or No without one.
    static Answer askUser(const Question& question);
    static void informUser(const QString& title, const QString& text);
};
