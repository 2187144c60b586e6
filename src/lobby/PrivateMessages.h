#pragma once

#include "LobbySubsystem.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointer>

class FriendsAndIgnore;
class Tchatlog;

// Private messages: the waiting queue (LobbyState::waitingMessages), the message windows and
// the log.
class PrivateMessages : public LobbySubsystem
{
    Q_OBJECT
public:
    PrivateMessages(const LobbyContext &context, const FriendsAndIgnore &friends);

    // The log window the program made in its order; made when first needed otherwise.
    void attachLog(Tchatlog *log);
    Tchatlog *log();

    void quarnPmesReceived(const QString &Text, const QString &Id);
    void createtomessage(const QString &name);
    void showaprivatemessage(int index);
    void SendPrivateMessage1Click();
    void SendPrivateMessage2Click();
    void TurnOffPrivateMessages1Click();
    void chatlogClick();
    void addlinetolog(const QString &line, quint32 color);

    // The message windows open now (top-level windows, freed when closed).
    const QList<QPointer<QWidget>> &windows() const { return messageWindows; }
    int MessageWindowCount = 0;

    // With messages turned off, each sender is told so once in this time, and this many
    // senders at most in all: answering every message would let two senders push this player
    // over the server's flood limit with the answers alone, and get him disconnected.
    qint64 refusalIntervalMs = 60000;
    static constexpr int MaxRefusalsPerInterval = 20;

signals:
    // A message arrived from the player (the player lists move the player's rows up).
    void messageArrived(const QString &from);
    // A message was taken from the queue: the lists' waiting marks change.
    void waitingMessagesChanged();
    // An option is to change (the Options window holds the options).
    void optionChangeRequested(const QString &name, int value);

private:
    bool mayRefuse(const QString &sender);

    const FriendsAndIgnore &friends;
    Tchatlog *chatlog = nullptr;
    QList<QPointer<QWidget>> messageWindows;
    QElapsedTimer refusalClock;
    // Senders told in the current interval (lower case), with the time they were told.
    QHash<QString, qint64> refusedAtMs;
};
