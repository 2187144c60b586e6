#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// The shell's "open" and the starting of other programs.
//
// Links from chat are text other players typed, so only web and mail addresses are opened;
// anything else (local files, telnet, gopher, ...) is refused and nothing is started.
namespace Shell {

// Opens "http://", "https://" and "mailto:" links, and "www." ones as "http://" + link, in
// the user's browser or mail program. Returns false, opening nothing, for any other link.
bool openLink(const QString &link);

// The web or mail address openLink would hand to the desktop, or an empty QUrl when it
// would refuse the link.
QUrl linkTarget(const QString &link);

// Starts a program with an argument list (never through a shell, so nothing in an argument
// is interpreted) without waiting for it. Returns whether it started.
bool startProgram(const QString &program, const QStringList &arguments,
                  const QString &workingFolder = {});

// Replaces how programs are started, so tests can record what would be started; an empty
// function starts programs for real again.
using Starter = std::function<bool(const QString &program, const QStringList &arguments)>;
void setStarterForTesting(Starter starter);

// Replaces the desktop's opener, so tests can record what would be opened; an empty
// function puts the desktop's opener back.
using Opener = std::function<bool(const QUrl &)>;
void setOpenerForTesting(Opener opener);

} // namespace Shell
