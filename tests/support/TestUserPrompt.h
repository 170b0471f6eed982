#pragma once

#include <QList>
#include <QStringList>
#include <functional>

#include "content/UserPrompt.h"

// Header only, for tests that link the game layer: answers the folder models' questions with
// the answers queued by the test (No when none is left) and keeps what it was asked and told.
class TestUserPrompt : public UserPrompt {
public:
    TestUserPrompt() { UserPrompt::install(this); }
    ~TestUserPrompt() override { UserPrompt::install(nullptr); }

    Answer ask(const Question& question) override
    {
        asked.append(question);
        // What happens while a modal box waits for the user: the event loop runs on.
        if (whileAsking)
            whileAsking();
        return answers.isEmpty() ? Answer::No : answers.takeFirst();
    }
    void inform(const QString& title, const QString& text) override { told.append(title + QLatin1String(": ") + text); }

    QList<Answer> answers;
    std::function<void()> whileAsking;
    QList<Question> asked;
    QStringList told;
};
