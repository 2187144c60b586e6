#pragma once

#include <QString>
#include <QStringList>

class TQuarnServerStats;

// Inside a printed parameter, backslash, tab, CR and LF are written as \\, \t, \r and \n,
// the other control characters (C0, DEL, C1) as \xHH and the line and paragraph separators as
// \uHHHH, so one event is always one output line and nothing from the network reaches the
// terminal as an escape sequence; input lines are unescaped the same way.
QString escapeField(const QString &text);
QString unescapeField(const QString &text);

// One output line: the event name and its parameters, tab-separated.
QString eventLine(const QString &event, const QStringList &parameters = {});

// The eight statistics values in field order, shortest decimal form, comma-separated.
QString statsText(const TQuarnServerStats &stats);
