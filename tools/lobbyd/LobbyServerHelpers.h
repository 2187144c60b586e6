#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>

// Small helpers shared by the LobbyServer*.cpp files.
namespace LobbyServerHelpers {

inline constexpr QLatin1Char bar('|');

inline qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

inline QString lower(const QString &name)
{
    return name.toLower();
}

inline bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

inline int minutesLeft(qint64 untilMs)
{
    const qint64 left = untilMs - nowMs();
    return left > 0 ? int((left + 59999) / 60000) : 0;
}

} // namespace LobbyServerHelpers
