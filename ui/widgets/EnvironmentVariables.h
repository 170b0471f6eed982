#pragma once

#include <QMap>
#include <QVariant>
#include <QWidget>

class QCheckBox;
class QHBoxLayout;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;

// The controls of the environment variables form, built in code.
class Ui_EnvironmentVariables {
public:
    QVBoxLayout* verticalLayout;
    QCheckBox* overrideCheckBox;
    QWidget* settingsWidget;
    QVBoxLayout* verticalLayout_2;
    QHBoxLayout* buttons;
    QPushButton* add;
    QPushButton* remove;
    QPushButton* clear;
    QTreeWidget* list;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

// A table of extra environment variables for the game. It reads and writes no settings: the
// game settings fill it and read it back.
class EnvironmentVariables : public QWidget {
    Q_OBJECT
public:
    explicit EnvironmentVariables(QWidget* parent = nullptr);
    ~EnvironmentVariables() override;

    void loadVariables(bool instanceMode, bool overrideOn, const QMap<QString, QVariant>& variables);
    bool overrideOn() const;
    // Names and values trimmed; a later row with the same name wins, a row without a name is dropped.
    QMap<QString, QVariant> variableMap() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

    Ui_EnvironmentVariables* form() const { return m_ui; }

private:
    void addVariable();
    void removeSelected();

    Ui_EnvironmentVariables* m_ui;
};
