#pragma once

#include <QString>
#include <QStringList>

// Tells the user of each interrupted update that the start could neither finish nor undo, as
// InstanceStaging::recoverInterruptedCommits gave them (messages, and records at the same places),
// and offers to set its record aside, so that no later start acts on it and nothing must be
// deleted by hand in a hidden folder.
void tellOfInterruptedUpdates(const QString& instancesFolder, const QStringList& messages, const QStringList& records);
