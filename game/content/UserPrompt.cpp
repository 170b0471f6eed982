/*
 * Routes questions and notices to the single prompt held in a file-level pointer, which install()
 * replaces and install(nullptr) clears.
 */
#include "content/UserPrompt.h"

#include <QDebug>

namespace {
UserPrompt* s_prompt = nullptr;
}  // namespace

UserPrompt* UserPrompt::installed()
{
    return s_prompt;
}

void UserPrompt::install(UserPrompt* prompt)
{
    s_prompt = prompt;
}

UserPrompt::Answer UserPrompt::askUser(const Question& question)
{
    if (!s_prompt) {
        qWarning().noquote() << "No one to ask:" << question.title << "-" << question.text;
        return Answer::No;
    }
    return s_prompt->ask(question);
}

void UserPrompt::informUser(const QString& title, const QString& text)
{
    // Logged even when a prompt is installed, so the log holds every notice.
    qWarning().noquote() << title << "-" << text;
    if (s_prompt)
        s_prompt->inform(title, text);
}
