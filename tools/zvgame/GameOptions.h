#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks of one copy of the game:
//   zvgame PLAYER ADDRESS true|false e|a|t|s [--rounds N] [--transcript FILE] [--headless]
struct GameOptions
{
    QString playerName;
    // The host's address for a joiner; a host takes it as given and listens everywhere.
    QString address;
    bool hosting = false;
    QChar roomKind;
    // The host decides; a joiner learns the number from the host's greeting.
    int rounds = 5;
    QString transcriptPath;
    bool headless = false;
};

struct ParsedCommandLine
{
    std::optional<GameOptions> options;
    bool helpRequested = false;
    // Why the command line was refused, when it was.
    QString error;
};

// The arguments as a program gets them, the program's name first. Needs no application
// object, so the choice between a window and none can follow it.
ParsedCommandLine parseCommandLine(const QStringList &arguments);

// One line, for a refused command line.
QString usageLine();
// The full help text.
QString helpText();
