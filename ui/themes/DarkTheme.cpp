/*
 * Supplies the dark theme's fixed colours and tool tip sheet, building the palette anew on each
 * call and passing it through fadeInactive() last.
 */
#include "DarkTheme.h"

#include <QObject>

QString DarkTheme::name()
{
    return QObject::tr("Dark");
}

QString DarkTheme::appStyleSheet()
{
    // The background repeats the palette's ToolTipBase, 0x1c 0x6d 0xc4; change the two together.
    return QStringLiteral("QToolTip { color: #ffffff; background-color: #1c6dc4; border: 1px solid white; }");
}

QPalette DarkTheme::colorScheme()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x31, 0x31, 0x31));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(0x22, 0x22, 0x22));
    palette.setColor(QPalette::AlternateBase, QColor(0x2a, 0x2a, 0x2a));
    palette.setColor(QPalette::ToolTipBase, QColor(0x1c, 0x6d, 0xc4));
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::BrightText, Qt::red);
    palette.setColor(QPalette::Link, QColor(0x3a, 0xaf, 0xd3));
    palette.setColor(QPalette::Highlight, QColor(0x96, 0xdb, 0x59));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9a));
    // Comes after all roles are set, so that the fade works on the finished palette. The fade
    // colour equals the Window colour, 0x31 in each channel.
    return fadeInactive(palette, fadeAmount(), fadeColor());
}
