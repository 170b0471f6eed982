#pragma once

#include <QDateTime>
#include <QWidget>
#include <functional>

#include "BaseInstance.h"
#include "pages/BasePage.h"

class QLabel;
class QPushButton;

// How long and how often an instance was played, from its play-time settings and its session
// log, with a reset of both.
class StatisticsPage : public QWidget, public BasePage {
    Q_OBJECT
public:
    explicit StatisticsPage(BaseInstance* instance, QWidget* parent = nullptr);

    QString id() const override { return QStringLiteral("statistics"); }
    QString displayName() const override { return tr("Statistics"); }
    QIcon icon() const override;
    QString helpPage() const override { return QStringLiteral("Statistics"); }
    void openedImpl() override { refreshStats(); }
    void retranslate() override;

    // The clock and the week's first day the sums are taken against; tests fix them.
    void setClock(std::function<QDateTime()> now, Qt::DayOfWeek firstDayOfWeek)
    {
        m_now = std::move(now);
        m_firstDayOfWeek = firstDayOfWeek;
    }

public Q_SLOTS:
    void refreshStats();
    void resetStatistics();

private:
    BaseInstance* m_instance;
    QLabel* m_title;
    QLabel* m_notice;
    QPushButton* m_resetButton;
    QList<QLabel*> m_rowLabels;
    QList<QLabel*> m_values;
    std::function<QDateTime()> m_now;
    Qt::DayOfWeek m_firstDayOfWeek;
};
