#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringView>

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

// C0 controls, DEL, and the C1 controls that the five bytes Windows-1252 leaves undefined
// decode to. A line feed that travels scrambled passes the line framing, and a client would
// show the one line as two ("hi", then a forged "Warden: you are banned"): no text a player
// sends to others or stores may hold one.
inline bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

inline bool hasControl(QStringView text)
{
    for (QChar c : text)
        if (isControl(c))
            return true;
    return false;
}

// The text with each control character replaced by a space.
inline QString withoutControls(QString text)
{
    if (!hasControl(text))
        return text;
    for (QChar &c : text)
        if (isControl(c))
            c = QLatin1Char(' ');
    return text;
}

} // namespace LobbyServerHelpers
