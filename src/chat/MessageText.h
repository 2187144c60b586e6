#pragma once

#include <QDateTime>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

// Private-message texts: what goes on the wire, what a received one holds, and the log's
// proposed file name. No widgets.

// The message field: sending time, "+", the lines joined by "/r/".
QString pmMessage(const QString &time, const QStringList &lines);
// recipient "|" message.
QString pmPayload(const QString &recipient, const QString &message);
// The sender's local time of day in the long time form, e.g. "10:15:02 PM".
QString pmTimeText(const QTime &time);

struct ReceivedPm
{
    QString time;
    // The message's lines, cut at its "/r/" marks; none of them holds a line break.
    QStringList lines;
    QString body; // the lines joined by line feeds
};
ReceivedPm splitReceivedPm(const QString &message);

// What a client with private messages turned off answers, and how it is recognised: a
// refusal is never answered, so two such clients do not answer each other for ever.
QString pmRefusalText();
QString pmRefusalPayload(const QString &sender);
bool isPmRefusal(const QString &message);

// The log's heading lines.
QString pmSentHeading(const QString &time, const QString &recipient);
QString pmReceivedHeading(const QString &time, const QString &sender);

// "PMlog_yyyy_MM_dd_hh_mm.txt".
QString pmLogFileName(const QDateTime &when);

// Where the next message window opens: a stored place beyond the screen goes back to 3.
// Changes the stored place as the window is placed.
QPoint placePmWindow(QPoint &stored, const QSize &screen);
