#include "CliEscaping.h"

#include "QuarnServerStats.h"

#include <QLocale>

QString escapeField(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString unescapeField(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text[++i];
        switch (next.unicode()) {
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default: // not an escape: keep both characters
            out += c;
            out += next;
        }
    }
    return out;
}

QString eventLine(const QString &event, const QStringList &parameters)
{
    QString line = event;
    for (const QString &parameter : parameters) {
        line += QLatin1Char('\t');
        line += escapeField(parameter);
    }
    return line;
}

QString statsText(const TQuarnServerStats &stats)
{
    auto number = [](double value) {
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    };
    return QStringList{number(stats.Value1),          number(stats.Value2),
                       QString::number(stats.Count1), QString::number(stats.Count2),
                       QString::number(stats.Count3), QString::number(stats.Count4),
                       QString::number(stats.Count5), QString::number(stats.Count6)}
        .join(QLatin1Char(','));
}
