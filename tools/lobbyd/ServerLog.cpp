/*
 * Filters messages by one process-wide level and writes the rest to standard error, stamped with
 * the local time. write() asks enabled() before it formats anything. It prints the message as
 * given, so callers pass outside text through forLog() themselves.
 */
#include "ServerLog.h"

#include <QDateTime>

#include <cstdio>

namespace ServerLog {

namespace {
Level currentLevel = Level::Info;

const char *levelName(Level level)
{
    switch (level) {
    case Level::Error:
        return "error";
    case Level::Warning:
        return "warning";
    case Level::Info:
        return "info";
    case Level::Debug:
        return "debug";
    }
    return "?";
}
} // namespace

bool parseLevel(const QString &text, Level *level)
{
    for (Level candidate : {Level::Error, Level::Warning, Level::Info, Level::Debug}) {
        // The names come from levelName(), so parsing and output agree. Without a match *level
        // stays untouched.
        if (text.compare(QLatin1String(levelName(candidate)), Qt::CaseInsensitive) == 0) {
            *level = candidate;
            return true;
        }
    }
    return false;
}

void setLevel(Level level)
{
    currentLevel = level;
}

bool enabled(Level level)
{
    // Lower numbers are more severe: at Info (2), Warning (1) passes and Debug (3) does not.
    return int(level) <= int(currentLevel);
}

void write(Level level, const QString &message)
{
    if (!enabled(level))
        return;
    const QByteArray line =
        (QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QLatin1Char(' ') +
         QLatin1String(levelName(level)) + QLatin1String(": ") + message + QLatin1Char('\n'))
            .toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

QString forLog(QStringView text, int maxLength)
{
    QString result;
    const qsizetype length = qMin<qsizetype>(text.size(), maxLength);
    result.reserve(length + 3);
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        result.append(u < 0x20 || (u >= 0x7F && u <= 0x9F) ? QLatin1Char('?') : c);
    }
    // The dots come on top of maxLength: 100 characters cut at 80 give 83.
    if (text.size() > maxLength)
        result.append(QLatin1String("..."));
    return result;
}

} // namespace ServerLog
