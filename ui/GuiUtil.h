#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// GUI services shared by many pages: the log upload to a paste service and the open-file
// dialog that remembers its folder per kind of request.
namespace GuiUtil {

// Asks, trims an over-long log when the user agrees, anonymises, uploads under a progress
// dialog and puts the link on the clipboard. The link, or nothing when declined or failed.
std::optional<QString> uploadPaste(const QString& name, const QString& text, QWidget* parentWidget);

QStringList BrowseForFiles(const QString& context,
                           const QString& caption,
                           const QString& filter,
                           const QString& defaultPath,
                           QWidget* parentWidget);
QStringList BrowseForFileInternal(const QString& context,
                                  const QString& caption,
                                  const QString& filter,
                                  const QString& defaultPath,
                                  QWidget* parentWidget,
                                  bool single);

// The log kept when the user agrees to trim it: the first 10000 lines, a banner, the last 14900.
QString truncateLog(const QString& text);
constexpr int MaxLogLines = 25000;

}  // namespace GuiUtil
