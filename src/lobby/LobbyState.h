#pragma once

#include "LobbySettings.h"

#include <QList>
#include <QString>
#include <QStringList>

// A private message that waits to be opened.
struct WaitingMessage
{
    QString from;
    QString text;
};

// What the lobby's subsystems share: the main window's fields that more than one of them reads
// or writes. Plain data; whoever changes a field says so through its own signals where others
// must react.
struct LobbyState
{
    QString inifilepath; // the settings file in use

    // Selection and joining.
    QString selectedplayer; // the player last pressed in a list
    QString selectedroom;   // the room last picked in the rooms tree or a menu
    bool joiningsubject = false; // a room join's players are arriving (no notices)
    QString currentRoom;         // the room the server last confirmed, empty when none
    QString hostedGame;          // the game the user hosts, empty when none

    // The user's own record is what the next user-information answer brings.
    bool ProfileRequested = false;
    // The names whose user-information answer the user asked for (View Profile, the Options
    // window's profile button): only those answers open the profile window.
    QStringList profilesRequested;
    // A login succeeded in this run; the own IPv4 address for hosting.
    bool loggedInThisRun = false;
    QString myipaddress;

    // Loaded after each login, written back at close or when changed.
    LobbyOptions options;
    QString assistsetting;
    ExpandedFlags expandedflags;
    PmPositions pmPositions;
    QStringList favs;

    // Enter alerts: the rooms watched, every room the catalogue named (sorted), and the queue
    // of alerts not yet shown ("room+name+").
    QStringList watchedrooms;
    QStringList alertsgames;
    QStringList enteredAlerts;

    // Private messages not yet opened, oldest first.
    QList<WaitingMessage> waitingMessages;
    // The index of the oldest waiting message from the player, -1 when none waits.
    int waitingMessageFrom(const QString &name,
                           Qt::CaseSensitivity cs = Qt::CaseInsensitive) const
    {
        for (int i = 0; i < waitingMessages.size(); ++i)
            if (waitingMessages[i].from.compare(name, cs) == 0)
                return i;
        return -1;
    }

    // Installers downloaded this run, deleted when the lobby closes.
    QStringList downloaded;

    // The tournament tab was opened since the last announcement.
    int tourneyTabFlag = 0;
    bool minimizedtotray = false;
};
