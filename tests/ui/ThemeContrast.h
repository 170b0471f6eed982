#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ScopedCurrentFolder.h"
#include "UiShots.h"
#include "themes/BrightTheme.h"
#include "themes/CustomTheme.h"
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

// Where a widget's text fields draw their caret, in the widget's coordinates: the caret blinks,
// so it is no mark of the focus a picture can be sure of.
inline QRegion caretArea(QWidget* widget)
{
    QRegion area;
    QList<QLineEdit*> editors = widget->findChildren<QLineEdit*>();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        editors.prepend(edit);
    for (QLineEdit* editor : editors) {
        if (!editor->isVisible())
            continue;
        const QRect caret = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        if (caret.height() > 0)
            area += QRect(editor->mapTo(widget, caret.topLeft()), caret.size()).adjusted(-3, -3, 3, 3);
    }
    return area;
}

// The strongest contrast of a pixel between a widget drawn with the keyboard focus and without
// it, its caret left out. Zero when nothing but the caret changed.
// Pictures taken `margin` pixels around the widget have its caret that far in.
inline double focusChange(QWidget* widget, const QImage& focused, const QImage& unfocused, int margin = 0)
{
    const QImage a = focused.convertToFormat(QImage::Format_RGB32);
    const QImage b = unfocused.convertToFormat(QImage::Format_RGB32);
    const QRegion caret = caretArea(widget).translated(margin, margin);
    double best = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y) && !caret.contains(QPoint(x, y)))
                best = std::max(best, ratio(QColor(a.pixel(x, y)), QColor(b.pixel(x, y))));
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

// What the window shows of a widget and of `margin` pixels around it: a mark may lie around the
// control rather than on it.
inline QImage shownAround(QWidget* widget, int margin)
{
    QWidget* window = widget->window();
    const QRect area = QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()).adjusted(-margin, -margin, margin, margin);
    const QRect inside = area & window->rect();
    // What lies outside the window is the same blank in every picture.
    QImage picture(area.size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.drawImage(inside.topLeft() - area.topLeft(), window->grab(inside).toImage());
    return picture;
}

// Where a control draws its own text, in its coordinates: a label's, a button's or a box's title
// as a mask of the pixels the text sets (what it adds to the control drawn without it, its size
// held meanwhile), a text view's as the area its document lays out in. Empty when the control
// shows no text of its own, or only text the user edits.
struct TextPixels {
    QImage mask;
    // The control drawn without its text, where the mask is of the pixels the text sets.
    QImage bare;
    // The mask is the area the text lies in rather than the pixels it sets.
    bool area = false;
};

inline TextPixels textPixels(QWidget* widget)
{
    TextPixels text;
    text.mask = QImage(widget->size(), QImage::Format_Grayscale8);
    text.mask.fill(0);
    const auto byRemoval = [&](const QString& shownText, const std::function<void(const QString&)>& setText) {
        if (shownText.isEmpty())
            return;
        const QSize least = widget->minimumSize();
        const QSize most = widget->maximumSize();
        widget->setFixedSize(widget->size());
        const QImage drawn = shown(widget).convertToFormat(QImage::Format_RGB32);
        setText(QString());
        const QImage bare = shown(widget).convertToFormat(QImage::Format_RGB32);
        setText(shownText);
        widget->setMinimumSize(least);
        widget->setMaximumSize(most);
        text.bare = bare;
        for (int y = 0; y < std::min({text.mask.height(), drawn.height(), bare.height()}); ++y) {
            for (int x = 0; x < std::min({text.mask.width(), drawn.width(), bare.width()}); ++x) {
                if (drawn.pixel(x, y) != bare.pixel(x, y))
                    text.mask.setPixel(x, y, 255);
            }
        }
    };
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        const Qt::TextInteractionFlags flags = label->textInteractionFlags();
        byRemoval(label->text(), [label](const QString& shownText) { label->setText(shownText); });
        // A label's text set again forgets how it could be selected.
        label->setTextInteractionFlags(flags);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        byRemoval(button->text(), [button](const QString& shownText) { button->setText(shownText); });
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        byRemoval(box->title(), [box](const QString& shownText) { box->setTitle(shownText); });
    } else if (auto* view = qobject_cast<QAbstractScrollArea*>(widget);
               view && ((qobject_cast<QTextEdit*>(widget) && static_cast<QTextEdit*>(widget)->isReadOnly()) ||
                        (qobject_cast<QPlainTextEdit*>(widget) && static_cast<QPlainTextEdit*>(widget)->isReadOnly()))) {
        const QTextDocument* document = qobject_cast<QTextEdit*>(widget) ? static_cast<QTextEdit*>(widget)->document()
                                                                         : static_cast<QPlainTextEdit*>(widget)->document();
        if (!document->isEmpty()) {
            const int margin = int(document->documentMargin());
            const QRect laidOut =
                QRect(view->viewport()->mapTo(widget, QPoint(0, 0)), view->viewport()->size()).adjusted(margin, margin, -margin, -margin);
            QPainter painter(&text.mask);
            painter.fillRect(laidOut, Qt::white);
            text.area = true;
        }
    }
    return text;
}

// Hides the carets of a control's text while a picture is taken: a caret is where typing goes,
// not a mark laid over the text.
class CaretsHidden {
public:
    explicit CaretsHidden(QWidget* widget)
    {
        QList<QObject*> controls = widget->findChildren<QObject*>();
        controls.prepend(widget);
        for (QObject* control : controls) {
            if (control->inherits("QWidgetTextControl") || qobject_cast<QTextEdit*>(control) || qobject_cast<QPlainTextEdit*>(control)) {
                const QVariant width = control->property("cursorWidth");
                if (width.isValid() && control->setProperty("cursorWidth", 0))
                    m_widths.append({control, width.toInt()});
            }
        }
    }
    ~CaretsHidden()
    {
        for (const auto& [control, width] : m_widths) {
            if (control)
                control->setProperty("cursorWidth", width);
        }
    }

private:
    QList<std::pair<QPointer<QObject>, int>> m_widths;
};

// How many pixels of a control's text a focus mark lies on: pixels its text sets without the
// focus, that it no longer sets with it, where the control drawn without its text changes with
// the focus (the text may change its colour or be laid out anew; a mark over it hides it). For a
// text view, pixels of the area its text lies in that the focus changes. The pictures are taken
// `margin` pixels around the control.
inline int coveredText(const TextPixels& unfocusedText,
                       const TextPixels& focusedText,
                       const QImage& focused,
                       const QImage& unfocused,
                       int margin)
{
    const QImage a = focused.convertToFormat(QImage::Format_RGB32);
    const QImage b = unfocused.convertToFormat(QImage::Format_RGB32);
    const QImage& mask = unfocusedText.mask;
    int covered = 0;
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            if (qGray(mask.pixel(x, y)) == 0)
                continue;
            if (!unfocusedText.area) {
                const bool stillText = focusedText.mask.valid(x, y) && qGray(focusedText.mask.pixel(x, y)) != 0;
                const bool marked = !focusedText.bare.valid(x, y) || !unfocusedText.bare.valid(x, y) ||
                                    focusedText.bare.pixel(x, y) != unfocusedText.bare.pixel(x, y);
                if (!stillText && marked)
                    ++covered;
                continue;
            }
            const QPoint at(x + margin, y + margin);
            if (a.valid(at) && b.valid(at) && a.pixel(at) != b.pixel(at))
                ++covered;
        }
    }
    return covered;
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

// Where a drawn image differs from another of the same size: the bounding box of changed pixels.
inline QRect changedArea(const QImage& drawn, const QImage& bare)
{
    const QImage a = drawn.convertToFormat(QImage::Format_RGB32);
    const QImage b = bare.convertToFormat(QImage::Format_RGB32);
    QRect area;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

// Whether the edges of a rectangle of the window's picture stand out from what lies just outside
// them: a button or tab drawn with its frame or panel, not as bare text.
inline bool framed(const QImage& window, const QRect& rect, bool bottom = true)
{
    const QImage image = window.convertToFormat(QImage::Format_RGB32);
    int edge = 0;
    int apart = 0;
    // An edge pixel counts when one of the first four pixels inward stands out from the pixel
    // two beyond the edge: styles draw some frames a little inside their rectangle.
    const auto sample = [&](QPoint edgePoint, QPoint inward) {
        const QPoint outside = edgePoint - 2 * inward;
        if (!image.rect().contains(edgePoint) || !image.rect().contains(outside))
            return;
        ++edge;
        for (int depth = 0; depth < 4; ++depth) {
            if (ratio(QColor(image.pixel(edgePoint + depth * inward)), QColor(image.pixel(outside))) >= 1.1) {
                ++apart;
                return;
            }
        }
    };
    for (int x = rect.left() + 4; x <= rect.right() - 4; ++x) {
        sample({x, rect.top()}, {0, 1});
        if (bottom)
            sample({x, rect.bottom()}, {0, -1});
    }
    for (int y = rect.top() + 4; y <= rect.bottom() - 4; ++y) {
        sample({rect.left(), y}, {1, 0});
        sample({rect.right(), y}, {-1, 0});
    }
    return edge > 0 && apart * 10 >= edge * 8;
}

// What is broken in the widgets below the root as they are drawn: group-box titles over their
// rows, push and tool buttons and tabs without a frame, scroll bars without a handle. Empty when
// every one is whole.
inline QStringList brokenWidgets(QWidget* root)
{
    QStringList broken;
    QWidget* window = root->window();
    const auto grabWindow = [&] { return window->grab().toImage(); };
    const auto inWindow = [&](QWidget* widget) { return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()); };
    const auto name = [](QWidget* widget) {
        return QStringLiteral("%1 %2").arg(QLatin1String(widget->metaObject()->className()), widget->objectName());
    };
    const auto visible = [](QWidget* widget) { return widget->isVisible() && !widget->visibleRegion().isEmpty(); };

    for (QGroupBox* box : root->findChildren<QGroupBox*>()) {
        if (!visible(box) || box->title().isEmpty())
            continue;
        const QString title = box->title();
        const QImage drawn = shown(box);
        box->setTitle(QString(title.size(), QLatin1Char(' ')));
        const QRect label = changedArea(drawn, shown(box));
        box->setTitle(title);
        for (QWidget* row : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (visible(row) && row->geometry().intersects(label))
                broken << QStringLiteral("%1: title \"%2\" over %3").arg(name(box), title, name(row));
        }
    }
    const QImage picture = grabWindow();
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        auto* push = qobject_cast<QPushButton*>(button);
        auto* tool = qobject_cast<QToolButton*>(button);
        if (!visible(button) || (!push && !tool) || (push && push->isFlat()) || (tool && tool->autoRaise()) ||
            button->inherits("QTabBar") || qobject_cast<QTabBar*>(button->parentWidget()))
            continue;
        if (!framed(picture, inWindow(button)))
            broken << QStringLiteral("%1 \"%2\": no frame").arg(name(button), button->text());
    }
    for (QTabBar* bar : root->findChildren<QTabBar*>()) {
        if (!visible(bar))
            continue;
        const QPoint origin = bar->mapTo(window, QPoint(0, 0));
        for (int i = 0; i < bar->count(); ++i) {
            if (!framed(picture, bar->tabRect(i).translated(origin), false))
                broken << QStringLiteral("tab \"%1\": no frame").arg(bar->tabText(i));
        }
    }
    for (QScrollBar* bar : root->findChildren<QScrollBar*>()) {
        if (!visible(bar) || bar->maximum() <= bar->minimum())
            continue;
        const int value = bar->value();
        bar->setValue(bar->minimum());
        const QImage first = shown(bar);
        bar->setValue(bar->maximum());
        const QImage last = shown(bar);
        bar->setValue(value);
        if (strongest(first, last) < 1.1)
            broken << QStringLiteral("%1: no handle").arg(name(bar));
    }
    return broken;
}

// The sheet of the user theme the checks run under: it gives fields, text views and lists a
// border of its own, which takes their frame from the style, and does not style the focus.
inline QByteArray userThemeSheet()
{
    return "QLineEdit, QComboBox, QSpinBox, QDoubleSpinBox, QPlainTextEdit, QTextEdit, QListView, QTreeView, QTableView "
           "{ border: 1px solid #8a8f98; border-radius: 3px; padding: 2px; background: #ffffff; }\n"
           "QSlider::groove:horizontal { height: 4px; background: #b8bcc4; }\n"
           "QSlider::handle:horizontal { width: 12px; margin: -5px 0; background: #5a6270; }\n"
           "QPushButton { border: 1px solid #8a8f98; border-radius: 3px; padding: 4px 10px; background: #eef0f3; }\n";
}

// A user theme as the program reads it: a folder in the data folder's "themes" with a manifest
// over the Fusion style and the bright palette, and the sheet above.
inline std::unique_ptr<ITheme> makeUserTheme(const QString& dataFolder)
{
    QDir(dataFolder).mkpath(QStringLiteral("themes/focus-user"));
    const auto write = [&](const QString& name, const QByteArray& data) {
        QFile file(QDir(dataFolder).filePath(QStringLiteral("themes/focus-user/") + name));
        if (file.open(QIODevice::WriteOnly))
            file.write(data);
    };
    write(QStringLiteral("theme.json"), R"({"name": "Focus user", "widgets": "Fusion", "qssFilePath": "themeStyle.css"})");
    write(QStringLiteral("themeStyle.css"), userThemeSheet());
    ScopedCurrentFolder here(dataFolder);
    BrightTheme base;
    return std::make_unique<CustomTheme>(&base, QFileInfo(QStringLiteral("themes/focus-user/theme.json")), true);
}

// Applies a built-in theme as the program does; "system-start" is the system theme at start-up,
// which keeps the platform's palette, and "user" the user theme above. Puts the application's look
// back when it goes.
class ThemeScope {
public:
    explicit ThemeScope(const QString& which)
        : m_palette(QApplication::palette()), m_sheet(qApp->styleSheet()), m_style(QApplication::style()->name())
    {
        if (which == QLatin1String("user")) {
            m_theme = makeUserTheme(m_folder.path());
            m_theme->apply(false);
        } else if (which == QLatin1String("system-start") || which == QLatin1String("system")) {
            m_theme = std::make_unique<SystemTheme>(m_style, m_palette, true);
            m_theme->apply(which == QLatin1String("system-start"));
        } else if (which == QLatin1String("fusion")) {
            m_theme = std::make_unique<SystemTheme>(QStringLiteral("Fusion"), m_palette, false);
            m_theme->apply(false);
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
    ITheme* theme() const { return m_theme.get(); }
    ThemeScope(const ThemeScope&) = delete;
    ThemeScope& operator=(const ThemeScope&) = delete;

private:
    QPalette m_palette;
    QString m_sheet;
    QString m_style;
    QTemporaryDir m_folder;
    std::unique_ptr<ITheme> m_theme;
};

// The themes that run on a Qt style with the square-corner sheet over it.
inline QStringList squareCornerThemes()
{
    return {QStringLiteral("system-start"), QStringLiteral("system"), QStringLiteral("fusion"), QStringLiteral("bright"),
            QStringLiteral("dark")};
}

// A table's rows in a column "theme", one per theme with square corners.
inline void addSquareCornerThemeRows()
{
    QTest::addColumn<QString>("theme");
    for (const QString& theme : squareCornerThemes())
        QTest::newRow(qPrintable(theme)) << theme;
}

// How a control's edge stands out of what lies just outside it: at points every few pixels along
// each side, clear of rounded corners, the strongest of the four pixels inward against the pixel
// two beyond the edge; the weakest point counts.
inline double edgeContrast(const QImage& window, const QRect& rect)
{
    const QImage image = window.convertToFormat(QImage::Format_RGB32);
    double weakest = 21;
    const auto sample = [&](QPoint edgePoint, QPoint inward) {
        const QPoint outside = edgePoint - 2 * inward;
        if (!image.rect().contains(edgePoint) || !image.rect().contains(outside))
            return;
        double best = 1;
        for (int depth = 0; depth < 4; ++depth)
            best = std::max(best, ratio(QColor(image.pixel(edgePoint + depth * inward)), QColor(image.pixel(outside))));
        weakest = std::min(weakest, best);
    };
    constexpr int Corner = 10;
    for (int x = rect.left() + Corner; x <= std::max(rect.left() + Corner, rect.right() - Corner); x += 4) {
        sample({x, rect.top()}, {0, 1});
        sample({x, rect.bottom()}, {0, -1});
    }
    for (int y = std::min(rect.top() + Corner, rect.center().y()); y <= std::max(rect.center().y(), rect.bottom() - Corner); y += 4) {
        sample({rect.left(), y}, {1, 0});
        sample({rect.right(), y}, {-1, 0});
    }
    return weakest;
}

// What brokenWidgets finds in the widget once it is shown, its picture saved under that name.
inline QString brokenAsShown(QWidget* widget, const QString& shotName)
{
    if (!QTest::qWaitForWindowExposed(widget))
        return QStringLiteral("never shown");
    UiShots::save(widget, shotName);
    return brokenWidgets(widget).join(QStringLiteral("; "));
}

inline QStringList builtInThemes()
{
    return {QStringLiteral("system-start"), QStringLiteral("system"), QStringLiteral("bright"), QStringLiteral("dark"),
            QStringLiteral("tarvel")};
}

// Every theme the program brings, Fusion included.
inline QStringList everyBuiltInTheme()
{
    return squareCornerThemes() << QStringLiteral("tarvel");
}

// Those and a user theme's sheet over them.
inline QStringList everyThemeAndAUsersOne()
{
    return everyBuiltInTheme() << QStringLiteral("user");
}

// The strongest contrast of a pixel inside the rectangle of the picture against the colour most
// of the pixels just around it have: how a control's box stands out of what it is drawn on.
inline double standsOut(const QImage& picture, const QRect& rect)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> around;
    const QRect ring = rect.adjusted(-2, -2, 2, 2) & image.rect();
    for (int y = ring.top(); y <= ring.bottom(); ++y) {
        for (int x = ring.left(); x <= ring.right(); ++x) {
            if (!rect.contains(x, y))
                ++around[image.pixel(x, y)];
        }
    }
    QRgb background = 0;
    int most = -1;
    for (auto it = around.cbegin(); it != around.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    double best = 0;
    const QRect inside = rect & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            best = std::max(best, ratio(QColor(image.pixel(x, y)), QColor(background)));
    }
    return best;
}

}  // namespace ThemeContrast
