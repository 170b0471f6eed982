#pragma once

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

#include "pages/BasePage.h"

// Stands in for a page whose subsystem has not landed yet: it has the real page's id, caption,
// help article and listing rule, and shows only its caption.
class StandInPage : public QWidget, public BasePage {
public:
    StandInPage(const QString& id, std::function<QString()> caption, const QString& helpPage, std::function<bool()> listed = {})
        : m_id(id), m_caption(std::move(caption)), m_helpPage(helpPage), m_listed(std::move(listed))
    {
        auto* layout = new QVBoxLayout(this);
        m_label = new QLabel(m_caption(), this);
        m_label->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_label);
    }

    QString id() const override { return m_id; }
    QString displayName() const override { return m_caption(); }
    QIcon icon() const override { return QIcon(); }
    QString helpPage() const override { return m_helpPage; }
    bool shouldDisplay() const override { return m_listed ? m_listed() : true; }
    void retranslate() override { m_label->setText(m_caption()); }

private:
    QString m_id;
    std::function<QString()> m_caption;
    QString m_helpPage;
    std::function<bool()> m_listed;
    QLabel* m_label;
};
