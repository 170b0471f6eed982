/*
 * Renders a list of mods as text in a chosen format, to be copied or saved. formatChanged() sets
 * the format and triggerImp() renders from it; changes to the check boxes and the template lead
 * back there too. For the fixed formats the template box shows an example line, and editing that
 * line switches to the custom format. Once custom has been selected, the template belongs to the
 * user and is no longer overwritten. done() saves the text on display and closes only when the
 * write worked.
 */
#include "ExportToModListDialog.h"
#include "ui_ExportToModListDialog.h"

#include <QClipboard>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>

#include "FileDialogs.h"
#include "FileSystem.h"
#include "Markdown.h"
#include "StringUtils.h"
#include "content/Mod.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"

// The example shown in the template box for each fixed format. Custom has no entry, so
// exampleLine() gives an empty string for it.
const QHash<ExportToModList::Formats, QString> ExportToModListDialog::exampleLines = {
    {ExportToModList::HTML, QStringLiteral("<li><a href=\"{url}\">{name}</a> [{version}] by {authors}</li>")},
    {ExportToModList::Markdown, QStringLiteral("[{name}]({url}) [{version}] by {authors}")},
    {ExportToModList::Plaintext, QStringLiteral("{name} ({url}) [{version}] by {authors}")},
    {ExportToModList::JSON, QStringLiteral("{\"name\":\"{name}\",\"url\":\"{url}\",\"version\":\"{version}\",\"authors\":\"{authors}\"},")},
    {ExportToModList::CSV, QStringLiteral("{name},{url},{version},\"{authors}\"")},
};

ExportToModListDialog::ExportToModListDialog(QString name, QList<Mod::Ptr> mods, QWidget* parent)
    : QDialog(parent), m_mods(std::move(mods)), m_name(std::move(name)), ui(new Ui::ExportToModListDialog)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    enableCustom(false);

    // Connected after setupUi(), so the combo box's initial selection does not reach
    // formatChanged(). The triggerImp() call at the end of the constructor makes the first render
    // instead.
    connect(ui->formatComboBox, &QComboBox::currentIndexChanged, this, &ExportToModListDialog::formatChanged);
    for (QCheckBox* box : {ui->authorsCheckBox, ui->versionCheckBox, ui->urlCheckBox, ui->filenameCheckBox})
        connect(box, &QCheckBox::stateChanged, this, &ExportToModListDialog::trigger);
    const auto placeholderButton = [this](QPushButton* button, const QString& placeholder) {
        // The placeholder is captured by value because the reference is gone by the time of a
        // click. Inserting it changes the template, so templateEdited() renders the list again.
        connect(button, &QPushButton::clicked, this, [this, placeholder] {
            if (m_format == ExportToModList::Custom)
                ui->templateText->insertPlainText(placeholder);
        });
    };
    placeholderButton(ui->authorsButton, QStringLiteral("{authors}"));
    placeholderButton(ui->versionButton, QStringLiteral("{version}"));
    placeholderButton(ui->urlButton, QStringLiteral("{url}"));
    placeholderButton(ui->filenameButton, QStringLiteral("{filename}"));
    // This signal also fires when the program sets the text, so templateEdited() has to tell an
    // example line from a user's edit.
    connect(ui->templateText, &QTextEdit::textChanged, this, &ExportToModListDialog::templateEdited);
    connect(ui->copyButton, &QPushButton::clicked, this, [this] {
        ui->finalText->selectAll();
        ui->finalText->copy();
    });

    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    ui->buttonBox->button(QDialogButtonBox::Save)->setText(tr("Save"));
    triggerImp();
}

ExportToModListDialog::~ExportToModListDialog()
{
    delete ui;
}

QString ExportToModListDialog::exampleLine() const
{
    return exampleLines.value(m_format);
}

void ExportToModListDialog::formatChanged(int index)
{
    // The cases follow the order of the combo box entries, so reordering those means changing
    // these numbers and the 5 in templateEdited(). The preview pane is shown for HTML and Markdown
    // only, the two formats triggerImp() renders into it.
    switch (index) {
        case 0:
            enableCustom(false);
            ui->resultText->show();
            m_format = ExportToModList::HTML;
            break;
        case 1:
            enableCustom(false);
            ui->resultText->show();
            m_format = ExportToModList::Markdown;
            break;
        case 2:
            enableCustom(false);
            ui->resultText->hide();
            m_format = ExportToModList::Plaintext;
            break;
        case 3:
            enableCustom(false);
            ui->resultText->hide();
            m_format = ExportToModList::JSON;
            break;
        case 4:
            enableCustom(false);
            ui->resultText->hide();
            m_format = ExportToModList::CSV;
            break;
        case 5:
            // Stays set for the life of the dialog. A template written under custom therefore
            // survives a look at JSON and is still there on the way back.
            m_templateSelected = true;
            enableCustom(true);
            ui->resultText->hide();
            m_format = ExportToModList::Custom;
            break;
        default:
            break;
    }
    // m_format has to be set by now: the render picks the new example line by it, and
    // templateEdited() compares against that line.
    triggerImp();
}

void ExportToModListDialog::triggerImp()
{
    QList<const Mod*> mods;
    // Bare pointers suffice for the exporters, since m_mods keeps the mods alive throughout the
    // call.
    mods.reserve(m_mods.size());
    for (const Mod::Ptr& mod : std::as_const(m_mods))
        mods.append(mod.get());
    // The template alone decides what a custom list contains, so the check boxes, hidden in this
    // format, are not read.
    if (m_format == ExportToModList::Custom) {
        ui->finalText->setPlainText(ExportToModList::toCustom(mods, ui->templateText->toPlainText()));
        return;
    }
    // Ticked boxes add up as flags: authors and URL together give Authors | Url.
    ExportToModList::OptionalData extra;
    if (ui->authorsCheckBox->isChecked())
        extra |= ExportToModList::Authors;
    if (ui->versionCheckBox->isChecked())
        extra |= ExportToModList::Version;
    if (ui->urlCheckBox->isChecked())
        extra |= ExportToModList::Url;
    if (ui->filenameCheckBox->isChecked())
        extra |= ExportToModList::FileName;

    QString text;
    switch (m_format) {
        case ExportToModList::HTML:
            text = ExportToModList::toHTML(mods, extra);
            ui->finalText->setPlainText(text);
            // The patched HTML is for the preview only. finalText, which is what gets saved or
            // copied, keeps the exporter's own text.
            ui->resultText->setHtml(StringUtils::htmlListPatch(text));
            break;
        case ExportToModList::Markdown:
            text = ExportToModList::toMarkdown(mods, extra);
            ui->finalText->setPlainText(text);
            // The preview shows the Markdown converted to HTML, while finalText keeps the Markdown
            // source.
            ui->resultText->setHtml(StringUtils::htmlListPatch(markdownToHTML(text)));
            break;
        case ExportToModList::Plaintext:
            ui->finalText->setPlainText(ExportToModList::toPlainLines(mods, extra));
            break;
        case ExportToModList::JSON:
            ui->finalText->setPlainText(ExportToModList::toJSON(mods, extra));
            break;
        case ExportToModList::CSV:
            ui->finalText->setPlainText(ExportToModList::toCSV(mods, extra));
            break;
        // Not reached, since custom returned above; it completes the switch over the formats.
        case ExportToModList::Custom:
            break;
    }

    if (!m_templateSelected) {
        const QString example = exampleLine();
        // The comparison ends a loop. Setting the text calls templateEdited(), which calls back
        // into this method; on that second pass the text already equals the example and nothing
        // more is set.
        if (ui->templateText->toPlainText() != example)
            ui->templateText->setPlainText(example);
    }
}

void ExportToModListDialog::templateEdited()
{
    // The example line a render writes matches and switches nothing; an edit of it does.
    if (ui->templateText->toPlainText() != exampleLine())
        ui->formatComboBox->setCurrentIndex(5);
    // Needed even after the switch above: when custom is already selected, setting index 5 again
    // emits nothing, and the edit would not be rendered.
    triggerImp();
}

// The int only fits the check box signal; the render reads the state of all the boxes itself.
void ExportToModListDialog::trigger(int)
{
    triggerImp();
}

// Takes one flag at a time. The comparisons are for equality, so a combination such as Authors |
// Url matches none and inserts nothing.
void ExportToModListDialog::addExtra(ExportToModList::OptionalData option)
{
    if (m_format != ExportToModList::Custom)
        return;
    if (option == ExportToModList::Authors)
        ui->templateText->insertPlainText(QStringLiteral("{authors}"));
    else if (option == ExportToModList::Url)
        ui->templateText->insertPlainText(QStringLiteral("{url}"));
    else if (option == ExportToModList::Version)
        ui->templateText->insertPlainText(QStringLiteral("{version}"));
    else if (option == ExportToModList::FileName)
        ui->templateText->insertPlainText(QStringLiteral("{filename}"));
}

// Check boxes and placeholder buttons trade places: the boxes steer the fixed formats, the buttons
// help write a template.
void ExportToModListDialog::enableCustom(bool custom)
{
    for (QWidget* box : {static_cast<QWidget*>(ui->authorsCheckBox), static_cast<QWidget*>(ui->versionCheckBox),
                         static_cast<QWidget*>(ui->urlCheckBox), static_cast<QWidget*>(ui->filenameCheckBox)})
        box->setVisible(!custom);
    for (QWidget* button : {ui->authorsButton, ui->versionButton, ui->urlButton, ui->filenameButton})
        button->setVisible(custom);
}

void ExportToModListDialog::done(int result)
{
    if (result != QDialog::Accepted) {
        QDialog::done(result);
        return;
    }
    QString extension;
    // The format picks the proposed ending, so a list named "Pack" in JSON is offered as
    // Pack.json. The content follows m_format too, not the ending the user settles on.
    switch (m_format) {
        case ExportToModList::HTML:
            extension = QStringLiteral(".html");
            break;
        case ExportToModList::Markdown:
            extension = QStringLiteral(".md");
            break;
        case ExportToModList::JSON:
            extension = QStringLiteral(".json");
            break;
        case ExportToModList::CSV:
            extension = QStringLiteral(".csv");
            break;
        case ExportToModList::Plaintext:
        case ExportToModList::Custom:
            extension = QStringLiteral(".txt");
            break;
    }
    const QString fileName = FS::RemoveInvalidFilenameChars(m_name) + extension;
    const QString output = FileDialogs::saveFile(this, tr("Export %1").arg(m_name), FS::PathCombine(QDir::homePath(), fileName),
                                                 tr("File") + QStringLiteral(" (*.txt *.html *.md *.json *.csv)"));
    // Cancelling the file dialog leaves this dialog open with the list intact.
    if (output.isEmpty())
        return;
    try {
        FS::write(output, ui->finalText->toPlainText().toUtf8());
    } catch (const FS::FileSystemException& e) {
        qCritical() << "Failed to save mod list file :" << e.cause();
        // The list is still here to save elsewhere or copy: say why and stay open.
        QMessageBox* box = CustomMessageBox::selectable(this, tr("Error"), tr("The mod list could not be saved.\n%1").arg(e.cause()),
                                                        QMessageBox::Critical);
        DialogRunner::exec(box);
        box->deleteLater();
        return;
    }
    // Reached only after a successful write, so an accepted result means the file was saved.
    QDialog::done(result);
}
