#pragma once

#include <QProxyStyle>

// Makes a combo box open its list as a plain drop-down below the box instead of a popup placed
// over it, which with a long version list would cover the whole page. One proxy per base style,
// shared by every combo box of the run and owned by the application.
class NoBigComboBoxStyle : public QProxyStyle {
    Q_OBJECT
public:
    static NoBigComboBoxStyle* getInstance(QStyle* style);

    int styleHint(StyleHint hint,
                  const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

private:
    using QProxyStyle::QProxyStyle;
};
