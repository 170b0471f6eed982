#pragma once

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QScrollArea>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <memory>

#include "themes/BrightTheme.h"
#include "themes/DarkTheme.h"
#include "themes/SystemTheme.h"
#include "themes/TarvelTheme.h"

// Readability checks of what a widget really draws under the built-in themes.
namespace ThemeContrast {

// The relative luminance of a colour as the web's accessibility guidelines define it.
inline double luminance(const QColor& colour)
{
    const auto linear = [](double channel) { return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

inline double ratio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The same area drawn with and without its text or glyph: the strongest contrast of a pixel the
// text changed against the pixel that was there without it. Zero when nothing changed.
inline double strongest(const QImage& drawn, const QImage& bare)
{
    const QImage a = drawn.convertToFormat(QImage::Format_RGB32);
    const QImage b = bare.convertToFormat(QImage::Format_RGB32);
    double best = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb with = a.pixel(x, y);
            const QRgb without = b.pixel(x, y);
            if (with != without)
                best = std::max(best, ratio(QColor(with), QColor(without)));
        }
    }
    return best;
}

// What the window shows of one of its widgets, parents' painting included.
inline QImage shown(QWidget* widget)
{
    QWidget* window = widget->window();
    return window->grab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())).toImage();
}

// The strongest contrast of a label's text as its window shows it, drawn with and without it.
inline double labelText(QLabel* label)
{
    for (QWidget* parent = label->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(parent))
            area->ensureWidgetVisible(label);
    }
    label->setFixedSize(label->size());
    const QString text = label->text();
    const QImage drawn = shown(label);
    label->setText(QString());
    const double contrast = strongest(drawn, shown(label));
    label->setText(text);
    return contrast;
}

// The strongest contrast against the background of the drawn pixels of one hue (within 30
// degrees, clearly saturated): how a coloured mark reads among text of other colours.
inline double strongestOfHue(const QImage& image, const QColor& background, const QColor& hue)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    double best = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor pixel(rgb.pixel(x, y));
            if (pixel.hsvSaturationF() < 0.25)
                continue;
            const int apart = std::abs(pixel.hsvHue() - hue.hsvHue());
            if (std::min(apart, 360 - apart) <= 30)
                best = std::max(best, ratio(pixel, background));
        }
    }
    return best;
}

// Applies a built-in theme as the program does; "system-start" is the system theme at start-up,
// which keeps the platform's palette. Puts the application's look back when it goes.
class ThemeScope {
public:
    explicit ThemeScope(const QString& which)
        : m_palette(QApplication::palette()), m_sheet(qApp->styleSheet()), m_style(QApplication::style()->name())
    {
        if (which == QLatin1String("system-start") || which == QLatin1String("system")) {
            m_theme = std::make_unique<SystemTheme>(m_style, m_palette, true);
            m_theme->apply(which == QLatin1String("system-start"));
        } else {
            if (which == QLatin1String("bright"))
                m_theme = std::make_unique<BrightTheme>();
            else if (which == QLatin1String("dark"))
                m_theme = std::make_unique<DarkTheme>();
            else
                m_theme = std::make_unique<TarvelTheme>();
            m_theme->apply(false);
        }
    }
    ~ThemeScope()
    {
        qApp->setStyleSheet(m_sheet);
        QApplication::setPalette(m_palette);
        QApplication::setStyle(QStyleFactory::create(m_style));
    }
    ThemeScope(const ThemeScope&) = delete;
    ThemeScope& operator=(const ThemeScope&) = delete;

private:
    QPalette m_palette;
    QString m_sheet;
    QString m_style;
    std::unique_ptr<ITheme> m_theme;
};

inline QStringList builtInThemes()
{
    return {QStringLiteral("system-start"), QStringLiteral("system"), QStringLiteral("bright"), QStringLiteral("dark"),
            QStringLiteral("tarvel")};
}

}  // namespace ThemeContrast
