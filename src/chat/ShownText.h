#pragma once

#include <QString>
#include <QStringList>

// What a view shows of a text that came from elsewhere (a server, another player, a file):
// the one line it is. Every character that would end or break a line in a view or a text
// document (line feed, carriage return, the other C0 and C1 control characters, DEL, the line
// and paragraph separators, and the frame marks a text document breaks blocks at) shows as a
// blank, so "hi" + line feed + "Warden: you are banned" stays one line under its sender.
//
// A line is shown up to maxShownLineLength characters, then cut with an ellipsis: far more
// than anyone types, while laying out a line of a whole 16 MiB message would hold the window
// up for seconds. Text that needs neither comes back as it is, without a copy.
QString shownLine(const QString &text);

constexpr qsizetype maxShownLineLength = 16384;

// The lines of a received text that holds several (news, a private message, an announcement's
// fields), cut at the separator: at most maxShownLines of them, the last of which then says how
// many more there were. A message of a million empty lines would otherwise take seconds and
// hundreds of MiB in a view. Time and memory follow the lines kept, not the separators.
QStringList shownLines(const QString &text, QStringView separator);

constexpr qsizetype maxShownLines = 500;

// Whether the character would be shown as a blank by shownLine.
constexpr bool breaksShownLine(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFDD0 ||
           c == 0xFDD1;
}
