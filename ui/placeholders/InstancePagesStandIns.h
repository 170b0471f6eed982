#pragma once

#include <QDebug>
#include <QString>
#include <functional>
#include <optional>

#include "GuiUtil.h"

class QWidget;

// The log upload as the pages call it (a seam for tests), and a stand-in for the toast until
// the pages take the main window's.
namespace InstancePagesStandIns {

// The log upload to a paste service; a test installs its own answer in place of the real upload.
inline std::function<std::optional<QString>(const QString&, const QString&, QWidget*)>& uploadPasteHandler()
{
    static std::function<std::optional<QString>(const QString&, const QString&, QWidget*)> handler;
    return handler;
}

inline std::optional<QString> uploadPaste(const QString& name, const QString& text, QWidget* parent)
{
    if (auto& handler = uploadPasteHandler())
        return handler(name, text, parent);
    return GuiUtil::uploadPaste(name, text, parent);
}

// A short notice over the window until the main window's toasts land: logged, and the last one
// kept for tests.
inline QString& lastToast()
{
    static QString text;
    return text;
}

inline void showToast(QWidget* window, const QString& text)
{
    Q_UNUSED(window)
    lastToast() = text;
    qDebug().noquote() << "Toast:" << text;
}

}  // namespace InstancePagesStandIns
