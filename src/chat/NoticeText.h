#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// Tournament announcements and news: texts and their splitting. No widgets.

struct AnnouncementFields
{
    QString tourneyName;
    QString gameName;
    QString location;
    QString hour;
    QString minutes;
    QString dayHalf;
    QString checkIn;
    QString comments;
};
// "/tn " and six fields, each followed by " / ".
QString announcementText(const AnnouncementFields &fields);

// The lines the tournament view shows for a received announcement (text after "/tn ").
// Any number of " / " is shown field by field (up to maxShownLines, see ShownText.h), never
// failing.
QStringList announcementLines(const QString &sender, const QString &body);

struct News
{
    QString id;
    QStringList lines;
};
// The id is the text before the first "|"; the lines are the rest cut at "/r/", at most
// maxShownLines of them (see ShownText.h).
News splitNews(const QString &text);

// A dragged panel's place once the button is released: kept inside the area.
QPoint clampPanel(QPoint topLeft, const QSize &panel, const QSize &area);
