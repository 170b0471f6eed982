#include "NoBigComboBoxStyle.h"

#include <QApplication>
#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QStyleFactory>

NoBigComboBoxStyle* NoBigComboBoxStyle::getInstance(QStyle* style)
{
    static QMutex s_singleton_instances_mutex_;
    static QHash<QStyle*, NoBigComboBoxStyle*> s_singleton_instances_;

    const QMutexLocker lock(&s_singleton_instances_mutex_);
    if (auto found = s_singleton_instances_.constFind(style); found != s_singleton_instances_.cend())
        return *found;
    // A proxy adopts its base style and becomes that style's proxy for every widget using it;
    // over the application's own style it would change every combo box of the program. So it
    // wraps its own copy of the style (a null base makes Qt create one from the application's).
    QStyle* base = style ? QStyleFactory::create(style->name()) : nullptr;
    auto* proxy = new NoBigComboBoxStyle(base);
    proxy->setParent(qApp);
    s_singleton_instances_.insert(style, proxy);
    qDebug() << "QProxyStyle NoBigComboBox created for" << (style ? style->objectName() : QString()) << style;
    return proxy;
}

int NoBigComboBoxStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const
{
    if (hint == QStyle::SH_ComboBox_Popup)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
