#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Records the log messages emitted while it exists, in place of printing them.
class MessageCapture {
public:
    struct Message {
        QtMsgType type;
        QString text;
    };

    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    const QList<Message>& messages() const { return m_messages; }
    // How many messages of that type have exactly this text.
    int count(QtMsgType type, const QString& text) const;
    int count(QtMsgType type) const;
    // How many messages of that type contain part.
    int countContaining(QtMsgType type, const QString& part) const;
    void clear() { m_messages.clear(); }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text);

    QList<Message> m_messages;
    QtMessageHandler m_previous;
};
