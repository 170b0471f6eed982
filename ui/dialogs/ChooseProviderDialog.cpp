#include "ChooseProviderDialog.h"
#include "ui_ChooseProviderDialog.h"

#include <QPushButton>
#include <QRadioButton>

ChooseProviderDialog::ChooseProviderDialog(QWidget* parent) : QDialog(parent), ui(new Ui::ChooseProviderDialog)
{
    ui->setupUi(this);
    // The explanation names a mod as its own metadata writes it.
    ui->explanationLabel->setTextFormat(Qt::PlainText);

    providerGroup.setExclusive(true);
    // Platform names are not translated.
    const QList<std::pair<ModPlatform::ResourceProvider, QString>> providers{
        {ModPlatform::ResourceProvider::Modrinth, QStringLiteral("Modrinth")},
        {ModPlatform::ResourceProvider::Flame, QStringLiteral("CurseForge")},
    };
    for (const auto& [provider, name] : providers) {
        auto* button = new QRadioButton(name, this);
        providerGroup.addButton(button, int(provider));
        ui->providersLayout->addRow(button);
    }
    providerGroup.button(0)->click();

    connect(ui->skipOneButton, &QPushButton::clicked, this, &ChooseProviderDialog::skipOne);
    connect(ui->skipAllButton, &QPushButton::clicked, this, &ChooseProviderDialog::skipAll);
    connect(ui->confirmOneButton, &QPushButton::clicked, this, &ChooseProviderDialog::confirmOne);
    connect(ui->confirmAllButton, &QPushButton::clicked, this, &ChooseProviderDialog::confirmAll);
}

ChooseProviderDialog::~ChooseProviderDialog()
{
    delete ui;
}

void ChooseProviderDialog::setExplanation(const QString& text)
{
    ui->explanationLabel->setText(text);
}

void ChooseProviderDialog::skipOne()
{
    reject();
}

void ChooseProviderDialog::skipAll()
{
    currentChoice.skipAll = true;
    reject();
}

void ChooseProviderDialog::confirmOne()
{
    currentChoice.chosen = ModPlatform::ResourceProvider(providerGroup.checkedId());
    currentChoice.tryOthers = ui->tryOthersCheckbox->isChecked();
    accept();
}

void ChooseProviderDialog::confirmAll()
{
    currentChoice.chosen = ModPlatform::ResourceProvider(providerGroup.checkedId());
    currentChoice.confirmAll = true;
    currentChoice.tryOthers = ui->tryOthersCheckbox->isChecked();
    accept();
}
