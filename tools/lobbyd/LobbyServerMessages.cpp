// Chat, messages between players and the server's own texts to everyone.
#include "LobbyServer.h"

#include "LobbyServerHelpers.h"
#include "Peer.h"
#include "QuarnUtils.h"
#include "ServerLog.h"

using ServerLog::forLog;
using namespace LobbyServerHelpers;

// ---- players' messages ----------------------------------------------------------------------

void LobbyServer::onSend(Peer &peer, QString &rest)
{
    const QString kind = SplitFirst(rest, bar);
    if (kind == QLatin1String("CHAT") || kind == QLatin1String("GHAT")) {
        if (isSilenced(peer)) {
            sendError(peer, QStringLiteral("You have been silenced by a moderator for %1 more "
                                           "minute(s).")
                                .arg(minutesLeft(peer.silencedUntilMs)));
            return;
        }
        // The text, then "|" and the colour; a text may hold "|" itself.
        const qsizetype colourAt = rest.lastIndexOf(bar);
        const qsizetype textLength = colourAt < 0 ? rest.size() : colourAt;
        if (textLength > MaxChatLength || rest.size() - textLength - 1 > MaxColourLength) {
            sendError(peer, QStringLiteral("Chat message too long: the limit is %1 characters. "
                                           "The message was not sent.")
                                .arg(MaxChatLength));
            return;
        }
        // Control characters become spaces rather than cost the player a whole pasted line.
        const QString line =
            QStringLiteral("SEND|") + peer.name + bar + kind + bar + withoutControls(rest);
        if (kind == QLatin1String("CHAT"))
            sendToRoom(peer.room, line, &peer);
        else
            broadcast(line);
        return;
    }
    if (kind == QLatin1String("PMES") || kind == QLatin1String("JOIN") ||
        kind == QLatin1String("IPTJ") || kind == QLatin1String("IGNO") ||
        kind == QLatin1String("DATASEND")) {
        forward(peer, kind, rest);
        return;
    }
    if (kind.isEmpty()) {
        sendError(peer, QStringLiteral("Malformed SEND line: the kind is missing."));
        return;
    }
    ServerLog::warning(QStringLiteral("%1 %2 sent an unknown SEND kind \"%3\"")
                           .arg(peer.describe(), peer.name, forLog(kind, 20)));
    sendError(peer, QStringLiteral("Unknown message kind: %1").arg(kind.left(20)));
}

void LobbyServer::onInvite(Peer &peer, QString &rest)
{
    forward(peer, QStringLiteral("INVITE"), rest);
}

void LobbyServer::forward(Peer &from, const QString &kind, QString &rest)
{
    const QString targetName = SplitFirst(rest, bar);
    if (targetName.isEmpty()) {
        sendError(from,
                  QStringLiteral("Malformed %1 line: the player's name is missing.").arg(kind));
        return;
    }
    Peer *target = findOnline(targetName);
    if (!target) {
        if (kind == QLatin1String("JOIN"))
            sendError(from,
                      QStringLiteral("%1 is not online, so you cannot join them.").arg(targetName));
        else if (kind == QLatin1String("PMES") || kind == QLatin1String("INVITE"))
            sendError(from, QStringLiteral("%1 is not online.").arg(targetName));
        // Relay data and answers to a joiner who has gone have nobody left to tell.
        return;
    }
    const QString sender = QStringLiteral("SEND|") + from.name + bar;
    if (kind == QLatin1String("DATASEND")) {
        // Game data is binary and goes as it came.
        sendTo(*target, QStringLiteral("DATASEND|") + from.name + bar + rest);
        return;
    }
    // Everything else is text a client shows: a control character becomes a space.
    rest = withoutControls(rest);
    if (kind == QLatin1String("JOIN")) {
        // A player who hosts nothing would answer with his address all the same, and the
        // joiner's game would start against nobody.
        if (!target->hosting) {
            sendError(from, QStringLiteral("%1 is not hosting a game, so you cannot join them.")
                                .arg(target->name));
            return;
        }
        from.joinTarget = target->name;
        sendTo(*target, sender + kind + bar + rest);
    } else if (kind == QLatin1String("IPTJ")) {
        // An assisted host's players reach him through the relay, not at his address.
        const QString address = from.hosting && from.assisted ? QStringLiteral("ASSISTED") : rest;
        sendTo(*target, sender + kind + bar + address);
        if (from.hosting && sameName(target->joinTarget, from.name)) {
            target->joinTarget.clear();
            if (target->game != from.game) {
                if (target->hosting)
                    endGame(*target);
                setGame(*target, from.game, false);
            }
        }
    } else if (kind == QLatin1String("IGNO")) {
        // The joiner sees his own name as the player and the refusing host as the text.
        sendTo(*target,
               QStringLiteral("SEND|") + target->name + QStringLiteral("|IGNO|") + from.name);
        if (sameName(target->joinTarget, from.name))
            target->joinTarget.clear();
    } else {
        sendTo(*target, sender + kind + bar + rest);
    }
}

// ---- server-wide texts ----------------------------------------------------------------------

void LobbyServer::setNews(const News &news, bool broadcastNow)
{
    m_news = News{withoutControls(news.id), withoutControls(news.body)};
    if (broadcastNow)
        broadcast(QStringLiteral("NEWS|") + m_news.id + bar + m_news.body);
}

void LobbyServer::shout(const QString &text)
{
    broadcast(QStringLiteral("SHOUT|") + withoutControls(text));
}
