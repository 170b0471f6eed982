/*
 * Turns the details of a mod or pack into markup and shows them in labels that hide when they have
 * nothing to show. The update methods escape outside text, render its colour codes and pass the
 * result to the setters. Name and description are kept as given and drawn by showName and
 * showDescription, so that a theme switch can draw them again. A description or licence that is
 * too long is cut, and its link opens the full text in one shared message box.
 */
#include "InfoFrame.h"
#include "ui_InfoFrame.h"

#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include "DesktopServices.h"
#include "content/Mod.h"
#include "content/PackColours.h"
#include "content/ResourcePack.h"
#include "content/TexturePack.h"
#include "content/WebAddress.h"
#include "dialogs/CustomMessageBox.h"

namespace {

// A description is measured by the characters of its parsed document, a licence by the length of
// its string, tags included.
constexpr int kShownLength = 290;
// Set on a label while its text is cut; the link handler made in the constructor reads it to know
// whose click it is.
const char* const kCutProperty = "textIsCut";
const QString kEllipsisLink = QStringLiteral("<a href=\"#mod_desc\">...</a>");

QString cleaned(const QString& text)
{
    QString result = text.trimmed();
    // One pass is not enough: four line breaks become two, and only the second pass leaves one.
    while (result.contains(QLatin1String("\n\n")))
        result.replace(QLatin1String("\n\n"), QLatin1String("\n"));
    return result;
}

// The backgrounds a frame's text may lie on: the window, or a card or list in the base shades.
QList<QColor> backgroundsOf(const QWidget* widget)
{
    // The active colour group is named outright, so the result does not change when the window
    // loses focus or the widget is disabled.
    const QPalette& palette = widget->palette();
    return {palette.color(QPalette::Active, QPalette::Window), palette.color(QPalette::Active, QPalette::Base),
            palette.color(QPalette::Active, QPalette::AlternateBase)};
}

// A homepage as a link target: only web addresses, escaped for an attribute.
QString linkTarget(const QString& homepage)
{
    const QString web = WebAddress::keepIfWeb(homepage);
    if (web.isEmpty())
        return {};
    // Encoding handles characters a URL may not hold; escaping then covers those with a meaning in
    // HTML, such as the ampersand between query parts.
    return QString::fromUtf8(QUrl(web).toEncoded()).toHtmlEscaped();
}

}  // namespace

// Hides the text labels first, so the closing updateHiddenState hides the whole frame until some
// text is set.
InfoFrame::InfoFrame(QWidget* parent) : QFrame(parent), ui(new Ui::InfoFrame)
{
    ui->setupUi(this);
    ui->descriptionLabel->setHidden(true);
    ui->nameLabel->setHidden(true);
    ui->licenseLabel->setHidden(true);
    ui->issueTrackerLabel->setHidden(true);

    for (QLabel* label : {ui->iconLabel, ui->descriptionLabel, ui->nameLabel, ui->licenseLabel, ui->issueTrackerLabel}) {
        // The label is its own receiver here and for linkActivated below. Both connections
        // therefore survive the later disconnect(this) calls, which remove only those that lead to
        // the frame.
        connect(label, &QLabel::linkHovered, label, [label](const QString& link) {
            const QUrl url = QUrl::fromUserInput(link);
            if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
                label->setToolTip(link);
        });
    }
    // Texts come from the resources' own files: the labels never open links themselves, and only
    // web addresses are handed to the browser. A cut text's links all open the full text instead.
    for (QLabel* label : {ui->descriptionLabel, ui->nameLabel, ui->licenseLabel, ui->issueTrackerLabel}) {
        label->setOpenExternalLinks(false);
        connect(label, &QLabel::linkActivated, label, [label](const QString& link) {
            // The frame's own ellipsis handler answers this click; going on would also open the
            // browser for a web link in the cut text.
            if (label->property(kCutProperty).toBool())
                return;
            const QString web = WebAddress::keepIfWeb(link);
            if (!web.isEmpty())
                DesktopServices::openUrl(QUrl(web));
        });
    }
    updateHiddenState();
}

InfoFrame::~InfoFrame()
{
    delete ui;
}

void InfoFrame::updateWithMod(const Mod& mod)
{
    if (mod.type() == ResourceType::FOLDER) {
        clear();
        return;
    }
    // Names and descriptions of mods are plain text: escaped before their codes become markup.
    QString name = mod.name().isEmpty() ? mod.fileinfo().fileName().toHtmlEscaped() : renderColorCodes(mod.name().toHtmlEscaped());
    QString heading = name;
    const QString target = linkTarget(mod.homepage());
    if (!target.isEmpty())
        heading = QStringLiteral("<a href=\"%1\">%2</a>").arg(target, name);
    if (!mod.authors().isEmpty())
        heading += QStringLiteral(" by ") + mod.authors().join(QStringLiteral(", ")).toHtmlEscaped();
    setName(heading);

    const ModDetails& details = mod.details();
    // An empty description is passed on as empty because renderColorCodes wraps even an empty text
    // in html tags, and the label hides only for an empty string.
    setDescription(details.description.isEmpty() ? QString() : renderColorCodes(details.description.toHtmlEscaped()));
    setImage(mod.icon({64, 64}, Qt::IgnoreAspectRatio));

    QString licenses;
    // Each licence takes one line: a linked name if it has both name and web address, otherwise
    // whichever of the two exists. A licence whose name and description are both "MIT" shows the
    // word once.
    for (const ModLicense& license : details.licenses) {
        if (!licenses.isEmpty())
            licenses += QLatin1Char('\n');
        const QString url = linkTarget(license.url);
        if (!license.name.isEmpty() && !url.isEmpty())
            licenses += QStringLiteral("<a href=\"%1\">%2</a>").arg(url, license.name.toHtmlEscaped());
        else if (!license.name.isEmpty())
            licenses += license.name.toHtmlEscaped();
        else if (!url.isEmpty())
            licenses += QStringLiteral("<a href=\"%1\">%1</a>").arg(url);
        if (!license.description.isEmpty() && license.description != license.name)
            licenses += QLatin1Char(' ') + license.description.toHtmlEscaped();
    }
    setLicense(licenses.isEmpty() ? QString() : tr("License: %1").arg(licenses));

    const QString tracker = linkTarget(details.issue_tracker);
    // A tracker that is not a web address gives an empty target, which hides the label.
    setIssueTracker(tracker.isEmpty() ? QString() : tr("Report issues to: ") + QStringLiteral("<a href=\"%1\">%1</a>").arg(tracker));
    updateHiddenState();
}

// Expects the name as plain text but the description as markup: the name is escaped here, so a
// caller with a plain description must escape it first.
void InfoFrame::setPackFrame(const QString& name, const QString& homepage, const QString& description, const QPixmap& image)
{
    const QString rendered = renderColorCodes(name.toHtmlEscaped());
    const QString target = linkTarget(homepage);
    setName(target.isEmpty() ? rendered : QStringLiteral("<a href=\"%1\">%2</a>").arg(target, rendered));
    setDescription(renderColorCodes(description));
    setImage(image);
}

void InfoFrame::updateWithResourcePack(ResourcePack& pack)
{
    // The description read from "pack.mcmeta" is already markup.
    setPackFrame(pack.name(), pack.homepage(), pack.description(), pack.image({64, 64}, Qt::IgnoreAspectRatio));
}

void InfoFrame::updateWithTexturePack(TexturePack& pack)
{
    // "pack.txt" is plain text.
    setPackFrame(pack.name(), pack.homepage(), pack.description().toHtmlEscaped(), pack.image({64, 64}, Qt::IgnoreAspectRatio));
}

void InfoFrame::clear()
{
    setName();
    setDescription();
    setLicense();
    setIssueTracker();
    setImage();
    updateHiddenState();
}

// Asks isHidden and not isVisible: a label inside a hidden frame is never visible, so the frame
// could not come back once hidden. The icon does not count, so an image alone does not show the
// frame.
void InfoFrame::updateHiddenState()
{
    const bool empty =
        ui->nameLabel->isHidden() && ui->descriptionLabel->isHidden() && ui->licenseLabel->isHidden() && ui->issueTrackerLabel->isHidden();
    setHidden(empty);
}

void InfoFrame::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // A theme switch: the colours that came with the texts are made readable on the new palette.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) && !m_themingAgain) {
        // Keeps a palette or style change set off by the redrawing itself from starting another
        // round.
        m_themingAgain = true;
        if (!ui->nameLabel->isHidden())
            showName();
        if (!ui->descriptionLabel->isHidden())
            showDescription();
        m_themingAgain = false;
    }
}

void InfoFrame::setName(const QString& text)
{
    // Kept as given, so each theme switch starts from the original colours and not from ones
    // already adjusted for the former palette.
    m_givenName = text;
    showName();
}

void InfoFrame::setDescription(const QString& text)
{
    m_givenDescription = text;
    showDescription();
}

void InfoFrame::showName()
{
    const QString text = PackColours::readableText(m_givenName, backgroundsOf(ui->nameLabel));
    // A new text starts at its beginning, not where the last one was scrolled to.
    ui->scrollArea->horizontalScrollBar()->setValue(0);
    ui->scrollArea->verticalScrollBar()->setValue(0);
    if (text.isEmpty()) {
        ui->nameLabel->setHidden(true);
    } else {
        ui->nameLabel->setText(text);
        ui->nameLabel->setHidden(false);
    }
    updateHiddenState();
}

void InfoFrame::showDescription()
{
    const QString text = PackColours::readableText(m_givenDescription, backgroundsOf(ui->descriptionLabel));
    if (text.isEmpty()) {
        ui->descriptionLabel->setHidden(true);
        updateHiddenState();
        return;
    }
    ui->descriptionLabel->setHidden(false);
    updateHiddenState();
    // Hovering a link leaves its address as the tooltip; it would otherwise outlive the text it
    // belonged to.
    ui->descriptionLabel->setToolTip(QString());
    const QString shortened = cleaned(text);
    // Removes the ellipsis connection of an earlier cut text. Without this, connections would add
    // up and one click would run the handler several times.
    ui->descriptionLabel->disconnect(this);

    // Parsing the markup lets the length count what the reader sees, without the tags. The count
    // includes the closing paragraph mark, so a text of 289 characters still fits.
    QTextDocument document;
    document.setHtml(text);
    if (document.characterCount() <= kShownLength) {
        // Markup like the license, the outside text escaped in it.
        ui->descriptionLabel->setTextFormat(Qt::RichText);
        ui->descriptionLabel->setText(shortened);
        ui->descriptionLabel->setProperty(kCutProperty, false);
        return;
    }
    ui->descriptionLabel->setProperty(kCutProperty, true);
    ui->descriptionLabel->setTextFormat(Qt::RichText);
    // Holds the whole text for descriptionEllipsisHandler, since the label keeps only the cut one.
    m_description = text;
    QTextCursor cursor(&document);
    // The position exists because the count is above it here. Cutting in the document and not in
    // the string keeps every element closed in the HTML written back.
    cursor.setPosition(kShownLength);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.insertHtml(kEllipsisLink);
    ui->descriptionLabel->setText(document.toHtml());
    connect(ui->descriptionLabel, &QLabel::linkActivated, this, &InfoFrame::descriptionEllipsisHandler);
}

void InfoFrame::setLicense(const QString& text)
{
    if (text.isEmpty()) {
        ui->licenseLabel->setHidden(true);
        updateHiddenState();
        return;
    }
    ui->licenseLabel->setHidden(false);
    updateHiddenState();
    ui->licenseLabel->setToolTip(QString());
    const QString shortened = cleaned(text);
    // As with the description, at most one ellipsis connection may exist.
    ui->licenseLabel->disconnect(this);
    if (shortened.size() <= kShownLength) {
        // Always markup, with the outside names escaped in it: a guess of plain text would show the entities.
        ui->licenseLabel->setTextFormat(Qt::RichText);
        // The licences are joined with line breaks, which rich text would draw as mere spaces.
        ui->licenseLabel->setText(QString(shortened).replace(QLatin1Char('\n'), QLatin1String("<br>")));
        // Lets the links work again after a cut text in the same label.
        ui->licenseLabel->setProperty(kCutProperty, false);
        return;
    }
    ui->licenseLabel->setProperty(kCutProperty, true);
    ui->licenseLabel->setTextFormat(Qt::RichText);
    m_license = text;
    ui->licenseLabel->setText(QStringLiteral("<html><body>") + shortened.left(287) + kEllipsisLink + QStringLiteral("</body></html>"));
    connect(ui->licenseLabel, &QLabel::linkActivated, this, &InfoFrame::licenseEllipsisHandler);
}

void InfoFrame::setIssueTracker(const QString& text)
{
    if (text.isEmpty()) {
        ui->issueTrackerLabel->setHidden(true);
    } else {
        ui->issueTrackerLabel->setText(text);
        ui->issueTrackerLabel->setHidden(false);
    }
    updateHiddenState();
}

// A null image hides the icon, so the picture of the former entry does not stay beside the new
// name.
void InfoFrame::setImage(const QPixmap& image)
{
    if (image.isNull()) {
        ui->iconLabel->setHidden(true);
    } else {
        ui->iconLabel->setHidden(false);
        ui->iconLabel->setPixmap(image);
    }
}

void InfoFrame::descriptionEllipsisHandler(QString)
{
    showFullText(m_description);
}

void InfoFrame::licenseEllipsisHandler(QString)
{
    showFullText(m_license);
}

// Keeps one box per frame: while it is open, another ellipsis click only replaces its text. The
// box is shown without blocking, so the list stays usable and can change the frame meanwhile.
void InfoFrame::showFullText(const QString& text)
{
    if (m_current_box) {
        m_current_box->setText(text);
        return;
    }
    m_current_box = CustomMessageBox::selectable(this, QString(), text);
    // The whole text, drawn as the frame's cut label drew its beginning.
    m_current_box->setTextFormat(Qt::RichText);
    connect(m_current_box, &QMessageBox::finished, this, &InfoFrame::boxClosed);
    m_current_box->show();
}

void InfoFrame::boxClosed(int)
{
    // The next ellipsis click then makes a new box and does not write into a closed one.
    m_current_box = nullptr;
}

// Expects text already escaped, since it copies other characters unchanged. Codes nest until a
// reset: the sign with c, "Hi", the sign with l, "yo", the sign with r and "!" give a red span
// around "Hi" and a bold "yo", then a plain "!". A later colour opens a span inside the earlier
// one and wins there.
QString InfoFrame::renderColorCodes(QString input)
{
    static const QHash<QChar, QString> colors = {
        {u'0', QStringLiteral("#000000")}, {u'1', QStringLiteral("#0000AA")}, {u'2', QStringLiteral("#00AA00")},
        {u'3', QStringLiteral("#00AAAA")}, {u'4', QStringLiteral("#AA0000")}, {u'5', QStringLiteral("#AA00AA")},
        {u'6', QStringLiteral("#FFAA00")}, {u'7', QStringLiteral("#AAAAAA")}, {u'8', QStringLiteral("#555555")},
        {u'9', QStringLiteral("#5555FF")}, {u'a', QStringLiteral("#55FF55")}, {u'b', QStringLiteral("#55FFFF")},
        {u'c', QStringLiteral("#FF5555")}, {u'd', QStringLiteral("#FF55FF")}, {u'e', QStringLiteral("#FFFF55")},
        {u'f', QStringLiteral("#FFFFFF")},
    };
    // The values are HTML tag names, used for both the opening and the closing tag.
    static const QHash<QChar, QString> formats = {
        {u'l', QStringLiteral("b")}, {u'm', QStringLiteral("s")}, {u'n', QStringLiteral("u")}, {u'o', QStringLiteral("i")}};

    QString html = QStringLiteral("<html>");
    QList<QString> open;
    // Closes the innermost element first, so the tags stay properly nested.
    auto closeAll = [&] {
        while (!open.isEmpty())
            html += QStringLiteral("</%1>").arg(open.takeLast());
    };
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar c = input[i];
        // A section sign at the very end has no code after it and stays as text.
        if (c != QChar(0x00A7) || i + 1 >= input.size()) {
            html += c;
            continue;
        }
        const QChar code = input[++i];
        if (colors.contains(code)) {
            html += QStringLiteral("<span style=\"color: %1;\">").arg(colors.value(code));
            open.append(QStringLiteral("span"));
        } else if (formats.contains(code)) {
            html += QStringLiteral("<%1>").arg(formats.value(code));
            open.append(formats.value(code));
        } else if (code == u'r') {
            closeAll();
        } else {
            // An unknown code, which includes capital letters, is kept with its sign, so nothing
            // of the text is lost.
            html += QChar(0x00A7);
            html += code;
        }
    }
    closeAll();
    html += QStringLiteral("</html>");
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return html;
}
