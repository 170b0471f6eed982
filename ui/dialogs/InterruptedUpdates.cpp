/*
 * Goes through the interrupted updates in order: each message is either shown as a plain notice or
 * put as a question, and a yes hands its record to InstanceStaging and shows what came of it.
 */
#include "InterruptedUpdates.h"

#include <QCoreApplication>

#include "InstanceStaging.h"
#include "content/UserPrompt.h"

namespace {
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(InterruptedUpdates)
};
}  // namespace

void tellOfInterruptedUpdates(const QString& instancesFolder, const QStringList& messages, const QStringList& records)
{
    const auto tr = [](const char* text) { return Texts::tr(text); };
    for (qsizetype i = 0; i < messages.size(); ++i) {
        // A message with no record at its place has nothing to set aside: with three messages and
        // two records, the third is only shown.
        if (i >= records.size()) {
            UserPrompt::informUser(tr("Interrupted update"), messages.at(i));
            continue;
        }
        UserPrompt::Question question;
        question.title = tr("Interrupted update");
        question.text = messages.at(i) + QStringLiteral("\n\n") +
                        tr("Set the update's record aside? The instance stays as it is now, what the update kept is moved to a folder "
                           "of the instance that you can see, and no later start acts on it. Keep it to have the next start try again.");
        question.yesText = tr("Set Aside");
        question.noText = tr("Keep for the Next Start");
        // Any answer but Yes leaves the record where it is.
        if (UserPrompt::askUser(question) != UserPrompt::Answer::Yes)
            continue;
        const QString done = InstanceStaging::setAsideInterruptedCommit(instancesFolder, records.at(i));
        // An empty result stands for failure; otherwise it is the text for the user.
        UserPrompt::informUser(
            tr("Interrupted update"),
            done.isEmpty() ? tr("The record %1 could not be set aside; the next start tries again.").arg(records.at(i)) : done);
    }
}
