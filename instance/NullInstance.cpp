/*
 * Implements the placeholder instance, which marks its version broken on construction and answers
 * description requests with fixed texts, whatever session or target is passed.
 */
#include "NullInstance.h"

NullInstance::NullInstance(SettingsObjectPtr globalSettings, SettingsObjectPtr settings, const QString& rootDir)
    : BaseInstance(std::move(globalSettings), std::move(settings), rootDir)
{
    setVersionBroken(true);
}

QString NullInstance::getStatusbarDescription()
{
    return tr("Unknown instance type");
}

QStringList NullInstance::verboseDescription(AuthSessionPtr, MinecraftTargetPtr)
{
    return {QStringLiteral("Null instance - placeholder.")};
}
