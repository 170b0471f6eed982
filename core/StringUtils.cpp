#include "StringUtils.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace StringUtils {

namespace {

const QStringList s_decimalUnits{QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB"), QStringLiteral("TB")};
const QStringList s_binaryUnits{QStringLiteral("KiB"), QStringLiteral("MiB"), QStringLiteral("GiB"), QStringLiteral("TiB")};

// Past the end of the text reads as the null character, which takes part in the comparison.
QChar charAt(const QString& text, qsizetype pos)
{
    return pos < text.size() ? text.at(pos) : QChar();
}

}  // namespace

int naturalCompare(const QString& a, const QString& b, Qt::CaseSensitivity cs)
{
    qsizetype posA = 0;
    qsizetype posB = 0;
    while (posA <= a.size() && posB <= b.size()) {
        QChar ca = charAt(a, posA);
        while (ca.isSpace())
            ca = charAt(a, ++posA);
        QChar cb = charAt(b, posB);
        while (cb.isSpace())
            cb = charAt(b, ++posB);

        if (ca.isDigit() && cb.isDigit()) {
            while (ca.digitValue() == 0)
                ca = charAt(a, ++posA);
            while (cb.digitValue() == 0)
                cb = charAt(b, ++posB);

            // The longer run is the larger number; with equal lengths the first differing digit decides.
            int difference = 0;
            for (qsizetype lookA = posA, lookB = posB; lookA <= a.size() && lookB <= b.size(); ++lookA, ++lookB) {
                const QChar da = charAt(a, lookA);
                const QChar db = charAt(b, lookB);
                const bool digitA = da.isDigit();
                const bool digitB = db.isDigit();
                if (!digitA && !digitB)
                    break;
                if (!digitA)
                    return -1;
                if (!digitB)
                    return 1;
                if (difference == 0 && da != db)
                    difference = da.unicode() < db.unicode() ? -1 : 1;
            }
            if (difference != 0)
                return difference;
        }

        if (cs == Qt::CaseInsensitive) {
            if (!ca.isLower())
                ca = ca.toLower();
            if (!cb.isLower())
                cb = cb.toLower();
        }
        const int order = QString::localeAwareCompare(QString(ca), QString(cb));
        if (order < 0)
            return -1;
        if (order > 0)
            return 1;
        ++posA;
        ++posB;
    }
    return QString::compare(a, b, cs);
}

QString htmlListPatch(QString html)
{
    static const QRegularExpression s_closingList(QStringLiteral("<\\s*/\\s*ul\\s*>"));
    qsizetype pos = html.indexOf(s_closingList);
    while (pos != -1) {
        pos = html.indexOf(QLatin1Char('>'), pos) + 1;
        const qsizetype image = html.indexOf(QStringLiteral("<img "), pos);
        if (image == -1)
            break;
        if (html.mid(pos, image - pos).trimmed().isEmpty())
            html.insert(pos, QStringLiteral("<br>"));
        pos = html.indexOf(s_closingList, pos);
    }
    return html;
}

QPair<QString, QString> splitFirst(const QString& text, QChar separator, Qt::CaseSensitivity cs)
{
    const qsizetype at = text.indexOf(separator, 0, cs);
    if (at < 0)
        return {text, QString()};
    return {text.left(at), text.mid(at + 1)};
}

QPair<QString, QString> splitFirst(const QString& text, const QString& separator, Qt::CaseSensitivity cs)
{
    const qsizetype at = text.indexOf(separator, 0, cs);
    if (at < 0)
        return {text, QString()};
    return {text.left(at), text.mid(at + separator.size())};
}

QString plainToolTip(const QString& text)
{
    // An entity such as "&lt;" also makes a tip rich text.
    if (!text.contains(QLatin1Char('<')) && !text.contains(QLatin1Char('&')))
        return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString plainButtonText(const QString& text)
{
    QString doubled = text;
    return doubled.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString humanReadableFileSize(double bytes, bool decimalUnits, int decimals)
{
    const QStringList& units = decimalUnits ? s_decimalUnits : s_binaryUnits;
    const double base = decimalUnits ? 1000.0 : 1024.0;
    double value = bytes / base;
    qsizetype unit = 0;
    // Rounded to one decimal, so 1023.96 KiB shows as 1.00 MiB rather than 1023.96 KiB.
    while (std::round(std::fabs(value) * 10.0) / 10.0 >= base && unit < units.size() - 1) {
        value /= base;
        ++unit;
    }
    return QString::number(value, 'f', decimals) + QLatin1Char(' ') + units.at(unit);
}

}  // namespace StringUtils
