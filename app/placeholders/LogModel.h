#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "MessageLevel.h"

// Placeholder for the launch layer's LogModel, the launcher's own log model that the
// launcher log window shows. It keeps the lines and honours the line limit; the real item
// model replaces this file.
class LogModel : public QObject {
    Q_OBJECT
public:
    explicit LogModel(QObject* parent = nullptr) : QObject(parent) {}

    struct Line {
        MessageLevel level;
        QString text;
    };

    void append(MessageLevel level, const QString& text)
    {
        if (m_lines.size() >= m_maxLines) {
            if (m_stopOnOverflow)
                return;
            m_lines.removeFirst();
        }
        m_lines.append({level, text});
    }

    void setMaxLines(int maxLines) { m_maxLines = qMax(1, maxLines); }
    int maxLines() const { return m_maxLines; }
    const QList<Line>& lines() const { return m_lines; }

    bool m_stopOnOverflow = false;
    QString m_overflowMessage;

private:
    QList<Line> m_lines;
    int m_maxLines = 1000;
};
