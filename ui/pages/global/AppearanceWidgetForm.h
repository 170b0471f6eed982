#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontComboBox>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

// The controls of the appearance form, built in code.
class Ui_AppearanceWidget {
public:
    QVBoxLayout* verticalLayout;
    QGroupBox* themingBox;
    QGridLayout* themingLayout;
    QLabel* widgetStyleLabel;
    QComboBox* widgetStyleComboBox;
    QPushButton* widgetStyleFolder;
    QLabel* iconsLabel;
    QComboBox* iconsComboBox;
    QPushButton* iconsFolder;
    QLabel* catPackLabel;
    QComboBox* catPackComboBox;
    QPushButton* catPackFolder;
    QLabel* accentColorLabel;
    QComboBox* accentColorComboBox;
    QPushButton* reloadThemesButton;
    QPushButton* importPackButton;
    QCheckBox* animatedUiCheckBox;
    QCheckBox* compactToolbarCheckBox;
    QGroupBox* settingsBox;
    QLabel* consoleFontLabel;
    QFontComboBox* consoleFont;
    QSpinBox* fontSizeBox;
    QLabel* catOpacityLabel;
    QWidget* catOpacityEmpty;
    QWidget* catOpacityContainer;
    QSlider* catOpacitySlider;
    QLabel* transparentLabel;
    QLabel* opaqueLabel;
    QLabel* catFitLabel;
    QComboBox* catFitComboBox;
    QGroupBox* previewBox;
    QToolButton* catPreview;
    QList<QToolButton*> icons;
    QTextEdit* consolePreview;

    void setupUi(QWidget* form)
    {
        form->setMinimumWidth(300);
        verticalLayout = new QVBoxLayout(form);

        themingBox = new QGroupBox(form);
        themingBox->setObjectName(QStringLiteral("themingBox"));
        themingLayout = new QGridLayout(themingBox);
        auto row = [this](int at, const char* labelName, const char* boxName, const char* folderName, QLabel*& label, QComboBox*& box,
                          QPushButton** folder) {
            label = new QLabel(themingBox);
            label->setObjectName(QString::fromLatin1(labelName));
            box = new QComboBox(themingBox);
            box->setObjectName(QString::fromLatin1(boxName));
            box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            label->setBuddy(box);
            themingLayout->addWidget(label, at, 0);
            themingLayout->addWidget(box, at, 1);
            if (folder) {
                *folder = new QPushButton(themingBox);
                (*folder)->setObjectName(QString::fromLatin1(folderName));
                themingLayout->addWidget(*folder, at, 2);
            }
        };
        row(0, "widgetStyleLabel", "widgetStyleComboBox", "widgetStyleFolder", widgetStyleLabel, widgetStyleComboBox, &widgetStyleFolder);
        row(1, "iconsLabel", "iconsComboBox", "iconsFolder", iconsLabel, iconsComboBox, &iconsFolder);
        row(2, "catPackLabel", "catPackComboBox", "catPackFolder", catPackLabel, catPackComboBox, &catPackFolder);
        row(3, "accentColorLabel", "accentColorComboBox", nullptr, accentColorLabel, accentColorComboBox, nullptr);
        reloadThemesButton = new QPushButton(themingBox);
        reloadThemesButton->setObjectName(QStringLiteral("reloadThemesButton"));
        themingLayout->addWidget(reloadThemesButton, 4, 1);
        importPackButton = new QPushButton(themingBox);
        importPackButton->setObjectName(QStringLiteral("importPackButton"));
        themingLayout->addWidget(importPackButton, 4, 2);
        animatedUiCheckBox = new QCheckBox(themingBox);
        animatedUiCheckBox->setObjectName(QStringLiteral("animatedUiCheckBox"));
        themingLayout->addWidget(animatedUiCheckBox, 5, 0, 1, 3);
        compactToolbarCheckBox = new QCheckBox(themingBox);
        compactToolbarCheckBox->setObjectName(QStringLiteral("compactToolbarCheckBox"));
        themingLayout->addWidget(compactToolbarCheckBox, 6, 0, 1, 3);
        verticalLayout->addWidget(themingBox);

        settingsBox = new QGroupBox(form);
        settingsBox->setObjectName(QStringLiteral("settingsBox"));
        auto* settingsLayout = new QVBoxLayout(settingsBox);
        auto* fontRow = new QHBoxLayout();
        consoleFontLabel = new QLabel(settingsBox);
        consoleFont = new QFontComboBox(settingsBox);
        consoleFont->setObjectName(QStringLiteral("consoleFont"));
        fontSizeBox = new QSpinBox(settingsBox);
        fontSizeBox->setObjectName(QStringLiteral("fontSizeBox"));
        fontSizeBox->setRange(5, 16);
        fontSizeBox->setValue(11);
        fontRow->addWidget(consoleFontLabel);
        fontRow->addWidget(consoleFont);
        fontRow->addWidget(fontSizeBox);
        fontRow->addStretch();
        settingsLayout->addLayout(fontRow);
        catOpacityLabel = new QLabel(settingsBox);
        catOpacityLabel->setObjectName(QStringLiteral("catOpacityLabel"));
        settingsLayout->addWidget(catOpacityLabel);
        catOpacityEmpty = new QWidget(settingsBox);
        catOpacityEmpty->setMaximumWidth(300);
        settingsLayout->addWidget(catOpacityEmpty);
        catOpacityContainer = new QWidget(settingsBox);
        catOpacityContainer->setMaximumWidth(300);
        auto* sliderLayout = new QGridLayout(catOpacityContainer);
        catOpacitySlider = new QSlider(Qt::Horizontal, catOpacityContainer);
        catOpacitySlider->setObjectName(QStringLiteral("catOpacitySlider"));
        catOpacitySlider->setRange(0, 100);
        transparentLabel = new QLabel(catOpacityContainer);
        transparentLabel->setEnabled(false);
        opaqueLabel = new QLabel(catOpacityContainer);
        opaqueLabel->setEnabled(false);
        opaqueLabel->setAlignment(Qt::AlignRight);
        sliderLayout->addWidget(catOpacitySlider, 0, 0, 1, 2);
        sliderLayout->addWidget(transparentLabel, 1, 0);
        sliderLayout->addWidget(opaqueLabel, 1, 1);
        settingsLayout->addWidget(catOpacityContainer);
        catFitLabel = new QLabel(settingsBox);
        catFitLabel->setObjectName(QStringLiteral("catFitLabel"));
        catFitComboBox = new QComboBox(settingsBox);
        catFitComboBox->setObjectName(QStringLiteral("catFitComboBox"));
        catFitComboBox->addItems({QString(), QString(), QString()});
        settingsLayout->addWidget(catFitLabel);
        settingsLayout->addWidget(catFitComboBox);
        verticalLayout->addWidget(settingsBox);

        previewBox = new QGroupBox(form);
        previewBox->setObjectName(QStringLiteral("previewBox"));
        auto* previewLayout = new QHBoxLayout(previewBox);
        catPreview = new QToolButton(previewBox);
        catPreview->setObjectName(QStringLiteral("catPreview"));
        catPreview->setAutoRaise(true);
        catPreview->setIconSize(QSize(64, 128));
        catPreview->setFocusPolicy(Qt::NoFocus);
        previewLayout->addWidget(catPreview);
        auto* right = new QVBoxLayout();
        auto* iconRow = new QHBoxLayout();
        for (int i = 1; i <= 10; ++i) {
            auto* button = new QToolButton(previewBox);
            button->setObjectName(QStringLiteral("icon%1").arg(i));
            button->setAutoRaise(true);
            button->setFocusPolicy(Qt::NoFocus);
            icons.append(button);
            iconRow->addWidget(button);
        }
        iconRow->addStretch();
        right->addLayout(iconRow);
        consolePreview = new QTextEdit(previewBox);
        consolePreview->setObjectName(QStringLiteral("consolePreview"));
        consolePreview->setReadOnly(true);
        consolePreview->setUndoRedoEnabled(false);
        consolePreview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        right->addWidget(consolePreview);
        previewLayout->addLayout(right, 1);
        verticalLayout->addWidget(previewBox);

        QWidget::setTabOrder(widgetStyleComboBox, widgetStyleFolder);
        QWidget::setTabOrder(widgetStyleFolder, iconsComboBox);
        QWidget::setTabOrder(iconsComboBox, iconsFolder);
        QWidget::setTabOrder(iconsFolder, catPackComboBox);
        QWidget::setTabOrder(catPackComboBox, catPackFolder);
        QWidget::setTabOrder(catPackFolder, accentColorComboBox);
        QWidget::setTabOrder(accentColorComboBox, reloadThemesButton);
        QWidget::setTabOrder(reloadThemesButton, consoleFont);
        QWidget::setTabOrder(consoleFont, fontSizeBox);
        QWidget::setTabOrder(fontSizeBox, catFitComboBox);
        QWidget::setTabOrder(catFitComboBox, catOpacitySlider);
        QWidget::setTabOrder(catOpacitySlider, consolePreview);

        retranslateUi();
    }

    void retranslateUi()
    {
        auto tr = [](const char* text) { return QCoreApplication::translate("AppearanceWidget", text); };
        widgetStyleLabel->setText(tr("Theme:"));
        iconsLabel->setText(tr("&Icons:"));
        catPackLabel->setText(tr("&Cat Pack:"));
        accentColorLabel->setText(tr("&Accent Color:"));
        for (QPushButton* folder : {widgetStyleFolder, iconsFolder, catPackFolder})
            folder->setText(tr("Open Folder"));
        widgetStyleFolder->setToolTip(tr("View widget themes folder."));
        iconsFolder->setToolTip(tr("View icon themes folder."));
        catPackFolder->setToolTip(tr("View cat packs folder."));
        accentColorComboBox->setToolTip(
            tr("Only applies to the Tarvel theme; has no effect when Dark, Bright, System, or a custom theme is selected."));
        reloadThemesButton->setText(tr("Reload All"));
        importPackButton->setText(tr("Import Theme/Cat Pack…"));
        importPackButton->setToolTip(tr("Import a theme or cat pack from a .zip file."));
        animatedUiCheckBox->setText(tr("Animated buttons"));
        animatedUiCheckBox->setToolTip(tr("Adds a subtle hover glow to key buttons (Play, Back, etc.). Turn off for reduced motion."));
        compactToolbarCheckBox->setText(tr("Compact toolbar (icons only)"));
        compactToolbarCheckBox->setToolTip(tr("Shows only icons (with a tooltip) in the main toolbar instead of icon+text."));
        consoleFontLabel->setText(tr("Console Font:"));
        catOpacityLabel->setText(tr("Cat Opacity"));
        transparentLabel->setText(tr("Transparent"));
        opaqueLabel->setText(tr("Opaque"));
        catFitLabel->setText(tr("Cat Scaling"));
        catFitComboBox->setItemText(0, tr("Fit"));
        catFitComboBox->setItemText(1, tr("Fill"));
        catFitComboBox->setItemText(2, tr("Stretch"));
        previewBox->setTitle(tr("Preview"));
    }
};
