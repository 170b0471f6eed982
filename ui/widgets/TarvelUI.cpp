/*
 * Changes the look of existing widgets, mostly through event filters that are children of the
 * widget they watch and so go with it. Theme callbacks, focus rings, hover glows and rounded
 * window corners work this way; the page cross-fade instead lays a fading snapshot over the stack.
 * Settings are read through globalSetting, which gives the caller's fallback when there are no
 * services.
 */
#include "TarvelUI.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QRegion>
#include <QStackedWidget>
#include <QTimer>

#include "ApplicationServices.h"
#include "ButtonText.h"
#include "TarvelHoverAnimator.h"
#include "TarvelHoverGlow.h"
#include "settings/SettingsObject.h"
#include "themes/HintOverrideProxyStyle.h"

namespace Tarvel::UI {

namespace {
// Runs a callback once on construction and again whenever the widget's style or palette changes.
class ThemeFollower : public QObject {
public:
    ThemeFollower(QWidget* widget, std::function<void()> apply) : QObject(widget), m_apply(std::move(apply)) { run(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
            run();
        return QObject::eventFilter(watched, event);
    }

private:
    void run()
    {
        // The callback may itself set a palette or style sheet, which sends the same events back
        // here; the flag ends that recursion.
        if (m_running)
            return;
        m_running = true;
        m_apply();
        m_running = false;
    }

    std::function<void()> m_apply;
    bool m_running = false;
};
}  // namespace

namespace {
// Takes over the paint event of a focused button, to draw two rounded outlines on top of the
// button's own look.
class FocusRing : public QObject {
public:
    explicit FocusRing(QAbstractButton* button) : QObject(button), m_button(button) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // While m_painting is set, a paint event arriving during ButtonText::paint goes on to the
        // button instead of entering that call again.
        if (watched != m_button || event->type() != QEvent::Paint || !m_button->hasFocus() || m_painting)
            return QObject::eventFilter(watched, event);
        // The button paints itself first; the ring goes over it, within the same paint event.
        m_painting = true;
        ButtonText::paint(m_button, event);
        m_painting = false;
        QPainter painter(m_button);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        // Inset by 1, the 2 pixel pen covers pixels 0 to 2 from the edge. The inner line, 1.5
        // further in and 1 wide, covers 2 to 3, so the two touch without overlapping; its radius
        // shrinks by the same 1.5.
        const QRectF outer = QRectF(m_button->rect()).adjusted(1, 1, -1, -1);
        painter.setPen(QPen(HintOverrideProxyStyle::focusColour(m_button->palette()), 2));
        painter.drawRoundedRect(outer, 7, 7);
        painter.setPen(QPen(m_button->palette().color(QPalette::Active, QPalette::HighlightedText), 1));
        painter.drawRoundedRect(outer.adjusted(1.5, 1.5, -1.5, -1.5), 5.5, 5.5);
        // The event is consumed, or the button would paint again over the ring.
        return true;
    }

private:
    QAbstractButton* m_button;
    bool m_painting = false;
};
}  // namespace

void markKeyboardFocus(QAbstractButton* button)
{
    // The property marks a button that has its filter, so repeated calls do not stack several.
    if (!button || button->property("tarvelFocusRing").toBool())
        return;
    button->setProperty("tarvelFocusRing", true);
    button->installEventFilter(new FocusRing(button));
}

void followTheme(QWidget* widget, std::function<void()> apply)
{
    if (!widget)
        return;
    // The callback runs before this returns, so what it uses must be ready by then. It is kept as
    // long as the widget, and so must be whatever it captures by reference.
    widget->installEventFilter(new ThemeFollower(widget, std::move(apply)));
}

namespace {

// How a later cross-fade finds the overlay of one still running.
const char* const FadeOverlayName = "tarvelFadeOverlay";
const char* const RoundedMarker = "tarvelRoundedCorners";

// A mask is a fixed region that does not follow the window's size, so it is computed again on each
// show, resize and state change.
class RoundedCornersFilter : public QObject {
public:
    RoundedCornersFilter(QWidget* window, int radius) : QObject(window), m_window(window), m_radius(radius) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window) {
            const auto type = event->type();
            if (type == QEvent::Show || type == QEvent::Resize || type == QEvent::WindowStateChange)
                updateMask(m_window, m_radius);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
    int m_radius;
};

}  // namespace

// A key whose value is invalid gives the fallback too, just as missing services or settings do.
QVariant globalSetting(const QString& key, const QVariant& fallback)
{
    auto* services = Tarvel::services();
    if (!services || !services->settings())
        return fallback;
    const QVariant value = services->settings()->get(key);
    return value.isValid() ? value : fallback;
}

bool animationsEnabled()
{
    return globalSetting(QStringLiteral("AnimatedUIEnabled"), true).toBool();
}

bool perfLogEnabled()
{
    // The environment is looked at once; setting the variable after the first call has no effect.
    static const bool enabled = qEnvironmentVariableIsSet("TARVEL_PERF");
    return enabled;
}

void attachHoverAnimation(QAbstractButton* button)
{
    if (!button)
        return;
    auto* glow = new TarvelHoverGlow(button);
    auto* animator = new TarvelHoverAnimator(button, glow);
    // The animator fits the glow only on later events, so the present size is set here.
    glow->setGeometry(0, 0, button->width(), button->height());
    // Puts the glow below the button's other children; it still lies over what the button itself
    // paints.
    glow->lower();
    glow->show();
    button->installEventFilter(animator);
}

void crossFadeStackedWidget(QStackedWidget* stack, const std::function<void()>& activate)
{
    // The page switch must happen even when there is nothing to fade.
    if (!stack) {
        if (activate)
            activate();
        return;
    }
    // An overlay still fading is deleted at once, along with its effect and animation, so that
    // overlays never pile up.
    const auto children = stack->findChildren<QLabel*>(QLatin1String(FadeOverlayName), Qt::FindDirectChildrenOnly);
    for (QLabel* old : children)
        delete old;

    const bool timing = perfLogEnabled();
    QElapsedTimer timer;
    if (timing)
        timer.start();

    QPixmap snapshot;
    QWidget* current = stack->currentWidget();
    // The old page is grabbed before activate() can replace it. If it is hidden or animations are
    // off, the snapshot stays null and the switch happens without an overlay.
    if (current && current->isVisible() && animationsEnabled())
        snapshot = current->grab();

    if (timing) {
        qDebug().noquote() << "[perf] crossfade grab():" << timer.elapsed() << "ms";
        timer.restart();
    }
    if (activate)
        activate();
    if (timing)
        qDebug().noquote() << "[perf] crossfade activateNewPage():" << timer.elapsed() << "ms";

    if (snapshot.isNull())
        return;
    auto* overlay = new QLabel(stack);
    overlay->setObjectName(QLatin1String(FadeOverlayName));
    overlay->setPixmap(snapshot);
    overlay->setGeometry(stack->rect());
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The overlay has to lie above the page just activated, which shows through as it fades.
    overlay->raise();
    overlay->show();
    auto* effect = new QGraphicsOpacityEffect(overlay);
    effect->setOpacity(1.0);
    overlay->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", overlay);
    animation->setStartValue(1.0);
    animation->setEndValue(0.0);
    animation->setDuration(120);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // Deleting the overlay takes its effect along; the label would otherwise stay over the page,
    // fully transparent.
    QObject::connect(animation, &QPropertyAnimation::finished, overlay, &QObject::deleteLater);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

QFont pixelFont(int pointSize, bool bold)
{
    // The fonts are registered on the first call only. If the regular one fails to load, the
    // family stays empty, and every call falls back to the application's font at the requested
    // size.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Monocraft.ttf"));
        QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Monocraft-Bold.ttf"));
        if (id < 0)
            return QString();
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    QFont font;
    if (!family.isEmpty()) {
        font = QFont(family, pointSize);
    } else {
        font = QApplication::font();
        font.setPointSize(pointSize);
    }
    if (bold)
        font.setWeight(QFont::Bold);
    return font;
}

void attachRoundedCorners(QWidget* window, int radius)
{
    if (!window || window->property(RoundedMarker).toBool())
        return;
    // Only the launcher's own services carry the setting; without them nothing is masked.
    if (!Tarvel::services())
        return;
    // Returns up to here leave the marker unset, so a later call can still attach the corners.
    // Once attached, the setting is not read again.
    if (!globalSetting(QStringLiteral("RoundedWindowCorners"), true).toBool())
        return;
    window->setProperty(RoundedMarker, true);
    window->installEventFilter(new RoundedCornersFilter(window, radius));
    // Covers a window already on screen, which may get no show or resize event soon.
    updateMask(window, radius);
}

void updateMask(QWidget* window, int radius)
{
    if (!window)
        return;
    // A window that the window manager frames keeps square corners: a mask would cut into them.
    if (window->isMaximized() || window->isFullScreen() || !window->windowFlags().testFlag(Qt::FramelessWindowHint)) {
        // Removes the mask left from before the window was maximized or made full screen.
        window->clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, window->width(), window->height()), radius, radius, Qt::AbsoluteSize);
    // QRegion works in whole pixels, so the curve is flattened to a polygon and its points
    // rounded.
    const QPolygon polygon = path.toFillPolygon(QTransform()).toPolygon();
    window->setMask(QRegion(polygon, Qt::OddEvenFill));
}

}  // namespace Tarvel::UI
