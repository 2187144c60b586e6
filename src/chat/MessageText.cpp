#include "MessageText.h"

#include "ShownText.h"

#include <QLocale>

QString pmMessage(const QString &time, const QStringList &lines)
{
    return time + QLatin1Char('+') + lines.join(QStringLiteral("/r/"));
}

QString pmPayload(const QString &recipient, const QString &message)
{
    return recipient + QLatin1Char('|') + message;
}

QString pmTimeText(const QTime &time)
{
    // The long time form with seconds and the day half, as the players have always seen it.
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(time, QStringLiteral("h:mm:ss AP"));
}

ReceivedPm splitReceivedPm(const QString &message)
{
    const qsizetype plus = message.indexOf(QLatin1Char('+'));
    ReceivedPm pm;
    QString body;
    if (plus >= 0) {
        pm.time = shownLine(message.left(plus));
        body = message.mid(plus + 1);
    } else {
        body = message;
    }
    // The sender's line breaks are the "/r/" marks; a line break inside the text is no line
    // of the sender's and shows as a blank.
    for (const QString &line : shownLines(body, u"/r/"))
        pm.lines << shownLine(line);
    pm.body = pm.lines.join(QLatin1Char('\n'));
    return pm;
}

QString pmRefusalText()
{
    return QStringLiteral("I have PRIVATE MESSAGES turned off. Please try back later!");
}

QString pmRefusalPayload(const QString &sender)
{
    return sender + QLatin1Char('|') + pmRefusalText();
}

bool isPmRefusal(const QString &message)
{
    return message == pmRefusalText();
}

QString pmSentHeading(const QString &time, const QString &recipient)
{
    return QStringLiteral("At ") + time + QStringLiteral("  You wrote to ") + recipient +
           QStringLiteral(" : ");
}

QString pmReceivedHeading(const QString &time, const QString &sender)
{
    return QStringLiteral("At ") + time + QLatin1Char(' ') + sender + QStringLiteral(" wrote: ");
}

QString pmLogFileName(const QDateTime &when)
{
    return QStringLiteral("PMlog_") + when.toString(QStringLiteral("yyyy_MM_dd_HH_mm")) +
           QStringLiteral(".txt");
}

QPoint placePmWindow(QPoint &stored, const QSize &screen)
{
    if (screen.height() - 251 < stored.y())
        stored.setY(3);
    if (screen.width() - 397 < stored.x())
        stored.setX(3);
    return stored;
}
