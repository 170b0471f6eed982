/*
 * Replaces the decoration of column 0 with a theme icon chosen by the status word found there, for
 * as long as the parent widget exists.
 */
#include "icons/IconProxy.h"

#include <QIcon>
#include <QWidget>

IconProxy::IconProxy(QWidget* parentWidget) : QIdentityProxyModel(parentWidget), m_parentWidget(parentWidget)
{
    connect(parentWidget, &QObject::destroyed, this, &IconProxy::widgetGone);
}

IconProxy::~IconProxy() = default;

void IconProxy::widgetGone()
{
    m_parentWidget = nullptr;
}

QVariant IconProxy::data(const QModelIndex& proxyIndex, int role) const
{
    const QVariant value = QIdentityProxyModel::data(proxyIndex, role);
    if (proxyIndex.column() != 0 || role != Qt::DecorationRole || !m_parentWidget)
        return value;
    const QString word = value.toString();
    if (word == QLatin1String("warning"))
        return QIcon::fromTheme(QStringLiteral("status-yellow"));
    if (word == QLatin1String("error"))
        return QIcon::fromTheme(QStringLiteral("status-bad"));
    // Anything but the two words above, an empty value included, ends here and shows as good.
    return QIcon::fromTheme(QStringLiteral("status-good"));
}
