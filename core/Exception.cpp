/*
 * Logs every message when the exception is built, caught or not.
 */
#include "Exception.h"

#include <QDebug>

Exception::Exception(const QString& message) : m_message(message.toUtf8())
{
    qCritical() << "Exception:" << message;
}
