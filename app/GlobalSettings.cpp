/*
 * Collects what the settings need to know about the machine and carries the console settings over
 * to the log model. The three-argument registerAll ties this to the registration of the keys.
 */
#include "GlobalSettings.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontInfo>
#include <QStandardPaths>

#include "HardwareInfo.h"
#include "LogModel.h"
#include "PasteUpload.h"
#include "settings/SettingsObject.h"

namespace GlobalSettings {

namespace {

QString consoleFontFamily()
{
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    font.setFixedPitch(true);
    // QFontInfo names the family really matched, which may differ from the "Monospace" asked for,
    // for example "DejaVu Sans Mono".
    const QString family = QFontInfo(font).family();
    qDebug().nospace() << "Detected default console font: " << family
                       << ", substitutions: " << QFont::substitutes(QStringLiteral("Monospace")).join(',');
    return family;
}

}  // namespace

Machine currentMachine()
{
    Machine machine;
    machine.totalMemoryMiB = HardwareInfo::totalRamMiB();
    machine.consoleFontFamily = consoleFontFamily();
    machine.downloadsFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    machine.firstPasteServiceBase = PasteUpload::PasteTypes.at(PasteUpload::FileUpload).defaultBase;
    return machine;
}

void configureLogModel(SettingsObject& settings, LogModel* model)
{
    if (!model)
        return;
    // One value feeds both the limit and the message, so the text names the limit in force.
    const int maxLines = consoleMaxLines(settings);
    model->setMaxLines(maxLines);
    model->setStopOnOverflow(settings.get("ConsoleOverflowStop").toBool());
    model->setOverflowMessage(
        QCoreApplication::translate("Application", "Cannot display this log since the log length surpassed %1 lines.").arg(maxLines));
}

void registerAll(SettingsObject& settings, const Machine& machine, LogModel* logModel)
{
    // This is the two-argument overload, not a recursion. It comes first because configureLogModel
    // reads keys that it registers.
    registerAll(settings, machine);
    configureLogModel(settings, logModel);
}

}  // namespace GlobalSettings
