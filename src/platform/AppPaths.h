#pragma once

#include <QString>

// Where the lobby keeps its per-user files. The data folder stands in for the roaming
// application-data folder ("~/.local/share/Zorvik"); tests redirect it through XDG_DATA_HOME.
namespace AppPaths {

// The per-user data folder, without a trailing separator.
QString dataFolder();
// The settings file "zorvlobby.ini" in dataFolder().
QString settingsFile();
// The folder of the running program (the working folder when there is no application object).
QString programFolder();
// The key that protects saved passwords. It lives in the configuration folder
// ("~/.config/Zorvik"), apart from the settings file, so that copying the data folder does
// not carry the key along with what it protects.
QString protectionKeyFile();

} // namespace AppPaths
