#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

namespace Ui {
class OptionalModDialog;
}

// Asks which of a pack's optional files to install enabled: one row per text, all unticked at
// first. The pack installers run it modally and read the ticked texts after OK.
class OptionalModDialog : public QDialog {
    Q_OBJECT
public:
    OptionalModDialog(QWidget* parent, const QStringList& texts);
    ~OptionalModDialog() override;

    // The texts of the ticked rows, in row order; readable after the dialog closed.
    QStringList getResult() const;

    // The question as the pack installers put it: the ticked texts, or nothing when the user
    // cancelled. Runs through DialogRunner so that tests can answer it.
    static std::optional<QStringList> ask(QWidget* parent, const QStringList& texts);

private:
    void setAllChecked(bool checked);

    Ui::OptionalModDialog* ui;
};
