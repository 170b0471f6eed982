#pragma once

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

// Stands in for the appearance settings widget until the settings pages land: in its simple
// form it would apply and store the chosen widget and icon theme at once.
class AppearanceWidget : public QWidget {
public:
    explicit AppearanceWidget(bool simple, QWidget* parent = nullptr) : QWidget(parent), m_simple(simple)
    {
        setObjectName(QStringLiteral("appearanceWidget"));
        auto* layout = new QVBoxLayout(this);
        m_label = new QLabel(this);
        layout->addWidget(m_label);
        retranslateUi();
    }
    void retranslateUi() { m_label->setText(tr("Theme and icons")); }
    bool isSimple() const { return m_simple; }

private:
    bool m_simple;
    QLabel* m_label;
};
