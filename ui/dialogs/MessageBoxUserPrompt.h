#pragma once

#include "content/UserPrompt.h"

// Asks the folder models' questions in selectable message boxes over the active window.
class MessageBoxUserPrompt : public UserPrompt {
public:
    Answer ask(const Question& question) override;
    void inform(const QString& title, const QString& text) override;

    // Installs the program's one prompt for the rest of its run.
    static void installForProgram();
};
