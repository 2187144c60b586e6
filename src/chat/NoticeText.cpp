/*
 * Joins the tournament form's fields into one text with " / " after each, and cuts received
 * announcements and news back into lines for display. Cutting goes through shownLines, so its cap
 * on the number of lines holds here too. A separate helper limits where a dragged panel may rest.
 * The functions keep no state between calls.
 */
#include "NoticeText.h"

#include "ShownText.h"

namespace {
const QString fieldEnd = QStringLiteral(" / ");
}

QString announcementText(const AnnouncementFields &f)
{
    // An empty name or location still takes its place between separators, so the later fields keep
    // their positions.
    const QString game =
        f.gameName.isEmpty() ? QString() : f.gameName + QStringLiteral(" Tournament");
    const QString location =
        f.location.isEmpty() ? QString() : QStringLiteral("In Lobby: ") + f.location;
    const QString start = QStringLiteral("Start Time - ") + f.hour + f.minutes + f.dayHalf;
    const QString checkIn = f.checkIn == QLatin1String("Yes") ? QStringLiteral("Checkin is open")
                                                              : QStringLiteral("Checkin not open");
    QString text = QStringLiteral("/tn ");
    for (const QString &field : {f.tourneyName, game, location, start, checkIn, f.comments})
        text += field + fieldEnd;
    return text;
}

QStringList announcementLines(const QString &sender, const QString &body)
{
    if (!body.contains(fieldEnd))
        return {sender + QStringLiteral(" : ") + body};
    // Six fields from the form; a text of another shape shows each field it holds, and a
    // tail after the last separator as one more field.
    QStringList fields = shownLines(body, fieldEnd);
    // A text from announcementText ends with the separator, which leaves an empty seventh entry
    // here; "A / B" ends in "B" and loses nothing.
    if (fields.last().isEmpty())
        fields.removeLast();
    while (fields.size() < 6)
        fields.append(QString());
    QStringList lines;
    for (const QString &field : fields)
        lines << QLatin1Char(' ') + field;
    lines << QStringLiteral(" Contact ") + sender.toUpper() + QStringLiteral(" for information")
          << QStringLiteral("   ***");
    return lines;
}

News splitNews(const QString &text)
{
    News news;
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    // Without a bar the whole text is body and the id stays empty.
    const QString body = bar < 0 ? text : text.mid(bar + 1);
    if (bar >= 0)
        news.id = text.left(bar);
    news.lines = shownLines(body, u"/r/");
    return news;
}

QPoint clampPanel(QPoint p, const QSize &panel, const QSize &area)
{
    if (p.x() < 4)
        p.setX(4);
    if (p.y() < 4)
        p.setY(4);
    // With an area 800 wide and a panel 200 wide, x = 650 lies past 600 and becomes 596.
    if (p.x() > area.width() - panel.width())
        p.setX(area.width() - panel.width() - 4);
    if (p.y() > area.height() - panel.height())
        p.setY(area.height() - panel.height() - 4);
    return p;
}
