#pragma once

#include "LobbySubsystem.h"

#include <QSet>

class FriendsAndIgnore;
class GameLink;
class GamesCatalogue;
class QAction;
class QMenu;
class QPoint;

// Hosting and joining games: the host button and its checks, the game program's start, the
// hosted-games tree's join paths, the answers between host and joiner, and the game link
// that tells whether a game runs.
class Hosting : public LobbySubsystem
{
    Q_OBJECT
public:
    Hosting(const LobbyContext &context, GamesCatalogue &catalogue,
            const FriendsAndIgnore &friends);

    void button_hostClick();
    void button_privateClick();
    // Joins the game whose hosting text is given (host name, " - ", room).
    void joinit(const QString &text);
    void TreeView_gamelistMouseDown(const QPoint &at);
    // False when no menu is to be shown.
    bool TreeView_gamelistContextPopup(const QPoint &at);
    void TreeView_gamelistDblClick();
    void JoinGame1Click();
    void quarnJOINReceived(const QString &Text, const QString &Id);
    void quarnIPTJReceived(const QString &Text, const QString &Id);
    void quarnIGNOReceived(const QString &Text, const QString &Id);
    void quarnDeletegame(const QString &Text);
    void quarnServerError(const QString &Text);
    // The game link closed: the game program has gone.
    void Sock11Info();
    // Refreshes the own address (state.myipaddress).
    void getipnumber();

    // A game program of this client runs (the game link is not listening).
    bool gameRunning() const;
    GameLink &gameLink() const { return *m_gameLink; }
    // The host of the last join request, and the players this client gave its address to.
    const QString &joinTarget() const { return m_joinTarget; }
    const QSet<QString> &answeredJoiners() const { return m_answeredJoiners; }
    // The hosted-games tree's hint: the game a join from the tree would join.
    const QString &treeHint() const { return m_treeHint; }
    QMenu *joinMenu() const { return popup_joingame; }

signals:
    // The user hosts a game of this base name, or (empty) no longer hosts.
    void hostedGameChanged(const QString &baseName);
    // The catalogue entry's download is to open ("get_" + name).
    void downloadRequested(const QString &entryName);
    // The game is to be updated on its own (Automatic Updates).
    void autoUpdateRequested(const QString &baseName);
    // The host answered "ASSISTED": the relay is to be prepared for that host.
    void assistedJoinStarted(const QString &host);
    // The game ended, or the server refused a join: the relay listener, if any, is to stop.
    void relayStopRequested();
    // A game left the hosted-games tree.
    void hostedGamesChanged();

private:
    enum class Checked { Go, Stop };
    Checked checkInstallState(const QString &name);
    void startGame(const QStringList &arguments);
    void writeHostingSetting(const QString &room);
    void afterTreeJoin();

    GamesCatalogue &catalogue;
    const FriendsAndIgnore &friends;
    GameLink *m_gameLink = nullptr;
    QMenu *popup_joingame = nullptr;
    QAction *JoinGame1 = nullptr;
    QString m_treeHint;
    QString m_joinTarget;
    QString m_joinKind = QStringLiteral("e");
    QSet<QString> m_answeredJoiners;
};
