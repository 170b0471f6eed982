#include "CustomCommands.h"

#include <QCoreApplication>

void Ui_CustomCommands::setupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("CustomCommands"));
    verticalLayout = new QVBoxLayout(form);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    overrideCheckBox = new QCheckBox(form);
    overrideCheckBox->setObjectName(QStringLiteral("overrideCheckBox"));
    overrideCheckBox->setChecked(true);
    verticalLayout->addWidget(overrideCheckBox);

    customCommandsWidget = new QWidget(form);
    customCommandsWidget->setObjectName(QStringLiteral("customCommandsWidget"));
    gridLayout_4 = new QGridLayout(customCommandsWidget);
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
    gridLayout_4->setContentsMargins(0, 0, 0, gridLayout_4->contentsMargins().bottom());
    const auto field = [this](QLabel*& label, const char* labelName, QLineEdit*& edit, const char* editName, int row) {
        label = new QLabel(customCommandsWidget);
        label->setObjectName(QString::fromLatin1(labelName));
        edit = new QLineEdit(customCommandsWidget);
        edit->setObjectName(QString::fromLatin1(editName));
        label->setBuddy(edit);
        gridLayout_4->addWidget(label, row, 0);
        gridLayout_4->addWidget(edit, row + 1, 0);
    };
    field(labelPreLaunchCmd, "labelPreLaunchCmd", preLaunchCmdTextBox, "preLaunchCmdTextBox", 0);
    gridLayout_4->setRowMinimumHeight(2, 6);
    field(labelWrapperCmd, "labelWrapperCmd", wrapperCmdTextBox, "wrapperCmdTextBox", 3);
    gridLayout_4->setRowMinimumHeight(5, 6);
    field(labelPostExitCmd, "labelPostExitCmd", postExitCmdTextBox, "postExitCmdTextBox", 6);
    labelCustomCmdsDescription = new QLabel(customCommandsWidget);
    labelCustomCmdsDescription->setObjectName(QStringLiteral("labelCustomCmdsDescription"));
    labelCustomCmdsDescription->setTextFormat(Qt::RichText);
    labelCustomCmdsDescription->setWordWrap(true);
    labelCustomCmdsDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    labelCustomCmdsDescription->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::TextSelectableByMouse);
    gridLayout_4->addWidget(labelCustomCmdsDescription, 8, 0);
    gridLayout_4->setRowStretch(9, 1);
    verticalLayout->addWidget(customCommandsWidget);

    retranslateUi(form);
}

void Ui_CustomCommands::retranslateUi(QWidget* form)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("CustomCommands", text); };
    form->setWindowTitle(tr("Form"));
    overrideCheckBox->setText(tr("Override &Global Settings"));
    labelPreLaunchCmd->setText(tr("&Pre-launch Command"));
    labelWrapperCmd->setText(tr("&Wrapper Command"));
    labelPostExitCmd->setText(tr("P&ost-exit Command"));
    labelCustomCmdsDescription->setText(
        QStringLiteral("<html><head/><body><p>%1</p><p>%2</p><ul><li>%3</li><li>%4</li><li>%5</li><li>%6</li><li>%7</li><li>%8</li></ul>"
                       "<p>%9</p></body></html>")
            .arg(tr("Pre-launch command runs before the instance launches and post-exit command runs after it exits."),
                 tr("Both will be run in the instance's game folder with extra environment variables:"),
                 tr("$INST_NAME - Name of the instance"), tr("$INST_ID - ID of the instance (its folder name)"),
                 tr("$INST_DIR - absolute path of the instance"), tr("$INST_MC_DIR - absolute path of Minecraft"),
                 tr("$INST_JAVA - Java binary used for launch"),
                 tr("$INST_JAVA_ARGS - command-line parameters used for launch (warning: will not work correctly if arguments "
                    "contain spaces)"),
                 tr("Wrapper command allows launching using an extra wrapper program (like 'optirun' on Linux)")));
}

CustomCommands::CustomCommands(QWidget* parent) : QWidget(parent), m_ui(new Ui_CustomCommands)
{
    m_ui->setupUi(this);
    connect(m_ui->overrideCheckBox, &QCheckBox::toggled, m_ui->customCommandsWidget, &QWidget::setEnabled);
}

CustomCommands::~CustomCommands()
{
    delete m_ui;
}

void CustomCommands::loadCommands(bool instanceMode,
                                  bool overrideOn,
                                  const QString& prelaunch,
                                  const QString& wrapper,
                                  const QString& postexit)
{
    m_ui->overrideCheckBox->setVisible(instanceMode);
    if (instanceMode) {
        m_ui->overrideCheckBox->setChecked(overrideOn);
        // setChecked does not signal when the state is unchanged.
        m_ui->customCommandsWidget->setEnabled(overrideOn);
    }
    m_ui->preLaunchCmdTextBox->setText(prelaunch);
    m_ui->wrapperCmdTextBox->setText(wrapper);
    m_ui->postExitCmdTextBox->setText(postexit);
}

bool CustomCommands::overrideOn() const
{
    return m_ui->overrideCheckBox->isChecked();
}

QString CustomCommands::preLaunchText() const
{
    return m_ui->preLaunchCmdTextBox->text();
}

QString CustomCommands::wrapperText() const
{
    return m_ui->wrapperCmdTextBox->text();
}

QString CustomCommands::postExitText() const
{
    return m_ui->postExitCmdTextBox->text();
}
