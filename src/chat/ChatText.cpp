/*
 * Translates between what players type, what travels as a chat payload and what a view shows,
 * without keeping state of its own. The input functions append the colour to the typed text, and
 * splitChatPayload takes a payload apart again; roomLine and lobbyLine word a received text for
 * display. A leading command of exactly four characters selects the wording on both sides, which
 * is why the code drops it with mid(4).
 */
#include "ChatText.h"

#include "ColorText.h"

namespace {
const QString meCommand = QStringLiteral("/me ");
const QString tournamentCommand = QStringLiteral("/24 ");
const QString silentTournament = QStringLiteral("/TA ");
const QString announceCommand = QStringLiteral("/tn ");

// Commands are told by their first four characters, exactly.
bool isCommand(const QString &text, const QString &command)
{
    return text.startsWith(command, Qt::CaseSensitive);
}
} // namespace

QString chatPayload(const QString &text, quint32 color)
{
    return text + QLatin1Char('|') + colorToText(color);
}

ChatPayload splitChatPayload(const QString &payload)
{
    // Only the first bar counts: "a|b|c" gives the text a and the colour text b|c.
    const qsizetype bar = payload.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return {payload, QString()};
    return {payload.left(bar), payload.mid(bar + 1)};
}

quint32 chatColorOrNavy(const QString &colorText)
{
    return colorFromText(colorText).value_or(chatNavy);
}

// Without a plus the name is an empty string, not nullopt, so a bare "/ignored" still counts as a
// notice; "/ignoredX" does not.
std::optional<QString> ignoredNotice(const QString &payload)
{
    const qsizetype plus = payload.indexOf(QLatin1Char('+'));
    const QString head = plus < 0 ? payload : payload.left(plus);
    if (head != QLatin1String("/ignored"))
        return std::nullopt;
    return plus < 0 ? QString() : payload.mid(plus + 1);
}

QString ignoringSentence(const QString &name)
{
    return name + QStringLiteral(" is ignoring you, you are not allowed to join the game.");
}

bool isHiddenAnnouncement(const QString &payload)
{
    return payload.contains(QLatin1String("ZVK-Announcement"));
}

// The sender's echo is worded here, while the payload keeps the command for the receiver to word:
// for Ann, "/me waves" echoes as "Ann waves" and is sent as "/me waves|" and the colour.
RoomSend roomInput(const QString &typed, const QString &ownName, quint32 textColor,
                   quint32 actionColor)
{
    if (isCommand(typed, meCommand))
        return {{ownName + QLatin1Char(' ') + typed.mid(4), actionColor},
                chatPayload(typed, actionColor)};
    if (isCommand(typed, tournamentCommand))
        return {{QStringLiteral("[Tournament] ") + ownName + QLatin1Char(' ') + typed.mid(4),
                 actionColor},
                chatPayload(typed, actionColor)};
    return {{ownName + QStringLiteral(": ") + typed, textColor}, chatPayload(typed, textColor)};
}

std::optional<QString> lobbyInput(const QString &typed, quint32 textColor, quint32 actionColor)
{
    if (isCommand(typed, tournamentCommand))
        return std::nullopt;
    if (isCommand(typed, meCommand))
        return chatPayload(typed, actionColor);
    return chatPayload(typed, textColor);
}

std::optional<QString> roomLine(const QString &sender, const QString &filtered)
{
    if (isCommand(filtered, meCommand))
        return sender + QLatin1Char(' ') + filtered.mid(4);
    if (isCommand(filtered, tournamentCommand)) {
        const QString rest = filtered.mid(4);
        // So "/24 /TA x" shows nothing, while "/24 x" from Ann reads "[Ann TOURNAMENT] - x:".
        if (rest.startsWith(silentTournament))
            return std::nullopt;
        return QLatin1Char('[') + sender + QStringLiteral(" TOURNAMENT] - ") + rest +
               QLatin1Char(':');
    }
    return sender + QStringLiteral(": ") + filtered;
}

QString lobbyLine(const QString &sender, const QString &filtered)
{
    if (isCommand(filtered, meCommand))
        return sender + QLatin1Char(' ') + filtered.mid(4);
    return sender + QStringLiteral(": ") + filtered;
}

std::optional<QString> announcementBody(const QString &filtered)
{
    if (!isCommand(filtered, announceCommand))
        return std::nullopt;
    return filtered.mid(4);
}

RoomSend ladderCall(const QString &ownName, quint32 actionColor)
{
    return {{ownName + QStringLiteral(" Ladder Game Anyone?"), actionColor},
            chatPayload(QStringLiteral("/me asks: Ladder Game Anyone?"), actionColor)};
}

void spamStep(int &chatSpamCount, int &spamTickCount)
{
    ++spamTickCount;
    // The 21st tick passes the span: a count of 12 drops to 2 and one of 4 to 0, and the ticks
    // start over.
    if (spamTickCount > spamTickSpan) {
        chatSpamCount = qMax(0, chatSpamCount - spamRelief);
        spamTickCount = 0;
    }
}
