#include "AnonymizeLog.h"

#include <QList>
#include <QRegularExpression>

namespace {

struct RegReplace {
    RegReplace(const QString& pattern, const QString& replacement)
        : expression(pattern, QRegularExpression::CaseInsensitiveOption), replacement(replacement)
    {
        expression.optimize();
    }
    QRegularExpression expression;
    QString replacement;
};

// Built before main runs and only read afterwards. The look-behinds test for the two characters
// backslash and w, as the rules always have.
const QList<RegReplace> anonymizeRules = {
    {QStringLiteral(R"(C:\\Users\\([^\\]+)\\)"), QStringLiteral(R"(C:\Users\********\)")},
    {QStringLiteral(R"(C:\/Users\/([^\/]+)\/)"), QStringLiteral("C:/Users/********/")},
    {QStringLiteral(R"((?<!\\w)\/home\/[^\/]+\/)"), QStringLiteral("/home/********/")},
    {QStringLiteral(R"((?<!\\w)\/Users\/[^\/]+\/)"), QStringLiteral("/Users/********/")},
    {QStringLiteral(R"(\(Session ID is [^\)]+\))"), QStringLiteral("(Session ID is <SESSION_TOKEN>)")},
    {QStringLiteral(R"(new refresh token: "[^"]+")"), QStringLiteral(R"(new refresh token: "<TOKEN>")")},
    {QStringLiteral(R"("device_code" :  "[^"]+")"), QStringLiteral(R"("device_code" :  "<DEVICE_CODE>")")},
};

}  // namespace

void anonymizeLog(QString& log)
{
    for (const RegReplace& rule : anonymizeRules) {
        // The replacement holds backslashes that must go in as they are, not as group references.
        QString result;
        qsizetype last = 0;
        auto matches = rule.expression.globalMatch(log);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            result += QStringView(log).mid(last, match.capturedStart() - last);
            result += rule.replacement;
            last = match.capturedEnd();
        }
        if (last == 0 && result.isEmpty())
            continue;
        result += QStringView(log).mid(last);
        log = result;
    }
}
