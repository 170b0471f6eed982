#pragma once

#include <QProxyStyle>

// Wraps every style the themes install to make three interaction hints the same everywhere:
// item views activate on double click, left and middle click jump a slider, right click pages it.
class HintOverrideProxyStyle : public QProxyStyle {
    Q_OBJECT
public:
    explicit HintOverrideProxyStyle(QStyle* style = nullptr) : QProxyStyle(style) {}

    int styleHint(StyleHint hint,
                  const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
