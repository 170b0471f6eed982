// Game output line by line: log4j XML events, level guessing, and the launcher's own log lines.
#include "FuzzSupport.h"
#include "LogParser.h"
#include "MessageLevel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::app();
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));
    LogParser parser;
    MessageLevel previous = MessageLevel::Info;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        for (const auto& entry : parser.parseLine(line, MessageLevel::StdOut))
            previous = entry.level;
        previous = LogParser::guessLevel(line, previous);
        QString own = line;
        MessageLevel::takeFromLauncherLine(own);
    }
    parser.flush(MessageLevel::StdErr);
    return 0;
}
