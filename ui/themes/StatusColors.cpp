/*
 * Replaces the status colour names in a label's rich text with shades that read on the current
 * palette, and does so again when the palette or style changes. setText() stores the raw text on
 * the label and attaches one event filter to it. The filter's show() always starts from that raw
 * text, passes it through themed(), and records what it displayed. Those two label properties are
 * the only state, so they must be kept in step.
 */
#include "StatusColors.h"

#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QRegularExpression>

#include "Rainbow.h"

namespace {

constexpr double Readable = 4.6;  // a little above 4.5, for the rounding of mixed channels

const char* const RawProperty = "tarvelStatusRawText";
const char* const ShownProperty = "tarvelStatusShownText";
const char* const RethemerName = "tarvelStatusRethemer";

bool readsOnAll(const QColor& colour, const QPalette& palette)
{
    // The same text may lie on any of these fills, so one poor contrast rejects the colour.
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase}) {
        if (Rainbow::contrast(colour, palette.color(QPalette::Active, role)) < Readable)
            return false;
    }
    return true;
}

QColor hue(StatusColors::Kind kind)
{
    switch (kind) {
        case StatusColors::Kind::Warning:
            return QColor(0xf5, 0xc2, 0x11);
        case StatusColors::Kind::Ok:
            return QColor(0x00, 0x80, 0x00);
        case StatusColors::Kind::Error:
            break;
    }
    return QColor(0xff, 0x00, 0x00);
}

// Re-themes its label's text when the palette changes.
class Rethemer : public QObject {
public:
    // The label is the parent and deletes the filter with itself, so the plain pointer stays
    // valid. The object name is how setText() finds it again.
    explicit Rethemer(QLabel* label) : QObject(label), m_label(label) { setObjectName(QLatin1String(RethemerName)); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
            show();
        // The event is only observed; the label still has to handle it.
        return false;
    }

    void show()
    {
        // The label's text is still the one shown here, or another set since by other means.
        const QString current = m_label->text();
        // Text set by other means becomes the new raw text. Otherwise the stored raw text is used,
        // because the shown one holds hex colours that themed() would mostly no longer recognise,
        // leaving it stuck with the old palette's shades.
        const QString raw = current == m_label->property(ShownProperty).toString() ? m_label->property(RawProperty).toString() : current;
        const QString shown = StatusColors::themed(raw, m_label->palette());
        m_label->setProperty(RawProperty, raw);
        m_label->setProperty(ShownProperty, shown);
        if (shown != current)
            m_label->setText(shown);
    }

private:
    QLabel* m_label;
};

}  // namespace

namespace StatusColors {

QColor readable(Kind kind, const QPalette& palette)
{
    const QColor start = hue(kind);
    if (readsOnAll(start, palette))
        return start;
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor ink = Rainbow::contrast(window, Qt::black) >= Rainbow::contrast(window, Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
    // Moves toward the ink in steps of 5% and stops at the first shade that reads, which keeps as
    // much of the hue as possible. The plain ink is the last resort.
    for (int step = 1; step < 20; ++step) {
        const QColor mixed = Rainbow::mix(start, ink, step / 20.0);
        if (readsOnAll(mixed, palette))
            return mixed;
    }
    return ink;
}

// The look-behind skips "background-color: red" and the look-ahead skips longer words such as
// "redder". Only the colour name, the second group, is replaced; the property or attribute before
// it is copied as written.
QString themed(const QString& richText, const QPalette& palette)
{
    // A style's "color: red" or a font's color="red".
    static const QRegularExpression colour(
        QStringLiteral("(?<![-\\w])(color\\s*(?::\\s*|=\\s*[\"']?))(#f5c211|#008000|green|orange|red)(?![-\\w])"),
        QRegularExpression::CaseInsensitiveOption);
    QString result;
    qsizetype last = 0;
    for (const QRegularExpressionMatch& match : colour.globalMatch(richText)) {
        const QString name = match.captured(2).toLower();
        const Kind kind = name == QLatin1String("#f5c211") || name == QLatin1String("orange") ? Kind::Warning
                          : name == QLatin1String("red")                                      ? Kind::Error
                                                                                              : Kind::Ok;
        result += richText.mid(last, match.capturedStart(2) - last);
        result += readable(kind, palette).name(QColor::HexRgb);
        last = match.capturedEnd(2);
    }
    result += richText.mid(last);
    return result;
}

void setText(QLabel* label, const QString& richText)
{
    if (!label)
        return;
    // The lookup by name keeps repeated calls from stacking filters. The cast relies on no other
    // direct child of the label using this name.
    auto* rethemer = static_cast<Rethemer*>(label->findChild<QObject*>(QLatin1String(RethemerName), Qt::FindDirectChildrenOnly));
    if (!rethemer) {
        rethemer = new Rethemer(label);
        label->installEventFilter(rethemer);
    }
    label->setProperty(RawProperty, richText);
    // Recording the present text as the shown one makes show() take the new raw text; without this
    // it could treat the old text as set elsewhere and drop the new one.
    label->setProperty(ShownProperty, label->text());
    rethemer->show();
}

}  // namespace StatusColors
