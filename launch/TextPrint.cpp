#include "TextPrint.h"

TextPrint::TextPrint(LaunchTask* parent, const QStringList& lines, MessageLevel level) : LaunchStep(parent), m_lines(lines), m_level(level)
{
}

TextPrint::TextPrint(LaunchTask* parent, const QString& line, MessageLevel level) : TextPrint(parent, QStringList{line}, level)
{
}

void TextPrint::executeTask()
{
    Q_EMIT logLines(m_lines, m_level);
    emitSucceeded();
}
