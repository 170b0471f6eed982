/*
 * Shows the languages, a help link and the formats check box, and turns what the user does there
 * into calls on the model. A row change is noted at once but acted on from a zero timer, which has
 * the model load the language and then fetch its file where one is due. The check box stores its
 * setting and moves the default QLocale. A write of the language setting from elsewhere becomes a
 * row change and so takes the same path.
 */
#include "translations/LanguageSelectionWidget.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "settings/SettingsObject.h"
#include "translations/TranslationsModel.h"

LanguageSelectionWidget::LanguageSelectionWidget(QWidget* parent, TranslationsModel* model)
    : QWidget(parent), m_model(model ? model : TranslationsModel::application())
{
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    languageView = new QTreeView(this);
    languageView->setObjectName(QStringLiteral("languageView"));
    languageView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    languageView->setAlternatingRowColors(true);
    languageView->setRootIsDecorated(false);
    languageView->setItemsExpandable(false);
    languageView->setWordWrap(true);
    languageView->header()->setCascadingSectionResizes(true);
    languageView->header()->setStretchLastSection(false);
    verticalLayout->addWidget(languageView);
    helpUsLabel = new QLabel(this);
    helpUsLabel->setObjectName(QStringLiteral("helpUsLabel"));
    helpUsLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    helpUsLabel->setOpenExternalLinks(true);
    helpUsLabel->setWordWrap(true);
    verticalLayout->addWidget(helpUsLabel);
    formatCheckbox = new QCheckBox(this);
    formatCheckbox->setObjectName(QStringLiteral("formatCheckbox"));
    const auto settings = Tarvel::services() ? Tarvel::services()->settings() : nullptr;
    // Set before toggled is connected below, so the stored value is not written back while the
    // widget is built.
    formatCheckbox->setChecked(settings && settings->get(QStringLiteral("UseSystemLocale")).toBool());
    verticalLayout->addWidget(formatCheckbox);

    connect(formatCheckbox, &QCheckBox::toggled, this, [this](bool checked) {
        if (const auto store = Tarvel::services() ? Tarvel::services()->settings() : nullptr)
            store->set(QStringLiteral("UseSystemLocale"), checked);
        followFormats(checked);
    });

    if (m_model) {
        languageView->setModel(m_model);
        // The first row is chosen before the selection signal is connected, so opening the widget
        // does not switch the language.
        languageView->setCurrentIndex(m_model->selectedIndex());
        languageView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        languageView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        // The view gets its selection model from setModel, so this connection has to come after
        // it.
        connect(languageView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &LanguageSelectionWidget::languageRowChanged);
    }
    if (settings) {
        if (const auto language = settings->getSetting(QStringLiteral("Language")))
            connect(language.get(), &Setting::SettingChanged, this, &LanguageSelectionWidget::languageSettingChanged);
    }
}

LanguageSelectionWidget::~LanguageSelectionWidget() = default;

// The constructor leaves the label and the check box without text; the owner calls this once after
// building and again on a language change.
void LanguageSelectionWidget::retranslate()
{
    const QString text = tr("Don't see your language or the quality is poor?<br/><a href=\"%1\">Help us with translations!</a>")
                             .arg(BuildConfig.translationsHelpUrl);
    helpUsLabel->setText(text);
    formatCheckbox->setText(tr("Use system regional standards"));
}

void LanguageSelectionWidget::reloadSettings()
{
    const auto settings = Tarvel::services() ? Tarvel::services()->settings() : nullptr;
    const bool stored = settings && settings->get(QStringLiteral("UseSystemLocale")).toBool();
    if (formatCheckbox->isChecked() == stored)
        return;
    // The value is stored already; only the box and the formats follow it.
    const QSignalBlocker quiet(formatCheckbox);
    formatCheckbox->setChecked(stored);
    followFormats(stored);
}

// Clearing the box returns the formats to the language the model has selected; without a model
// they stay as they are.
void LanguageSelectionWidget::followFormats(bool useSystemLocale)
{
    // Only formats follow; the translators stay.
    if (useSystemLocale)
        QLocale::setDefault(QLocale::system());
    else if (m_model)
        QLocale::setDefault(QLocale(m_model->selectedLanguage()));
}

QString LanguageSelectionWidget::getSelectedLanguageKey() const
{
    // Read from the view and not from m_selectedKey, so the answer is right even while a switch is
    // still pending.
    const QModelIndex current = languageView->selectionModel() ? languageView->selectionModel()->currentIndex() : QModelIndex();
    return current.isValid() ? current.data(Qt::UserRole).toString() : QString();
}

void LanguageSelectionWidget::languageRowChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (current == previous)
        return;
    // Updated before the pending check, so the waiting timer sees the newest key: rows A, B and C
    // in one pass load only C.
    m_selectedKey = current.isValid() ? current.data(Qt::UserRole).toString() : QString();
    if (m_switchPending)
        return;
    m_switchPending = true;
    // Several row changes in one pass of the event loop make one switch, to the last row.
    QTimer::singleShot(0, this, [this] {
        m_switchPending = false;
        if (!m_model)
            return;
        // Selecting first shows what is available locally; the update may then start a download,
        // after which the model selects the language again.
        m_model->selectLanguage(m_selectedKey);
        m_model->updateLanguage(m_selectedKey);
    });
}

void LanguageSelectionWidget::languageSettingChanged(const Setting&, const QVariant& value)
{
    if (!m_model)
        return;
    // The row of the stored language, so that the page's apply keeps what was written (by a
    // restore, for one) rather than the row shown before.
    const int row = m_model->findLanguage(value.toString());
    // When the row differs this fires languageRowChanged, which does the switch. A language the
    // model does not list leaves the view on the model's own selection.
    languageView->setCurrentIndex(row >= 0 ? m_model->index(row, 0) : m_model->selectedIndex());
}
