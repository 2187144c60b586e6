#pragma once

#include <QString>

// The server's log: one line per event on standard error, with a time stamp and a level.
// Text that came from outside goes through forLog() first so that a client cannot forge
// log lines or flood the log with one huge field.
namespace ServerLog {

enum class Level
{
    Error = 0,
    Warning = 1,
    Info = 2,
    Debug = 3
};

// Accepts "error", "warning", "info" or "debug".
bool parseLevel(const QString &text, Level *level);
void setLevel(Level level);
bool enabled(Level level);

void write(Level level, const QString &message);
inline void error(const QString &message)
{
    write(Level::Error, message);
}
inline void warning(const QString &message)
{
    write(Level::Warning, message);
}
inline void info(const QString &message)
{
    write(Level::Info, message);
}
inline void debug(const QString &message)
{
    write(Level::Debug, message);
}

// Control characters become "?" and the text is cut to maxLength characters.
QString forLog(QStringView text, int maxLength = 80);

} // namespace ServerLog
