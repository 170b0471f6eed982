/*
 * Supplies a light theme's translated name and its palette, which is passed through fadeInactive
 * with the class's own fade amount and colour.
 */
#include "BrightTheme.h"

#include <QObject>

QString BrightTheme::name()
{
    return QObject::tr("Bright");
}

QPalette BrightTheme::colorScheme()
{
    // Without a colour group, setColor sets a role for the active, inactive and disabled states
    // alike.
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, QColor(0x11, 0x11, 0x11));
    palette.setColor(QPalette::Base, QColor(0xfa, 0xfa, 0xfa));
    palette.setColor(QPalette::AlternateBase, QColor(0xf0, 0xf0, 0xf0));
    // Tooltips reverse the scheme, with white text on near-black.
    palette.setColor(QPalette::ToolTipBase, QColor(0x11, 0x11, 0x11));
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Button, QColor(0xf9, 0xf9, 0xf9));
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Link, QColor(0x1d, 0x75, 0x90));
    palette.setColor(QPalette::Highlight, QColor(0x89, 0xcf, 0x54));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::PlaceholderText, QColor(0x6e, 0x6e, 0x6e));
    // This comes last so that the fade receives the finished palette.
    return fadeInactive(palette, fadeAmount(), fadeColor());
}
