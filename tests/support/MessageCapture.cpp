/*
 * Feeds Qt's process-wide message handler into the capture that is alive: the handler is a plain
 * function without an object, so it finds its target through a file-level pointer.
 */
#include "MessageCapture.h"

namespace {
MessageCapture* current = nullptr;
}

MessageCapture::MessageCapture() : m_previous(qInstallMessageHandler(&MessageCapture::handler))
{
    current = this;
}

MessageCapture::~MessageCapture()
{
    // Cleared before the old handler returns, so that a message arriving between the two steps is
    // dropped instead of reaching an object in destruction.
    current = nullptr;
    qInstallMessageHandler(m_previous);
}

int MessageCapture::count(QtMsgType type, const QString& text) const
{
    int n = 0;
    for (const Message& message : m_messages)
        n += message.type == type && message.text == text;
    return n;
}

int MessageCapture::count(QtMsgType type) const
{
    int n = 0;
    for (const Message& message : m_messages)
        n += message.type == type;
    return n;
}

int MessageCapture::countContaining(QtMsgType type, const QString& part) const
{
    int n = 0;
    for (const Message& message : m_messages)
        n += message.type == type && message.text.contains(part);
    return n;
}

void MessageCapture::handler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (current)
        current->m_messages.append({type, text});
}
