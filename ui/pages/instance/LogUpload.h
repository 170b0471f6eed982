#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "GuiUtil.h"

class QWidget;

// The log pages' upload to a paste service (GuiUtil::uploadPaste). Tests install a handler in
// its place, so that no test talks to a real paste service.
namespace LogUpload {

using Handler = std::function<std::optional<QString>(const QString& name, const QString& text, QWidget* parent)>;

inline Handler& handler()
{
    static Handler installed;
    return installed;
}

// The link, or nothing when declined or failed.
inline std::optional<QString> upload(const QString& name, const QString& text, QWidget* parent)
{
    if (const Handler& installed = handler())
        return installed(name, text, parent);
    return GuiUtil::uploadPaste(name, text, parent);
}

}  // namespace LogUpload
