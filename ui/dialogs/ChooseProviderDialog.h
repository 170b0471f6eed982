#pragma once

#include <QButtonGroup>
#include <QDialog>

#include "ModPlatformProvider.h"

namespace Ui {
class ChooseProviderDialog;
}

// Asks on which platform the metadata of one resource without any should be looked up. It only
// records the answer; the update dialog builds one per question and reads it after exec().
class ChooseProviderDialog : public QDialog {
    Q_OBJECT
public:
    struct ProviderChoice {
        bool skipAll = false;
        bool confirmAll = false;
        bool tryOthers = false;
        ModPlatform::ResourceProvider chosen = ModPlatform::ResourceProvider::Modrinth;
    };

    explicit ChooseProviderDialog(QWidget* parent);
    ~ChooseProviderDialog() override;

    void setExplanation(const QString& text);
    ProviderChoice choice() const { return currentChoice; }

private Q_SLOTS:
    void skipOne();
    void skipAll();
    void confirmOne();
    void confirmAll();

private:
    Ui::ChooseProviderDialog* ui;
    QButtonGroup providerGroup;
    ProviderChoice currentChoice;
};
