#pragma once

#include <QTextCharFormat>
#include <QWidget>

class Ui_AppearanceWidget;

// The form for how the launcher looks: icon theme and accent colour (stored and applied at
// once), console font and size and two switches (stored on apply), with a preview. The setup
// wizard embeds it themes-only; the settings page shows it whole.
class AppearanceWidget : public QWidget {
    Q_OBJECT
public:
    explicit AppearanceWidget(bool themesOnly, QWidget* parent = nullptr);
    ~AppearanceWidget() override;

    void loadSettings();
    void applySettings();
    void loadThemeSettings();
    void loadAccentSetting();
    void updateConsolePreview();
    void updateCatPreview();
    void retranslateUi();

    Ui_AppearanceWidget* form() const { return m_ui; }

private:
    void applyIconTheme(int index);
    void applyWidgetTheme(int index);
    void applyCatTheme(int index);
    void applyAccentColor(int index);
    void importThemeOrCatPack();

protected:
    Ui_AppearanceWidget* m_ui;

private:
    QTextCharFormat m_defaultFormat;
    bool m_themesOnly;
};
