/*
 * Loads the instance's notes into an editor on construction and writes them back in apply; edits
 * made in between exist in the editor alone.
 */
#include "NotesPage.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "settings/SettingsObject.h"

NotesPage::NotesPage(BaseInstance* instance, QWidget* parent) : QWidget(parent), m_instance(instance)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A plain-text editor: pasted or dropped rich text arrives as plain text.
    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("noteEditor"));
    // Tab moves on to the next control, so it cannot be typed into the notes.
    m_editor->setTabChangesFocus(true);
    m_editor->setTextInteractionFlags(Qt::TextEditorInteraction);
    layout->addWidget(m_editor);
    m_editor->setPlainText(m_instance->settings()->get(QStringLiteral("notes")).toString());
}

QIcon NotesPage::icon() const
{
    QIcon icon = QIcon::fromTheme(QStringLiteral("notes"));
    // Falls back to the "news" icon when the theme has no "notes".
    return icon.isNull() ? QIcon::fromTheme(QStringLiteral("news")) : icon;
}

bool NotesPage::apply()
{
    m_instance->settings()->set(QStringLiteral("notes"), m_editor->toPlainText());
    return true;
}
