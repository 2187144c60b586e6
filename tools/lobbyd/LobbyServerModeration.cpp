// Moderators' commands: silence and boot.
#include "LobbyServer.h"

#include "AccountRules.h"
#include "LobbyServerHelpers.h"
#include "Peer.h"
#include "QuarnUtils.h"
#include "ServerLog.h"

using ServerLog::forLog;
using namespace LobbyServerHelpers;

// ---- moderation -----------------------------------------------------------------------------

void LobbyServer::onAdmin(Peer &peer, QString &rest)
{
    // SplitFirst takes each field off the front of rest, so the order of these five calls is the
    // order of the fields on the wire: code, the moderator's own name, command, target, minutes.
    const QString code = SplitFirst(rest, bar);
    const QString own = SplitFirst(rest, bar);
    const QString command = SplitFirst(rest, bar);
    const QString targetName = SplitFirst(rest, bar);
    const QString minutesText = SplitFirst(rest, bar);

    // The first check that fails sets the reason. That reason goes to the log only: the sender
    // gets one fixed text, so a wrong code cannot be told from a missing rank.
    QString refusal;
    if (!AccountRules::isModeratorLevel(peer.level))
        refusal = QStringLiteral("not a moderator (level %1)").arg(forLog(peer.level, 4));
    else if (code != m_settings.moderatorCode)
        refusal = QStringLiteral("wrong moderator code");
    else if (own != peer.name)
        refusal = QStringLiteral("sent in the name of \"%1\"").arg(forLog(own, 20));
    if (!refusal.isEmpty()) {
        ServerLog::warning(QStringLiteral("refused moderator command %1 from %2 (%3): %4")
                               .arg(forLog(command, 12), peer.name, peer.describe(), refusal));
        sendError(peer, QStringLiteral("You are not allowed to use moderator commands."));
        return;
    }

    // The target is looked up among the accounts, not the online players, so a player who is
    // offline can be silenced as well.
    const std::optional<Account> account = m_accounts.find(targetName);
    if (targetName.isEmpty() || !account) {
        sendError(peer, QStringLiteral("No player named %1.").arg(targetName));
        return;
    }
    // From here on the name is spelled as in the account, not as the moderator typed it.
    const QString target = account->profile.Name;
    Peer *online = findOnline(target);
    if (command == QLatin1String("SILENCE")) {
        bool ok = false;
        // An empty or non-numeric field leaves ok false and is refused like a number out of range.
        const int minutes = minutesText.toInt(&ok);
        if (!ok || minutes < 1 || minutes > MaxSilenceMinutes) {
            sendError(
                peer,
                QStringLiteral("The silence time must be 1 to %1 minutes.").arg(MaxSilenceMinutes));
            return;
        }
        // Widened before the multiplication, because an int product would overflow above 35791
        // minutes. 30 minutes give now plus 1800000 ms.
        const qint64 until = nowMs() + qint64(minutes) * 60000;
        // The account keeps the end time beyond this session. An online player's Peer holds its
        // own copy, from which onSend works out the minutes left, so both must be set.
        m_accounts.setSilence(target, until);
        if (online)
            online->silencedUntilMs = until;
        ServerLog::info(
            QStringLiteral("%1 silenced %2 for %3 minutes").arg(peer.name, target).arg(minutes));
    } else if (command == QLatin1String("UNSILENCE")) {
        // Zero stands for no silence, in the account and in the session alike; the minutes field
        // is ignored here.
        m_accounts.setSilence(target, 0);
        if (online)
            online->silencedUntilMs = 0;
        ServerLog::info(QStringLiteral("%1 lifted the silence of %2").arg(peer.name, target));
    } else if (command == QLatin1String("BOOT")) {
        // Booting writes nothing to the account. For a player who is offline the log line is the
        // only effect.
        ServerLog::info(QStringLiteral("%1 booted %2%3")
                            .arg(peer.name, target,
                                 online ? QString() : QStringLiteral(" (who is not online)")));
        if (online)
            online->closeSession(QStringLiteral("You have been removed from the server by a "
                                                "moderator."));
    } else {
        sendError(peer, QStringLiteral("Unknown moderator command: %1").arg(command.left(20)));
    }
}
