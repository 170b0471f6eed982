/*
 * Holds the process-wide pointer to the installed questions and settles the update question in
 * order: first the setting, then the installed questions, and CreateNew when neither is there to
 * decide.
 */
#include "PackInstallQuestions.h"

#include "ApplicationServices.h"
#include "settings/SettingsObject.h"

namespace {
PackInstallQuestions* installedQuestions = nullptr;
}

PackInstallQuestions* PackInstallQuestions::installed()
{
    return installedQuestions;
}

void PackInstallQuestions::install(PackInstallQuestions* questions)
{
    installedQuestions = questions;
}

PackInstallQuestions::UpdateAnswer askIfShouldUpdate(QWidget* parent, const QString& versionText)
{
    Tarvel::ApplicationServices* services = Tarvel::services();
    const std::shared_ptr<SettingsObject> settings = services ? services->settings() : nullptr;
    // Checked before the questions are looked up, so the setting wins even while some are
    // installed.
    if (settings && settings->get(QStringLiteral("SkipModpackUpdatePrompt")).toBool())
        return PackInstallQuestions::CreateNew;
    PackInstallQuestions* questions = PackInstallQuestions::installed();
    if (!questions)
        return PackInstallQuestions::CreateNew;
    return questions->askUpdate(parent, versionText);
}
