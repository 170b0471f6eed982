/*
 * Shows an instance's play time figures as rows of labels and can reset them. The figures have two
 * sources: total, last session and last launch come from the instance, while week, month, session
 * count and longest session are worked out from the session log. refreshStats() reads both anew on
 * construction, on retranslation, when the instance's properties change and after a reset. A reset
 * therefore has to clear both sources.
 */
#include "StatisticsPage.h"

#include <QDebug>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "Exception.h"
#include "Json.h"
#include "Playtime.h"
#include "Time.h"
#include "dialogs/CustomMessageBox.h"
#include "dialogs/DialogRunner.h"
#include "settings/SettingsObject.h"

namespace {
// The values index m_rowLabels, m_values and the text list in retranslate(), so a new row needs an
// entry in that list at the same position. RowCount must stay last.
enum Row { Total, LastSession, Week, Month, Sessions, LastPlayed, Longest, RowCount };
}

StatisticsPage::StatisticsPage(BaseInstance* instance, QWidget* parent)
    : QWidget(parent),
      m_instance(instance),
      m_now([] { return QDateTime::currentDateTime(); }),
      m_firstDayOfWeek(QLocale().firstDayOfWeek())
{
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    layout->addWidget(m_title);

    auto* form = new QFormLayout;
    for (int row = 0; row < RowCount; ++row) {
        auto* label = new QLabel(this);
        auto* value = new QLabel(this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setObjectName(QStringLiteral("value%1").arg(row));
        m_rowLabels.append(label);
        m_values.append(value);
        // Puts a separator line above the session count, between the durations and the rows that
        // follow.
        if (row == Sessions) {
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            form->addRow(line);
        }
        form->addRow(label, value);
    }
    layout->addLayout(form);

    m_notice = new QLabel(this);
    m_notice->setObjectName(QStringLiteral("noticeLabel"));
    m_notice->setWordWrap(true);
    // Disabling the label only greys its text, which marks it as a side note.
    m_notice->setEnabled(false);
    layout->addWidget(m_notice);
    layout->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_resetButton = new QPushButton(this);
    m_resetButton->setObjectName(QStringLiteral("resetButton"));
    buttons->addWidget(m_resetButton);
    layout->addLayout(buttons);

    connect(m_resetButton, &QPushButton::clicked, this, &StatisticsPage::resetStatistics);
    connect(m_instance, &BaseInstance::propertiesChanged, this, &StatisticsPage::refreshStats);
    // Comes last because it fills in the texts and calls refreshStats(), which touches the labels
    // created above and calls m_now.
    retranslate();
}

QIcon StatisticsPage::icon() const
{
    QIcon icon = QIcon::fromTheme(QStringLiteral("log"));
    // fromTheme() gives a null icon when the theme lacks the name, and then the second name is
    // tried.
    return icon.isNull() ? QIcon::fromTheme(QStringLiteral("news")) : icon;
}

void StatisticsPage::retranslate()
{
    m_title->setText(tr("Play time statistics"));
    const QStringList labels{tr("Total time played:"), tr("Last session:"), tr("This week:"),      tr("This month:"),
                             tr("Sessions played:"),   tr("Last played:"),  tr("Longest session:")};
    for (int row = 0; row < RowCount; ++row)
        m_rowLabels[row]->setText(labels[row]);
    m_resetButton->setText(tr("Reset statistics"));
    refreshStats();
}

void StatisticsPage::refreshStats()
{
    const QList<Playtime::Session> sessions = Playtime::load(*m_instance);
    // The clock is read once, so the week and the month are measured from the same moment even if
    // midnight passes during the refresh.
    const QDateTime now = m_now();
    const QDate today = now.date();
    // Days since the week began, with Monday as 1 and Sunday as 7. On a Wednesday with weeks
    // starting on Monday, (3 - 1 + 7) % 7 gives 2; with weeks starting on Sunday, (3 - 7 + 7) % 7
    // gives 3. Adding 7 keeps the remainder from going negative.
    const int back = (today.dayOfWeek() - int(m_firstDayOfWeek) + 7) % 7;
    const QDateTime weekStart(today.addDays(-back), QTime(0, 0));
    const QDateTime monthStart(QDate(today.year(), today.month(), 1), QTime(0, 0));

    qint64 week = 0;
    qint64 month = 0;
    qint64 longest = 0;
    for (const Playtime::Session& session : sessions) {
        const QDateTime ended = QDateTime::fromMSecsSinceEpoch(session.endedAt);
        // A session belongs to the period in which it ended, with its full length: two hours that
        // end ten minutes after the week starts count as two hours this week.
        if (ended >= weekStart)
            week += session.seconds;
        if (ended >= monthStart)
            month += session.seconds;
        longest = qMax(longest, session.seconds);
    }

    const QString never = tr("Never");
    const qint64 last = m_instance->lastTimePlayed();
    const qint64 launched = m_instance->lastLaunch();
    m_values[Total]->setText(Time::prettifyDuration(m_instance->totalTimePlayed()));
    // Values below 1 mean that nothing was recorded and read as "Never". Week and month have no
    // such case and show a zero duration.
    m_values[LastSession]->setText(last < 1 ? never : Time::prettifyDuration(last));
    m_values[Week]->setText(Time::prettifyDuration(week));
    m_values[Month]->setText(Time::prettifyDuration(month));
    m_values[Sessions]->setText(QString::number(sessions.size()));
    m_values[LastPlayed]->setText(launched < 1 ? never
                                               : QLocale().toString(QDateTime::fromMSecsSinceEpoch(launched), QLocale::ShortFormat));
    m_values[Longest]->setText(longest < 1 ? never : Time::prettifyDuration(longest));

    // Only the notice depends on this setting; the figures recorded so far stay visible when
    // tracking is off.
    if (m_instance->settings()->get(QStringLiteral("RecordGameTime")).toBool()) {
        m_notice->clear();
        m_notice->hide();
    } else {
        m_notice->setText(tr("Play time tracking is turned off for this instance."));
        m_notice->show();
    }
}

void StatisticsPage::resetStatistics()
{
    QMessageBox* box = CustomMessageBox::selectable(this, tr("Reset statistics"),
                                                    tr("Reset all play time statistics for this instance? This cannot be undone."),
                                                    QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    const int answer = DialogRunner::exec(box);
    box->deleteLater();
    if (answer != QMessageBox::Yes)
        return;

    // Clears the figures kept by the instance. It runs before the log is written and is not undone
    // if that fails.
    m_instance->resetTimePlayed();
    QString failure;
    bool failed = false;
    try {
        // Overwrites the log with a valid document holding an empty session list, so the next load
        // finds no sessions and the week, month and longest figures start over.
        Json::write(QJsonObject{{QStringLiteral("formatVersion"), 1}, {QStringLiteral("sessions"), QJsonArray()}},
                    Playtime::logPath(*m_instance));
    } catch (const Exception& e) {
        failed = true;
        failure = e.cause();
        qWarning() << "Playtime: failed to clear session log:" << failure;
    } catch (...) {
        // An exception of another type carries no text here, so failure stays empty and the
        // message below ends after its first line.
        failed = true;
        qWarning() << "Playtime: failed to clear session log (unknown error)";
    }
    if (failed) {
        // The settings are reset all the same; the user learns that the old sessions still count.
        auto* notice = CustomMessageBox::selectable(
            this, tr("Error"), tr("The session log could not be cleared, so past sessions still count.\n%1").arg(failure),
            QMessageBox::Warning);
        notice->setAttribute(Qt::WA_DeleteOnClose);
        DialogRunner::open(notice);
    }
    // Needed after the log has been written: a refresh triggered by the instance's own reset could
    // still have read the old sessions.
    refreshStats();
}
