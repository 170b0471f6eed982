#include "ITheme.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

#include "HintOverrideProxyStyle.h"
#include "Rainbow.h"

namespace {
// The application owns and replaces its style; the pointer clears itself when that happens.
QPointer<QStyle> s_installed;
}  // namespace

void ITheme::installStyle(QStyle* base, const QString& objectName)
{
    auto* proxy = new HintOverrideProxyStyle(base);
    proxy->setObjectName(objectName);
    QApplication::setStyle(proxy);
    s_installed = proxy;
}

QStyle* ITheme::installedStyle()
{
    QStyle* current = QApplication::style();
    if (s_installed && (current == s_installed || current->inherits("QStyleSheetStyle")))
        return s_installed;
    return current;
}

QString ITheme::installedStyleName()
{
    return installedStyle()->objectName();
}

void ITheme::apply(bool)
{
    const QString proxyName = QStringLiteral("tarvel-hint-proxy:") + qtTheme();
    if (installedStyleName() != proxyName)
        installStyle(QStyleFactory::create(qtTheme()), proxyName);
    QApplication::setPalette(colorScheme());
    qApp->setStyleSheet(baseStyleSheet() + appStyleSheet());
    QDir::setSearchPaths(QStringLiteral("theme"), searchPaths());
}

QPalette ITheme::fadeInactive(QPalette palette, double bias, const QColor& color)
{
    auto blend = [&](QPalette::ColorRole role) {
        palette.setColor(QPalette::Disabled, role, Rainbow::mix(palette.color(QPalette::Active, role), color, bias));
    };
    for (auto role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::AlternateBase, QPalette::ToolTipBase,
                      QPalette::ToolTipText, QPalette::Text, QPalette::Button, QPalette::ButtonText, QPalette::BrightText, QPalette::Link,
                      QPalette::Highlight, QPalette::HighlightedText})
        blend(role);
    return palette;
}

LogColors ITheme::defaultLogColors(const QPalette& palette)
{
    const QColor bg = palette.color(QPalette::Base);
    const QColor fg = palette.color(QPalette::Text);
    const bool lightOnDark = Rainbow::luma(fg) > Rainbow::luma(bg);
    auto blend = [&](const QColor& color) { return lightOnDark ? Rainbow::tint(fg, color, 0.5) : color; };

    LogColors colors;
    colors.background[MessageLevel::Fatal] = Qt::black;
    colors.foreground[MessageLevel::Launcher] = blend(QColor(128, 0, 128));
    colors.foreground[MessageLevel::Debug] = blend(QColor(0, 128, 0));
    colors.foreground[MessageLevel::Warning] = blend(QColor(255, 165, 0));
    colors.foreground[MessageLevel::Error] = blend(QColor(255, 0, 0));
    colors.foreground[MessageLevel::Fatal] = blend(QColor(255, 0, 0));
    return colors;
}

QString ITheme::squareCornerStyleSheet()
{
    return QStringLiteral(
        "\n"
        "* { border-radius: 0px; }\n"
        "QMenu, QMenu::item,\n"
        "QMenuBar, QMenuBar::item,\n"
        "QComboBox, QComboBox QAbstractItemView,\n"
        "QPushButton, QToolButton,\n"
        "QLineEdit, QPlainTextEdit, QTextEdit,\n"
        "QSpinBox, QDoubleSpinBox,\n"
        "QFrame, QGroupBox,\n"
        "QTabWidget::pane, QTabBar::tab,\n"
        "QScrollBar, QScrollBar::handle,\n"
        "QProgressBar, QProgressBar::chunk,\n"
        "QToolTip { border-radius: 0px; }\n");
}
