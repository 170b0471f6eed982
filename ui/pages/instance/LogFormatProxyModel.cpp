/*
 * Answers the font role itself, looks up the background and foreground roles in the shell's colour
 * maps by the row's level, and passes other roles on to the source model.
 */
#include "LogFormatProxyModel.h"

#include "LogModel.h"
#include "ShellServices.h"

QVariant LogFormatProxyModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::FontRole)
        return m_font;
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        // Read at every call so a theme change shows on the next rebuild.
        if (auto* shell = Tarvel::shellServices()) {
            const LogColors colors = shell->logColors();
            const auto level = static_cast<MessageLevel::Enum>(QIdentityProxyModel::data(index, LogModel::LevelRole).toInt());
            const QMap<MessageLevel, QColor>& map = role == Qt::BackgroundRole ? colors.background : colors.foreground;
            const auto found = map.constFind(level);
            // An entry holding an invalid colour counts as missing, like a level without an entry.
            if (found != map.constEnd() && found->isValid())
                return *found;
        }
    }
    return QIdentityProxyModel::data(index, role);
}
