#include "AppearanceWidget.h"

#include <QColorDialog>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QScopeGuard>
#include <QTextCursor>
#include <QUuid>

#include "AppearanceWidgetForm.h"
#include "ApplicationServices.h"
#include "BuildConfig.h"
#include "DesktopServices.h"
#include "FileDialogs.h"
#include "FileSystem.h"
#include "FileSystemCopy.h"
#include "PackImport.h"
#include "ShellServices.h"
#include "archive/ExtractZipTask.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/ProgressDialog.h"
#include "settings/SettingsObject.h"
#include "themes/ThemeManager.h"
#include "widgets/WheelGuard.h"

namespace {

struct AccentPreset {
    const char* name;
    const char* color;
};

constexpr AccentPreset kAccentPresets[] = {
    {QT_TRANSLATE_NOOP("AppearanceWidget", "Tarvel (default)"), "#7c3aed"},
    {QT_TRANSLATE_NOOP("AppearanceWidget", "Blue"), "#3b82f6"},
    {QT_TRANSLATE_NOOP("AppearanceWidget", "Teal"), "#14b8a6"},
    {QT_TRANSLATE_NOOP("AppearanceWidget", "Green"), "#22c55e"},
    {QT_TRANSLATE_NOOP("AppearanceWidget", "Amber"), "#f59e0b"},
    {QT_TRANSLATE_NOOP("AppearanceWidget", "Rose"), "#f43f5e"},
    {QT_TRANSLATE_NOOP("AppearanceWidget", "Pink"), "#ec4899"},
    {QT_TRANSLATE_NOOP("AppearanceWidget", "Slate"), "#64748b"},
};

const char* const kPreviewIcons[] = {"new", "centralmods", "viewfolder", "launch", "copy", "export", "delete", "about", "settings", "cat"};

std::shared_ptr<SettingsObject> settings()
{
    return Tarvel::services()->settings();
}

ThemeManager* themes()
{
    auto* shell = Tarvel::shellServices();
    return shell ? shell->themeManager() : nullptr;
}

QIcon swatch(const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// Rebuilding a list must not count as the user's choice.
class BlockSignals {
public:
    explicit BlockSignals(std::initializer_list<QObject*> objects) : m_objects(objects)
    {
        for (QObject* object : m_objects)
            object->blockSignals(true);
    }
    ~BlockSignals()
    {
        for (QObject* object : m_objects)
            object->blockSignals(false);
    }

private:
    QList<QObject*> m_objects;
};

}  // namespace

AppearanceWidget::AppearanceWidget(bool themesOnly, QWidget* parent)
    : QWidget(parent), m_ui(new Ui_AppearanceWidget), m_themesOnly(themesOnly)
{
    setObjectName(QStringLiteral("appearanceWidget"));
    m_ui->setupUi(this);
    WheelGuard::install(this);
    m_ui->catFitComboBox->setCurrentIndex(0);
    m_ui->catPreview->setGraphicsEffect(new QGraphicsOpacityEffect(m_ui->catPreview));
    m_defaultFormat = m_ui->consolePreview->currentCharFormat();

    // The widget theme and the cat are chosen elsewhere; their controls keep their wiring.
    for (QWidget* hidden : std::initializer_list<QWidget*>{
             m_ui->widgetStyleLabel, m_ui->widgetStyleComboBox, m_ui->widgetStyleFolder, m_ui->catPackLabel, m_ui->catPackComboBox,
             m_ui->catPackFolder, m_ui->catOpacityLabel, m_ui->catOpacityEmpty, m_ui->catOpacityContainer, m_ui->catFitLabel,
             m_ui->catFitComboBox, m_ui->catPreview, m_ui->icons.at(9), m_ui->importPackButton})
        hidden->setVisible(false);

    if (themesOnly) {
        for (QWidget* hidden : std::initializer_list<QWidget*>{m_ui->settingsBox, m_ui->consolePreview, m_ui->animatedUiCheckBox,
                                                               m_ui->compactToolbarCheckBox})
            hidden->setVisible(false);
        loadThemeSettings();
    } else {
        loadSettings();
        loadThemeSettings();
        updateConsolePreview();
        updateCatPreview();
    }

    connect(m_ui->fontSizeBox, &QSpinBox::valueChanged, this, &AppearanceWidget::updateConsolePreview);
    connect(m_ui->consoleFont, &QFontComboBox::currentFontChanged, this, &AppearanceWidget::updateConsolePreview);
    connect(m_ui->iconsComboBox, &QComboBox::currentIndexChanged, this, &AppearanceWidget::applyIconTheme);
    connect(m_ui->widgetStyleComboBox, &QComboBox::currentIndexChanged, this, &AppearanceWidget::applyWidgetTheme);
    connect(m_ui->accentColorComboBox, &QComboBox::currentIndexChanged, this, &AppearanceWidget::applyAccentColor);
    connect(m_ui->catPackComboBox, &QComboBox::currentIndexChanged, this, &AppearanceWidget::applyCatTheme);
    connect(m_ui->catOpacitySlider, &QSlider::valueChanged, this, &AppearanceWidget::updateCatPreview);
    connect(m_ui->iconsFolder, &QPushButton::clicked, this, [] {
        if (auto* manager = themes())
            DesktopServices::openPath(manager->getIconThemesFolder().path(), false);
    });
    connect(m_ui->widgetStyleFolder, &QPushButton::clicked, this, [] {
        if (auto* manager = themes())
            DesktopServices::openPath(manager->getApplicationThemesFolder().path(), false);
    });
    connect(m_ui->catPackFolder, &QPushButton::clicked, this, [] {
        if (auto* manager = themes())
            DesktopServices::openPath(manager->getCatPacksFolder().path(), false);
    });
    connect(m_ui->reloadThemesButton, &QPushButton::clicked, this, &AppearanceWidget::loadThemeSettings);
    connect(m_ui->importPackButton, &QPushButton::clicked, this, &AppearanceWidget::importThemeOrCatPack);
}

AppearanceWidget::~AppearanceWidget()
{
    delete m_ui;
}

void AppearanceWidget::retranslateUi()
{
    m_ui->retranslateUi();
}

void AppearanceWidget::loadSettings()
{
    auto s = settings();
    m_ui->consoleFont->setCurrentFont(QFont(s->get(QStringLiteral("ConsoleFont")).toString()));
    bool ok = false;
    const int size = s->get(QStringLiteral("ConsoleFontSize")).toInt(&ok);
    m_ui->fontSizeBox->setValue(ok ? size : 11);
    m_ui->catOpacitySlider->setValue(s->get(QStringLiteral("CatOpacity")).toInt());
    const QString fit = s->get(QStringLiteral("CatFit")).toString();
    m_ui->catFitComboBox->setCurrentIndex(fit == QLatin1String("fit") ? 0 : fit == QLatin1String("fill") ? 1 : 2);
    m_ui->animatedUiCheckBox->setChecked(s->get(QStringLiteral("AnimatedUIEnabled")).toBool());
    m_ui->compactToolbarCheckBox->setChecked(s->get(QStringLiteral("CompactMainToolbar")).toBool());
}

void AppearanceWidget::applySettings()
{
    auto s = settings();
    s->set(QStringLiteral("ConsoleFont"), m_ui->consoleFont->currentFont().family());
    s->set(QStringLiteral("ConsoleFontSize"), m_ui->fontSizeBox->value());
    s->set(QStringLiteral("CatOpacity"), m_ui->catOpacitySlider->value());
    const int fit = m_ui->catFitComboBox->currentIndex();
    s->set(QStringLiteral("CatFit"), fit == 0 ? QStringLiteral("fit") : fit == 1 ? QStringLiteral("fill") : QStringLiteral("strech"));
    s->set(QStringLiteral("AnimatedUIEnabled"), m_ui->animatedUiCheckBox->isChecked());
    s->set(QStringLiteral("CompactMainToolbar"), m_ui->compactToolbarCheckBox->isChecked());
}

void AppearanceWidget::loadThemeSettings()
{
    ThemeManager* manager = themes();
    if (manager)
        manager->refresh();
    {
        BlockSignals blocked{m_ui->iconsComboBox, m_ui->widgetStyleComboBox, m_ui->catPackComboBox};
        m_ui->iconsComboBox->clear();
        m_ui->widgetStyleComboBox->clear();
        m_ui->catPackComboBox->clear();
        auto s = settings();
        if (manager) {
            const QString iconTheme = s->get(QStringLiteral("IconTheme")).toString();
            for (IconTheme* theme : manager->getValidIconThemes()) {
                m_ui->iconsComboBox->addItem(QIcon(theme->path() + QStringLiteral("/scalable/settings")), theme->name(), theme->id());
                if (theme->id() == iconTheme)
                    m_ui->iconsComboBox->setCurrentIndex(m_ui->iconsComboBox->count() - 1);
            }
            const QString widgetTheme = s->get(QStringLiteral("ApplicationTheme")).toString();
            for (ITheme* theme : manager->getValidApplicationThemes()) {
                m_ui->widgetStyleComboBox->addItem(theme->name(), theme->id());
                const QString tip = theme->tooltip();
                if (!tip.isEmpty())
                    m_ui->widgetStyleComboBox->setItemData(m_ui->widgetStyleComboBox->count() - 1, tip, Qt::ToolTipRole);
                if (theme->id() == widgetTheme)
                    m_ui->widgetStyleComboBox->setCurrentIndex(m_ui->widgetStyleComboBox->count() - 1);
            }
            const QString cat = s->get(QStringLiteral("BackgroundCat")).toString();
            for (CatPack* pack : manager->getCatPackList()) {
                m_ui->catPackComboBox->addItem(QIcon(pack->path()), pack->name(), pack->id());
                if (pack->id() == cat)
                    m_ui->catPackComboBox->setCurrentIndex(m_ui->catPackComboBox->count() - 1);
            }
        }
    }
    loadAccentSetting();
    for (int i = 0; i < m_ui->icons.size(); ++i)
        m_ui->icons.at(i)->setIcon(QIcon::fromTheme(QString::fromLatin1(kPreviewIcons[i])));
}

void AppearanceWidget::loadAccentSetting()
{
    BlockSignals blocked{m_ui->accentColorComboBox};
    QComboBox* box = m_ui->accentColorComboBox;
    box->clear();
    const QString stored = settings()->get(QStringLiteral("AccentColor")).toString();
    const QColor storedColor(stored);
    int match = -1;
    for (const AccentPreset& preset : kAccentPresets) {
        const QString color = QString::fromLatin1(preset.color);
        box->addItem(swatch(QColor(color)), tr(preset.name), color);
        if (match < 0 && QColor(color) == storedColor)
            match = box->count() - 1;
    }
    if (match < 0) {
        box->addItem(swatch(storedColor), tr("Custom"), stored);
        match = box->count() - 1;
    }
    box->addItem(tr("Custom…"), QString());
    box->setCurrentIndex(match);
}

void AppearanceWidget::applyAccentColor(int index)
{
    if (index < 0)
        return;
    auto s = settings();
    const QString chosen = m_ui->accentColorComboBox->itemData(index).toString();
    const QString stored = s->get(QStringLiteral("AccentColor")).toString();
    if (!chosen.isEmpty()) {
        if (QColor(chosen) != QColor(stored)) {
            s->set(QStringLiteral("AccentColor"), chosen);
            if (auto* manager = themes())
                manager->applyCurrentlySelectedTheme(false);
        }
        return;
    }
    auto* dialog = new QColorDialog(QColor(stored), this);
    dialog->setWindowTitle(tr("Pick accent color"));
    const bool confirmed = DialogRunner::exec(dialog) == QDialog::Accepted;
    const QColor picked = dialog->selectedColor();
    dialog->deleteLater();
    if (confirmed && picked.isValid()) {
        s->set(QStringLiteral("AccentColor"), picked.name(QColor::HexRgb).toLower());
        if (auto* manager = themes())
            manager->applyCurrentlySelectedTheme(false);
    }
    loadAccentSetting();
}

void AppearanceWidget::applyIconTheme(int index)
{
    const QString id = m_ui->iconsComboBox->itemData(index).toString();
    auto s = settings();
    if (index < 0 || id == s->get(QStringLiteral("IconTheme")).toString())
        return;
    s->set(QStringLiteral("IconTheme"), id);
    if (auto* manager = themes())
        manager->applyCurrentlySelectedTheme(false);
}

void AppearanceWidget::applyWidgetTheme(int index)
{
    const QString id = m_ui->widgetStyleComboBox->itemData(index).toString();
    auto s = settings();
    if (index >= 0 && id != s->get(QStringLiteral("ApplicationTheme")).toString()) {
        s->set(QStringLiteral("ApplicationTheme"), id);
        if (auto* manager = themes())
            manager->applyCurrentlySelectedTheme(false);
    }
    updateConsolePreview();
}

void AppearanceWidget::applyCatTheme(int index)
{
    const QString id = m_ui->catPackComboBox->itemData(index).toString();
    auto s = settings();
    if (index >= 0 && id != s->get(QStringLiteral("BackgroundCat")).toString())
        s->set(QStringLiteral("BackgroundCat"), id);
    if (auto* shell = Tarvel::shellServices())
        Q_EMIT shell->shellEvents()->currentCatChanged(index);
    updateCatPreview();
}

void AppearanceWidget::importThemeOrCatPack()
{
    const QString archive = FileDialogs::openFile(this, tr("Import theme or cat pack"), QDir::homePath(), tr("Zip files (*.zip)"));
    if (archive.isEmpty())
        return;
    const auto fail = [this](const QString& message) {
        QMessageBox* box = CustomMessageBox::selectable(this, tr("Import failed"), message, QMessageBox::Critical);
        box->setAttribute(Qt::WA_DeleteOnClose);
        DialogRunner::open(box);
    };

    const QString staging =
        QDir(QDir::tempPath()).filePath(QStringLiteral("tarvel-pack-import-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    // Whatever happens below, the staging folder goes.
    const auto removeStaging = qScopeGuard([&staging] { FS::deletePath(staging); });
    {
        ZVTZip::ExtractZipTask task(archive, QDir(staging));
        task.setMaxUncompressedSize(Tarvel::PackImport::kMaxBytes);
        ProgressDialog progress(this);
        progress.setSkipButton(true, tr("Abort"));
        if (progress.execWithTask(&task) != 1) {
            fail(tr("Could not read this package. It may be corrupted or not a valid zip file."));
            return;
        }
    }

    const Tarvel::PackImport::StagedPackInfo info = Tarvel::PackImport::inspectStagedPack(staging);
    if (!info.ok) {
        fail(info.error);
        return;
    }
    const bool theme = info.kind == 0;

    QInputDialog nameDialog(this);
    nameDialog.setWindowTitle(tr("Name this pack"));
    nameDialog.setLabelText(tr("Import as:"));
    nameDialog.setTextValue(info.subdirName.isEmpty() ? QFileInfo(archive).completeBaseName() : info.subdirName);
    if (DialogRunner::exec(&nameDialog) != QDialog::Accepted)
        return;
    QString baseName = FS::RemoveInvalidFilenameChars(nameDialog.textValue().trimmed(), QLatin1Char('-'));
    // Names the file system gives a meaning to are no folder names.
    if (baseName.isEmpty() || baseName == QLatin1String(".") || baseName == QLatin1String(".."))
        baseName = QStringLiteral("imported-pack");

    ThemeManager* manager = themes();
    const QDir target = manager ? (theme ? manager->getApplicationThemesFolder() : manager->getCatPacksFolder())
                                : QDir(theme ? QStringLiteral("themes") : QStringLiteral("catpacks"));
    if (!target.exists() && !QDir().mkpath(target.absolutePath())) {
        fail(tr("Failed to copy the package into %1.").arg(target.absolutePath()));
        return;
    }
    QString name = baseName;
    for (int number = 2; QFileInfo::exists(target.filePath(name)); ++number)
        name = QStringLiteral("%1-%2").arg(baseName).arg(number);
    const QString destination = target.absoluteFilePath(name);

    // The staging folder is ours and goes anyway: on the same file system the pack is moved, not copied.
    FS::copy copier(info.packDir, destination);
    copier.setFollowSymlinks(false);
    if (!QDir().rename(info.packDir, destination) && !copier(QString())) {
        FS::deletePath(destination);
        fail(tr("Failed to copy the package into %1.").arg(destination));
        return;
    }

    loadThemeSettings();
    QMessageBox* done = CustomMessageBox::selectable(
        this, tr("Import complete"), theme ? tr("Theme \"%1\" imported.").arg(name) : tr("Cat pack \"%1\" imported.").arg(name),
        QMessageBox::Information);
    DialogRunner::exec(done);
    done->deleteLater();
}

void AppearanceWidget::updateConsolePreview()
{
    m_ui->consolePreview->clear();
    QFont font(m_ui->consoleFont->currentFont().family(), m_ui->fontSizeBox->value());
    m_defaultFormat.setFont(font, QTextCharFormat::FontPropertiesAll);
    LogColors colors;
    if (auto* manager = themes())
        colors = manager->getLogColors();

    auto print = [this, &colors](const QString& text, MessageLevel level) {
        QTextCharFormat format(m_defaultFormat);
        if (const QColor bg = colors.background.value(level); bg.isValid())
            format.setBackground(bg);
        if (const QColor fg = colors.foreground.value(level); fg.isValid())
            format.setForeground(fg);
        QTextCursor cursor(m_ui->consolePreview->document());
        cursor.movePosition(QTextCursor::End);
        if (!m_ui->consolePreview->document()->isEmpty())
            cursor.insertBlock();
        cursor.insertText(text, format);
    };
    print(QStringLiteral("%1 version: %2\n").arg(BuildConfig.displayName, BuildConfig.printableVersionString()), MessageLevel::Launcher);
    const QDate today = QDate::currentDate();
    if (today.month() == 10 && today.day() == 31)
        print(tr("[ERROR] OOoooOOOoooo! A spooky error!"), MessageLevel::Error);
    else
        print(tr("[ERROR] A spooky error!"), MessageLevel::Error);
    print(tr("[INFO] A harmless message..."), MessageLevel::Info);
    print(tr("[WARN] A not so spooky warning."), MessageLevel::Warning);
    print(tr("[DEBUG] A secret debugging message..."), MessageLevel::Debug);
    print(tr("[FATAL] A terrifying fatal error!"), MessageLevel::Fatal);
}

void AppearanceWidget::updateCatPreview()
{
    if (auto* manager = themes())
        m_ui->catPreview->setIcon(QIcon(manager->getCatPack()));
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_ui->catPreview->graphicsEffect()))
        effect->setOpacity(m_ui->catOpacitySlider->value() / 100.0);
}
