#pragma once

#include <QDebug>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// Stand-ins for the log upload and the toast that land beside these pages; the pages call
// them by the real names' shape so the switch is one include.
namespace InstancePagesStandIns {

// The log upload to a paste service: no link (as when the user declines) unless a test
// installs an answer.
inline std::function<std::optional<QString>(const QString&, const QString&, QWidget*)>& uploadPasteHandler()
{
    static std::function<std::optional<QString>(const QString&, const QString&, QWidget*)> handler;
    return handler;
}

inline std::optional<QString> uploadPaste(const QString& name, const QString& text, QWidget* parent)
{
    if (auto& handler = uploadPasteHandler())
        return handler(name, text, parent);
    return std::nullopt;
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
