/*
 * Builds the list of keyboard shortcuts and shows it as a scrollable page, either as a dialog or
 * embedded in a host widget. sectionsFor() turns a menu bar into titled sections of label and key
 * text, and the constructor lays out the sections it is given without looking at any menu. The
 * texts are a snapshot: a shortcut changed afterwards shows up only in a dialog built from a new
 * list.
 */
#include "ShortcutsDialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "widgets/PlainLabel.h"
#include "widgets/TarvelUI.h"

namespace {

QString nativeText(const QList<QKeySequence>& sequences)
{
    QStringList keys;
    for (const QKeySequence& sequence : sequences)
        keys.append(sequence.toString(QKeySequence::NativeText));
    return keys.join(QStringLiteral(", "));
}

}  // namespace

QString ShortcutsDialog::stripMnemonic(QString text)
{
    // Stands in for the escaped "&&" while the single mnemonic marks are removed, so "Save &&
    // E&xit" ends as "Save & Exit". Removing every '&' first would lose the literal one.
    const QChar placeholder(0x0001);
    text.replace(QStringLiteral("&&"), placeholder);
    text.remove(QLatin1Char('&'));
    text.replace(placeholder, QLatin1Char('&'));
    return text;
}

QList<ShortcutsDialog::Section> ShortcutsDialog::sectionsFor(const QMenuBar* menuBar)
{
    QList<Section> sections;
    // These rows are fixed, not read from actions. A standard key with no binding on the platform
    // gives an empty key text, and its row is still listed.
    sections.append({tr("General"),
                     {{tr("Search instances"), QKeySequence(QKeySequence::Find).toString(QKeySequence::NativeText)},
                      {tr("Rename selected instance"), QKeySequence(Qt::Key_F2).toString(QKeySequence::NativeText)},
                      {tr("Refresh instances"), QKeySequence(Qt::Key_F5).toString(QKeySequence::NativeText)},
                      {tr("Quit"), QKeySequence(QKeySequence::Quit).toString(QKeySequence::NativeText)}}});
    if (!menuBar)
        return sections;
    for (QAction* menuAction : menuBar->actions()) {
        QMenu* menu = menuAction->menu();
        if (!menu)
            continue;
        Section section{stripMnemonic(menu->title()), {}};
        for (QAction* action : menu->actions()) {
            // Submenus are skipped whole, so shortcuts of the actions inside them are not listed.
            if (action->isSeparator() || action->menu() || action->shortcuts().isEmpty())
                continue;
            section.entries.append({stripMnemonic(action->text()), nativeText(action->shortcuts())});
        }
        // A menu without any shortcut gets no heading.
        if (!section.entries.isEmpty())
            sections.append(section);
    }
    return sections;
}

ShortcutsDialog::ShortcutsDialog(const QList<Section>& sections, QWidget* parent, bool embedded)
    : QDialog(parent), m_sections(sections), m_embedded(embedded)
{
    setWindowTitle(tr("Keyboard Shortcuts"));
    setObjectName(QStringLiteral("ShortcutsDialog"));
    auto* layout = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(4, 4, 4, 4);
    contentLayout->setSpacing(12);
    // The selector matches the object name given to each key label below. The border colour is
    // read from the palette once, here, so a later palette change does not reach it.
    setStyleSheet(QStringLiteral("QLabel#shortcutKeys { border: 1px solid %1; padding: 1px 6px; }")
                      .arg(palette().color(QPalette::Mid).name(QColor::HexRgb)));

    for (const Section& section : m_sections) {
        auto* title = new PlainLabel(section.title, content);
        QFont bold = title->font();
        bold.setWeight(QFont::Bold);
        title->setFont(bold);
        contentLayout->addWidget(title);
        auto* grid = new QGridLayout();
        grid->setContentsMargins(8, 0, 8, 0);
        grid->setHorizontalSpacing(24);
        grid->setVerticalSpacing(4);
        grid->setColumnStretch(0, 1);
        int row = 0;
        for (const Entry& entry : section.entries) {
            auto* label = new PlainLabel(entry.label, content);
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            grid->addWidget(label, row, 0);
            auto* keys = new PlainLabel(entry.keys, content);
            keys->setObjectName(QStringLiteral("shortcutKeys"));
            keys->setTextInteractionFlags(Qt::TextSelectableByMouse);
            keys->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            keys->setFont(bold);
            grid->addWidget(keys, row, 1, Qt::AlignRight);
            ++row;
        }
        contentLayout->addLayout(grid);
    }
    contentLayout->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so it ends in reject(), as Escape does. Renaming it
    // for the embedded case leaves that role alone.
    connect(buttons, &QDialogButtonBox::rejected, this, &ShortcutsDialog::reject);
    if (m_embedded) {
        QPushButton* close = buttons->button(QDialogButtonBox::Close);
        close->setText(tr("&Back"));
        Tarvel::UI::attachHoverAnimation(close);
    }
    layout->addWidget(buttons);
}

void ShortcutsDialog::reject()
{
    // When embedded, the base reject() is not called, so the dialog neither hides itself nor emits
    // finished(); whoever embeds it has to act on embeddedFinished().
    if (m_embedded)
        Q_EMIT embeddedFinished(QDialog::Rejected);
    else
        QDialog::reject();
}
