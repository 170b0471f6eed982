#pragma once

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

// The controls of the custom commands form, built in code.
class Ui_CustomCommands {
public:
    QVBoxLayout* verticalLayout;
    QCheckBox* overrideCheckBox;
    QWidget* customCommandsWidget;
    QGridLayout* gridLayout_4;
    QLabel* labelPreLaunchCmd;
    QLineEdit* preLaunchCmdTextBox;
    QLabel* labelWrapperCmd;
    QLineEdit* wrapperCmdTextBox;
    QLabel* labelPostExitCmd;
    QLineEdit* postExitCmdTextBox;
    QLabel* labelCustomCmdsDescription;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

// The three user commands run around a launch. It reads and writes no settings: the game
// settings fill it and read it back.
class CustomCommands : public QWidget {
    Q_OBJECT
public:
    explicit CustomCommands(QWidget* parent = nullptr);
    ~CustomCommands() override;

    // The override check is shown only in instance mode; in global mode the fields stay enabled.
    void loadCommands(bool instanceMode, bool overrideOn, const QString& prelaunch, const QString& wrapper, const QString& postexit);
    bool overrideOn() const;
    QString preLaunchText() const;
    QString wrapperText() const;
    QString postExitText() const;

    Ui_CustomCommands* form() const { return m_ui; }

private:
    Ui_CustomCommands* m_ui;
};
