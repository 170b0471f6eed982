/*
 * Paints rows through ProjectItemDelegate into a device that stores texts, pixmaps and fills
 * instead of drawing them, and compares those records with expected strings, positions, fonts and
 * opacities. For a paint test, addRow() fills the model, optionFor() builds the style option and
 * paintRow() runs the delegate and hands back the device's engine. The records only grow, so a
 * test takes a new device for each paint, and the returned engine lives no longer than its device.
 * Click handling is tested by handing a mouse event straight to editorEvent(), and one test shows
 * the real list to save a picture. init() empties the shared model and installs a new delegate
 * before each run.
 */
#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTest>

#include "UiShots.h"
#include "widgets/ProjectItemDelegate.h"

namespace {

// One drawTextItem() call. Opacity and pen are copied at that moment because the painter goes on
// changing them; pos is the start of the baseline, not the top left corner of the text.
struct DrawnText {
    QString text;
    QPointF pos;
    QFont font;
    qreal opacity;
    QColor pen;
};

// One painted image with its target rectangle; the image content itself is not kept.
struct DrawnPixmap {
    QRectF rect;
    qreal opacity;
};

// Records what the delegate asks to be drawn, so each drawn element of a row can be checked.
class RecordingEngine : public QPaintEngine {
public:
    // QPainter emulates features an engine does not claim, which can turn one call into others.
    // Claiming them all lets calls arrive as they were made.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    // QPainter refuses to start on an engine whose begin() fails, and then nothing would be
    // recorded.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Nothing is tracked here, since the draw functions read opacity, pen and brush from painter()
    // when they are called.
    void updateState(const QPaintEngineState&) override {}
    Type type() const override { return QPaintEngine::User; }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { pixmaps.append({r, painter()->opacity()}); }
    // Images go into the same list as pixmaps, so a test counts icons the same way whichever of
    // the two is used to paint them.
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        pixmaps.append({r, painter()->opacity()});
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        texts.append({item.text(), p, item.font(), painter()->opacity(), painter()->pen().color()});
    }
    // QPainter::fillRect() reaches this kind of engine as a rectangle without a pen, with the
    // colour set as brush. The brush colour is therefore the colour of the fill.
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            fills.append({rects[i], painter()->brush().color()});
    }
    // Integer rectangles are converted, so that tests compare against one list of QRectF values.
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            fills.append({QRectF(rects[i]), painter()->brush().color()});
    }

    // Kept in drawing order. The tests rely on this: the first entry is taken as the title and the
    // later ones as the description.
    QList<DrawnText> texts;
    QList<DrawnPixmap> pixmaps;
    QList<QPair<QRectF, QColor>> fills;
};

// A paint target with fixed size, resolution and pixel ratio, so these do not vary with the screen
// the test runs on.
class RecordingDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
            case PdmWidth:
                return 800;
            case PdmHeight:
                return 200;
            // Logical and physical resolution agree. At 96 dpi a 9 point font is 9 * 96 / 72 = 12
            // pixels high.
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDepth:
                return 32;
            case PdmNumColors:
                return INT_MAX;
            case PdmDevicePixelRatio:
                return 1;
            // Qt divides this metric by the same factor to get the fractional pixel ratio, so it
            // says 1.0, in agreement with the case above.
            case PdmDevicePixelRatioScaled:
                return int(QPaintDevice::devicePixelRatioFScale());
            default:
                return 0;
        }
    }
    // Mutable because paintEngine() is const but has to hand out a pointer through which the
    // engine is changed.
    mutable RecordingEngine engine;
};

// The fill is needed because a new QPixmap starts with undefined content.
QPixmap squarePixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::red);
    return pixmap;
}

}  // namespace

// QTest runs each private slot as a test, once per row of the slot with the same name plus
// "_data". One object serves all runs, so whatever a test changes in the model or view stays until
// init() resets it.
class ProjectItemDelegateTest : public QObject {
    Q_OBJECT

    QStandardItemModel model;
    // Supplies font, palette and style to the options. Only listPicture() shows it; elsewhere the
    // delegate is called directly.
    QListView view;
    // Owned by the view as its parent, because setItemDelegate() takes no ownership.
    ProjectItemDelegate* delegate = nullptr;

    // Appends one row and returns its item, which the model owns, so a test can change the row
    // later. The checked argument has no effect unless checkable is set.
    QStandardItem* addRow(const QString& title,
                          const QString& description,
                          bool installed,
                          bool checkable,
                          bool checked,
                          bool withIcon = true)
    {
        auto* item = new QStandardItem;
        // The delegate finds title, description and installed flag under these role numbers, so
        // they have to change together with it. repaintedRowMatchesAFreshDelegate() also writes
        // the description role directly.
        item->setData(title, Qt::UserRole + 1);
        item->setData(description, Qt::UserRole + 2);
        item->setData(installed, Qt::UserRole + 3);
        if (withIcon)
            item->setData(QIcon(squarePixmap(48)), Qt::DecorationRole);
        // A row that is not checkable gets no check state at all, since in Qt's item views a valid
        // CheckStateRole value is what makes a checkbox appear.
        if (checkable) {
            item->setCheckable(true);
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        }
        // 58 is the 48 px icon plus 5 px above and below, the same height most tests paint with.
        // The zero width leaves the row width to the view.
        item->setSizeHint(QSize(0, 58));
        model.appendRow(item);
        return item;
    }

    // Builds by hand the option a view would pass, which lets a test choose rectangle, selection
    // and icon size without showing or laying out the view.
    QStyleOptionViewItem optionFor(const QRect& rect, bool selected = false, QSize iconSize = {48, 48})
    {
        QStyleOptionViewItem opt;
        // Has to come first: initFrom() also sets rect and state from the widget, and both are
        // replaced below.
        opt.initFrom(&view);
        opt.widget = &view;
        opt.rect = rect;
        opt.decorationSize = iconSize;
        opt.textElideMode = Qt::ElideRight;
        // Assigned, not added, so flags taken from the view, such as focus or an active window,
        // cannot influence the result.
        opt.state = QStyle::State_Enabled;
        if (selected)
            opt.state |= QStyle::State_Selected;
        return opt;
    }

    // The painter ends when this function returns, before the caller reads the records or destroys
    // the device. The engine belongs to the device, so the pointer stays valid as long as that
    // does.
    RecordingEngine* paintRow(RecordingDevice& device, const QStyleOptionViewItem& opt, const QModelIndex& index)
    {
        QPainter painter(&device);
        delegate->paint(&painter, opt, index);
        return &device.engine;
    }

    // Texts drawn below the title, joined in drawing order.
    static QStringList descriptionLines(const RecordingEngine* engine)
    {
        QStringList lines;
        // Starts at 1 because entry 0 is the title. This holds only while the title is drawn as a
        // single text.
        for (qsizetype i = 1; i < engine->texts.size(); ++i)
            lines << engine->texts.at(i).text;
        return lines;
    }

private Q_SLOTS:
    void init()
    {
        model.clear();
        view.setModel(&model);
        // A fixed style keeps the platform's own out of the results, and undoes the switch made by
        // windowsStyleSelectedRowIsPlainHighlight().
        view.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        delegate = new ProjectItemDelegate(&view);
        view.setItemDelegate(delegate);
        view.setIconSize(QSize(48, 48));
    }

    // An installed row is dimmed to 0.4 only while it is neither checked nor selected. The
    // "[installed]" mark stays in either case, and bold follows the check state alone.
    void dimmingAndTitle_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<qreal>("opacity");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("bold");
        QTest::newRow("plain") << false << false << false << 1.0 << "Sodium" << false;
        QTest::newRow("installed") << true << false << false << 0.4 << "Sodium [installed]" << false;
        QTest::newRow("installed checked") << true << true << false << 1.0 << "Sodium [installed]" << true;
        QTest::newRow("installed selected") << true << false << true << 1.0 << "Sodium [installed]" << false;
        QTest::newRow("checked") << false << true << false << 1.0 << "Sodium" << true;
    }

    void dimmingAndTitle()
    {
        QFETCH(bool, installed);
        QFETCH(bool, checked);
        QFETCH(bool, selected);
        QFETCH(qreal, opacity);
        QFETCH(QString, title);
        QFETCH(bool, bold);

        addRow(QStringLiteral("Sodium"), QStringLiteral("Fast rendering"), installed, true, checked);
        RecordingDevice device;
        const auto* engine = paintRow(device, optionFor(QRect(0, 0, 600, 58), selected), model.index(0, 0));

        // Title and description must both be there, as first() and last() below need entries and
        // are meant to be different texts.
        QVERIFY(engine->texts.size() >= 2);
        const DrawnText& drawnTitle = engine->texts.first();
        QCOMPARE(drawnTitle.text, title);
        QCOMPARE(drawnTitle.font.bold(), bold);
        QCOMPARE(drawnTitle.font.pointSize(), view.font().pointSize() + 2);
        QCOMPARE(drawnTitle.opacity, opacity);
        // The last text belongs to the description, so together with the title this shows that the
        // whole row is dimmed, not just one part.
        QCOMPARE(engine->texts.last().opacity, opacity);
        // The row is checkable too, so a checkbox painted as a pixmap would raise this count above
        // 1.
        QCOMPARE(engine->pixmaps.size(), 1);  // the icon, dimmed with the text
        QCOMPARE(engine->pixmaps.first().opacity, opacity);
        if (selected)
            QCOMPARE(drawnTitle.pen, view.palette().color(QPalette::Current, QPalette::HighlightedText));
    }

    void iconSpaceBeforeTheText_data()
    {
        QTest::addColumn<bool>("withIcon");
        QTest::addColumn<QSize>("iconSize");
        // Measured from the left edge of the row; the test adds the row's own x of 10.
        QTest::addColumn<int>("titleX");
        QTest::addColumn<int>("paintedIcons");
        // No icon: an empty square as wide as the row is high.
        QTest::newRow("no icon") << false << QSize(48, 48) << 58 << 0;
        // 48 px icon in a 58 px row: 5 px margin on both sides.
        QTest::newRow("icon") << true << QSize(48, 48) << 58 << 1;
        // A zero height: nothing painted, the margins keep the row's height as room.
        QTest::newRow("zero height icon") << true << QSize(48, 0) << 58 << 0;
    }

    void iconSpaceBeforeTheText()
    {
        QFETCH(bool, withIcon);
        QFETCH(QSize, iconSize);
        QFETCH(int, titleX);
        QFETCH(int, paintedIcons);

        // Not checkable, because a checkbox also stands at the left edge of a row and would mix
        // with the space measured here.
        addRow(QStringLiteral("Lithium"), QStringLiteral("Server tweaks"), false, false, false, withIcon);
        RecordingDevice device;
        // The row starts at (10, 20) so that a position calculated from the origin instead of the
        // row's corner would fail. With the 58 px icon space the title is expected at x = 68, and
        // the icon at (15, 25).
        const auto* engine = paintRow(device, optionFor(QRect(10, 20, 600, 58), false, iconSize), model.index(0, 0));
        QCOMPARE(engine->pixmaps.size(), paintedIcons);
        if (paintedIcons)
            QCOMPARE(engine->pixmaps.first().rect, QRectF(10 + 5, 20 + 5, 48, 48));
        QCOMPARE(engine->texts.first().pos.x(), qreal(10 + titleX));
    }

    // With four line heights of room below the title up to two lines are drawn, with two line
    // heights only one. Text that does not fit ends in an ellipsis on the last line drawn.
    void descriptionLines_data()
    {
        QTest::addColumn<int>("rowHeight");
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("elided");
        // Row heights are given in lines of the view's font below the title.
        QTest::newRow("one line, centred") << 4 << 2 << 1 << false;
        // 36 words are 18 chunks of two, and nine chunks fit a line, so they fill exactly two
        // lines and nothing is cut.
        QTest::newRow("two lines whole") << 4 << 2 * 18 << 2 << false;
        // 200 words make 100 chunks, which would need twelve lines, so the second line has to be
        // elided.
        QTest::newRow("long text, second line elided") << 4 << 200 << 2 << true;
        QTest::newRow("little room, first line elided") << 2 << 200 << 1 << true;
    }

    // Shares its name with the static helper that takes an engine. QTest calls this one because
    // only it is declared as a slot.
    void descriptionLines()
    {
        QFETCH(int, rowHeight);
        QFETCH(int, words);
        QFETCH(int, lines);
        QFETCH(bool, elided);

        const QFontMetrics metrics(view.font());
        QFont titleFont = view.font();
        // Titles are drawn two points larger than the view's font, as dimmingAndTitle() checks, so
        // their height is measured with that size.
        titleFont.setPointSize(titleFont.pointSize() + 2);
        const int titleHeight = QFontMetrics(titleFont).height();
        const int lineHeight = metrics.height();
        const int height = titleHeight + rowHeight * lineHeight;

        // Two-word chunks of a known width, so that nine fit one line of the text rectangle.
        const QString chunk = QStringLiteral("wordy text ");
        // Half a "w" of slack absorbs rounding for the ninth chunk but is far too little for a
        // tenth.
        const int textWidth = metrics.horizontalAdvance(chunk) * 9 + metrics.horizontalAdvance(QStringLiteral("w")) / 2;
        QStringList all;
        for (int i = 0; i < words / 2; ++i)
            all << QStringLiteral("wordy text");
        const QString description = words == 2 ? QStringLiteral("wordy text") : all.join(QLatin1Char(' '));

        // The added spaces and line break must not show: the first line may not start with a
        // space, and the line count must stay the same.
        addRow(QStringLiteral("Title"), QStringLiteral("  ") + description + QStringLiteral("  \n"), false, false, false, false);
        RecordingDevice device;
        // A row without an icon keeps an empty square as wide as the row is high. Adding height to
        // the width therefore leaves textWidth for the text.
        const auto* engine = paintRow(device, optionFor(QRect(0, 0, height + textWidth, height)), model.index(0, 0));

        const QStringList drawn = descriptionLines(engine);
        QCOMPARE(drawn.size(), lines);
        // U+2026 is the ellipsis character that Qt puts where it cuts text.
        QCOMPARE(drawn.last().endsWith(QChar(0x2026)), elided);
        QVERIFY(!drawn.first().startsWith(QLatin1Char(' ')));
        const qreal room = height - titleHeight;
        const qreal firstBaseline = engine->texts.at(1).pos.y();
        // Example: with a title height of 20 and a line height of 16, the row is 84 high and the
        // room 64. The line box then starts at 20 + 32 - 8 = 44, and the baseline lies one ascent
        // below that. One pixel of difference is allowed for rounding.
        if (lines == 1 && !elided) {
            // Centred in the room below the title: its line box starts half a line above the middle.
            const int top = titleHeight + int(room) / 2 - lineHeight / 2;
            QVERIFY2(qAbs(firstBaseline - (top + metrics.ascent())) <= 1, qPrintable(QString::number(firstBaseline)));
        }
    }

    // A title too long for its row ends in "…" inside the row, and an installed one keeps its
    // mark whole after it; a short title is drawn as it is.
    void longTitleIsElidedInsideTheRow_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("elided");
        const QString longTitle = QStringLiteral("Create: Steam 'n' Rails, Trains and Tracks for Everyone and Everything");
        QTest::newRow("long") << longTitle << false << false << true;
        QTest::newRow("long, installed") << longTitle << true << false << true;
        // Bold letters are wider, so a title cut to fit by the metrics of the plain font could run
        // past the edge here.
        QTest::newRow("long, installed and bold") << longTitle << true << true << true;
        QTest::newRow("short, installed") << "Sodium" << true << false << false;
    }
    void longTitleIsElidedInsideTheRow()
    {
        QFETCH(QString, title);
        QFETCH(bool, installed);
        QFETCH(bool, checked);
        QFETCH(bool, elided);
        addRow(title, QStringLiteral("Fast rendering"), installed, true, checked);
        // Icon space and checkbox take their share of these 340 px, so the long title cannot fit.
        const QRect row(0, 0, 340, 58);
        RecordingDevice device;
        const auto* engine = paintRow(device, optionFor(row), model.index(0, 0));
        QVERIFY(!engine->texts.isEmpty());
        const DrawnText& drawn = engine->texts.first();
        // Measured with the recorded font, which already includes the larger size and the bold
        // weight.
        const int right = int(drawn.pos.x()) + QFontMetrics(drawn.font).horizontalAdvance(drawn.text);
        // QRect::right() is the last column inside, 339 here, so a text may end at 340.
        QVERIFY2(right <= row.right() + 1, qPrintable(QStringLiteral("%1 ends at %2").arg(drawn.text).arg(right)));
        QCOMPARE(drawn.text.contains(QChar(0x2026)), elided);
        // The mark has to come last, after any ellipsis, which shows that only the title is
        // shortened and not title and mark together.
        QCOMPARE(drawn.text.endsWith(QStringLiteral(" [installed]")), installed);
        if (!elided)
            QCOMPARE(drawn.text, installed ? title + QStringLiteral(" [installed]") : title);
    }

    // A delegate that painted a row before draws it as a fresh one would once the row's text, font,
    // width, height or elide mode changed.
    void repaintedRowMatchesAFreshDelegate_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("unchanged") << "none";
        QTest::newRow("narrower") << "width";
        QTest::newRow("lower") << "height";
        QTest::newRow("other text") << "text";
        QTest::newRow("larger font") << "font";
        QTest::newRow("elided on the left") << "elide";
    }

    // The first paint lets the delegate keep whatever it keeps between paints. Then one input
    // changes, and its second paint has to equal that of a delegate that never painted before.
    void repaintedRowMatchesAFreshDelegate()
    {
        QFETCH(QString, change);
        QStringList words;
        // Numbered words make each line's text unique, so a line broken at an old position cannot
        // pass as the right one.
        for (int i = 0; i < 40; ++i)
            words << QStringLiteral("wordy%1 text").arg(i);
        QStandardItem* item = addRow(QStringLiteral("Title"), words.join(QLatin1Char(' ')), false, false, false, false);
        const QModelIndex index = model.index(0, 0);
        // Turns a record into comparable strings of text, position and point size. Colour and
        // opacity are left out.
        const auto drawn = [](const RecordingEngine* engine) {
            QStringList all;
            for (const DrawnText& text : engine->texts)
                all << QStringLiteral("%1 @%2,%3 %4pt").arg(text.text).arg(text.pos.x()).arg(text.pos.y()).arg(text.font.pointSize());
            return all;
        };

        QStyleOptionViewItem opt = optionFor(QRect(0, 0, 400, 58));
        RecordingDevice first;
        const QStringList before = drawn(paintRow(first, opt, index));
        // Text and font are changed in the item, while width, height and elide mode are changed in
        // the option, the two ways by which a row's input reaches paint().
        if (change == QLatin1String("width"))
            opt.rect.setWidth(250);
        else if (change == QLatin1String("height"))
            opt.rect.setHeight(30);
        else if (change == QLatin1String("text"))
            item->setData(QStringLiteral("Short text"), Qt::UserRole + 2);
        else if (change == QLatin1String("font"))
            item->setData(QFont(view.font().family(), view.font().pointSize() + 4), Qt::FontRole);
        else if (change == QLatin1String("elide"))
            opt.textElideMode = Qt::ElideLeft;

        // A new device is needed because the first still holds the texts of the earlier paint.
        RecordingDevice again;
        const QStringList repainted = drawn(paintRow(again, opt, index));
        // Painted by hand below, since paintRow() uses the member delegate. The inner block ends
        // the painter before the record is read.
        ProjectItemDelegate fresh(&view);
        RecordingDevice expected;
        {
            QPainter painter(&expected);
            fresh.paint(&painter, opt, index);
        }
        QCOMPARE(repainted, drawn(&expected.engine));
        // Each change shows in what is drawn, so every row checks something.
        QCOMPARE(repainted != before, change != QLatin1String("none"));
    }

    // In this style a selected row has one flat fill in the highlight colour over its full
    // rectangle, and an unselected row has no fill at all.
    void windowsStyleSelectedRowIsPlainHighlight()
    {
        view.setStyle(QStyleFactory::create(QStringLiteral("Windows")));
        // QStyleFactory::create() returns null for a style that is not available, and the view
        // would then use the application's style. This stops the test before it checks the wrong
        // one.
        QCOMPARE(view.style()->objectName(), QStringLiteral("windows"));
        // Without a checkbox, whose box could add fills of its own to the record.
        addRow(QStringLiteral("Iris"), QStringLiteral("Shaders"), false, false, false);
        const QRect rect(0, 0, 500, 58);

        RecordingDevice selected;
        const auto* engine = paintRow(selected, optionFor(rect, true), model.index(0, 0));
        const QColor highlight = view.palette().color(QPalette::Current, QPalette::Highlight);
        QVERIFY(engine->fills.contains(qMakePair(QRectF(rect), highlight)));

        RecordingDevice unselected;
        engine = paintRow(unselected, optionFor(rect, false), model.index(0, 0));
        QVERIFY(engine->fills.isEmpty());
    }

    // The signal comes with the left button's release, while press and double click are only
    // consumed. A real double click ends in a second release, so it emits twice, once per release.
    void checkboxClicks_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("onCheckbox");
        QTest::addColumn<bool>("consumed");
        QTest::addColumn<int>("emitted");
        QTest::newRow("press on box") << int(QEvent::MouseButtonPress) << int(Qt::LeftButton) << true << true << 0;
        QTest::newRow("release on box") << int(QEvent::MouseButtonRelease) << int(Qt::LeftButton) << true << true << 1;
        QTest::newRow("double click on box") << int(QEvent::MouseButtonDblClick) << int(Qt::LeftButton) << true << true << 0;
        // Events that are not consumed remain available to the view.
        QTest::newRow("right release on box") << int(QEvent::MouseButtonRelease) << int(Qt::RightButton) << true << false << 0;
        QTest::newRow("release beside box") << int(QEvent::MouseButtonRelease) << int(Qt::LeftButton) << false << false << 0;
    }

    void checkboxClicks()
    {
        QFETCH(int, type);
        QFETCH(int, button);
        QFETCH(bool, onCheckbox);
        QFETCH(bool, consumed);
        QFETCH(int, emitted);

        addRow(QStringLiteral("Iris"), QStringLiteral("Shaders"), false, true, false);
        const QModelIndex index = model.index(0, 0);
        QStyleOptionViewItem opt = optionFor(QRect(0, 100, 500, 58));
        // The option passed to editorEvent() lacks the check indicator. This copy adds it so that
        // the style can compute the box, whose place is asked from the delegate instead of being
        // repeated here.
        QStyleOptionViewItem filled = opt;
        filled.features |= QStyleOptionViewItem::HasCheckIndicator;
        filled.checkState = Qt::Unchecked;
        const QRect box = delegate->makeCheckboxStyleOption(filled, view.style()).rect;
        QCOMPARE(box.left(), 5);
        // Centred in the row: a 14 px box would start at 100 + 29 - 7 = 122.
        QCOMPARE(box.top(), 100 + 58 / 2 - box.height() / 2);

        // bottomRight() is the last pixel still inside the box, so the hit area is tested at its
        // edge. The other point is at the same height, 40 px to the right.
        const QPointF pos = onCheckbox ? QPointF(box.bottomRight()) : QPointF(box.right() + 40, box.center().y());
        QMouseEvent event(QEvent::Type(type), pos, pos, Qt::MouseButton(button), Qt::MouseButton(button), Qt::NoModifier);
        // A spy records only signals sent after its creation, so it has to exist before the event
        // is handed over.
        QSignalSpy clicked(delegate, &ProjectItemDelegate::checkboxClicked);
        QCOMPARE(delegate->editorEvent(&event, &model, opt, index), consumed);
        QCOMPARE(clicked.size(), emitted);
        if (emitted)
            QCOMPARE(clicked.first().first().toModelIndex(), index);
    }

    // Covers the real path through the view with a dimmed installed row, a checked bold row and a
    // row with neither icon nor description.
    void listPicture()
    {
        addRow(QStringLiteral("Sodium"), QStringLiteral("A modern rendering engine that improves frame rates a lot."), true, true, false);
        addRow(QStringLiteral("Lithium"), QStringLiteral("General-purpose optimisation."), false, true, true);
        addRow(QStringLiteral("No icon"), QString(), false, false, false, false);
        // Three rows of 58 px need 174 px, so all of them fit in the picture.
        view.resize(500, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        UiShots::save(&view, QStringLiteral("ProjectItemDelegate"));
    }
};

// Creates the QApplication before the test object, which the QListView member requires.
QTEST_MAIN(ProjectItemDelegateTest)
#include "tst_ProjectItemDelegate.moc"
