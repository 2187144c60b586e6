#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The values of the settings file as plain data. The store fills them from the file; the
// windows apply them afterwards and hand them back to be written.

// The main window's bounds and the sizes of its movable panels.
struct WindowLayout
{
    int top = 2;
    int left = 3;
    int width = 772;
    int height = 561;
    int panelTop = 258;       // height of panel_top
    int panelLeftside1 = 232; // width of panel_leftside1
    int panelCreateTop = 42;  // top of panel_create
    int panelCreateLeft = 19; // left of panel_create

    bool operator==(const WindowLayout &) const = default;
};

// Where the private-message windows open.
struct PmPositions
{
    int pmfromleft = 165;
    int pmfromtop = 171;
    int pmtoleft = 232;
    int pmtotop = 239;

    bool operator==(const PmPositions &) const = default;
};

// The values of the Options window.
struct LobbyOptions
{
    // Join and disconnect notices: 0 all, 1 friends only, 2 none, -1 no choice (as none).
    int show = 0;
    bool flashfriends1 = true;
    bool pmalert1 = true;
    bool pmsound1 = true;
    bool sentwithenter1 = false;
    bool lobbyalerts = true;
    bool lobbyalertssound = true;
    bool acceptinvites1 = true;
    bool tourneyalert1 = false;
    bool lobbychat1 = true;
    bool updates = true;
    bool pmlog = true;
    quint32 textcolor = 0; // black
    quint32 actioncolor = 0;
    // Kept as the file has them: an empty font leaves the views' fonts alone, and a size that
    // is not a number leaves the views' sizes alone.
    QString textfont;
    QString textsize = QStringLiteral("8");
    QString boxtextsize = QStringLiteral("8");

    bool operator==(const LobbyOptions &) const = default;
};

// The categories of the rooms tree, in the order their states are kept and written.
enum class RoomCategory
{
    Favorite,
    Word,
    Dice,
    Card,
    Misc,
    DRALLadder,
    VORNLadder
};
constexpr int roomCategoryCount = 7;

// One one-character text per category: "2" collapsed, anything else expanded; an empty flag
// is not written back.
using ExpandedFlags = std::array<QString, roomCategoryCount>;

// The key of a category in section "Expanded", and the state a flag stands for.
QString expandedKey(RoomCategory category);
inline bool isExpanded(const QString &flag)
{
    return flag != QLatin1String("2");
}

// Lobby-assisted hosting is on unless the stored text is exactly "false".
inline bool isAssistOn(const QString &assistsetting)
{
    return assistsetting != QLatin1String("false");
}

// Everything the load after a login reads.
struct LobbySettings
{
    QString inifilepath;   // the file that was read
    QString assistsetting; // as stored; see isAssistOn()
    QStringList friends;   // entries "1" + name: every friend starts offline
    QStringList ignored;
    QStringList favs;
    LobbyOptions options;
    ExpandedFlags expandedflags;
    PmPositions pmPositions;
};
