#include "HintOverrideProxyStyle.h"

int HintOverrideProxyStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const
{
    switch (hint) {
        case QStyle::SH_ItemView_ActivateItemOnSingleClick:
            return 0;
        case QStyle::SH_Slider_AbsoluteSetButtons:
            return Qt::LeftButton | Qt::MiddleButton;
        case QStyle::SH_Slider_PageSetButtons:
            return Qt::RightButton;
        default:
            return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}
