#pragma once

#include "AppPaths.h"
#include "LobbySettings.h"

#include <QString>
#include <QStringList>

#include <optional>

// The settings file "zorvlobby.ini". No settings object lives for the run: each function opens
// the file, reads or writes its keys and closes it again. Reads never fail (a missing file,
// key or number gives the default); writes throw ProfileWriteError.

// A decimal integer with an optional sign, as the settings file writes integers.
std::optional<int> settingsInteger(const QString &text);

// The path of the settings file. Makes its folder, and moves a "zorvlobby.ini" found in the
// program's folder into it once; a file already in the user's folder wins and the one in the
// program's folder is then left alone.
QString getinifile(const QString &dataFolder = AppPaths::dataFolder(),
                   const QString &programFolder = AppPaths::programFolder());

// The lists, options, category states, assisted-hosting value and private-message positions.
// When there is no file at inifilepath but there is one at userSettingsFile, that one is read
// (and named in the result's inifilepath).
LobbySettings loadinifile(const QString &inifilepath,
                          const QString &userSettingsFile = AppPaths::settingsFile());

// The list sections never yield more entries than this, whatever count the file claims.
constexpr int maxListEntries = 10000;

WindowLayout readLayout(const QString &inifilepath);
// At close: the layout, the private-message positions, then each category state whose flag is
// not empty.
void writeClosingSettings(const QString &inifilepath, const WindowLayout &layout,
                          const PmPositions &pmPositions, const ExpandedFlags &expandedflags);
void writePmPositions(const QString &inifilepath, const PmPositions &pmPositions);
// The Options window's values, written when it closes with Done.
void writeOptions(const QString &inifilepath, const LobbyOptions &options);
// The private-message window's "Enter Sends PM" box, written when that window closes.
void writeSentwithenter(const QString &inifilepath, bool on);

enum class SettingsList
{
    Friends,
    Ignored,
    Favs
};
// Rewrites a list from the entries as the list box holds them (friends with their leading
// state digit). Keys beyond the new count stay in the file; the count hides them.
void rewriteList(const QString &inifilepath, SettingsList list, const QStringList &entries);

void writeAssist(const QString &inifilepath, bool on);
// The room the user last hosted in; empty after joining someone else's game.
void writeHosting(const QString &inifilepath, const QString &roomTitle);
QString readNews(const QString &inifilepath);
void writeNews(const QString &inifilepath, const QString &newsId);
