/*
 * Finds a window's child widgets by object name and hands them back together in one LobbyUi.
 * widgetsOf() runs childNamed() for one field after another on the first call for a window, then
 * keeps the filled struct in a table shared by its callers and keyed by the window's address.
 * Later calls for that window are answered from the table without a search. The entry is dropped
 * when the window is destroyed, so the window has to be fully built before the first call and
 * alive while the pointers are used.
 */
#pragma once

// The main window's widgets, found by their object names the way assistive tools and users'
// scripts find them; tests reach the window through this and the subsystems' own interfaces.
#include "ChatView.h"
#include "EntryListView.h"
#include "LobbyUi.h"
#include "TextTree.h"

#include <QAction>
#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QWidget>

#include <stdexcept>

// The named child of the lobby (searched through the whole tree); throws when there is none,
// so a renamed widget fails the test that needs it.
template <typename T> T *childNamed(const QObject &lobby, const QString &name)
{
    // findChild matches the type as well as the name: asking for a QLabel under a name that
    // belongs to a QPushButton gives null and ends in the throw below, just like a name that does
    // not exist.
    T *found = lobby.findChild<T *>(name);
    if (!found)
        throw std::runtime_error("no child named " + name.toStdString());
    return found;
}

// The first call for a window does the whole search and later ones return the stored entry.
// Widgets created or replaced after that first call are therefore not picked up. One missing name
// makes the call throw, even if the test wanted a different widget.
inline const LobbyUi &widgetsOf(const QWidget &lobby)
{
    // Looked up once per window; the window's widgets live as long as the window.
    static QHash<const QWidget *, LobbyUi> cache;
    // The key is the window's address, so two windows open at the same time have separate entries
    // even though their children carry the same names.
    auto at = cache.find(&lobby);
    if (at != cache.end())
        return *at;
    // Filled as a local and stored after the last lookup: when a lookup throws, nothing has been
    // cached and the next call searches again from the start.
    LobbyUi ui;
    // The field's declared type picks the type to search for: for a QLabel * field, *field is a
    // QLabel &, and without the reference that leaves childNamed<QLabel>. Changing a field's type
    // in LobbyUi thus changes the search with no edit here.
    auto find = [&lobby](auto *&field, const char *name) {
        field = childNamed<std::remove_reference_t<decltype(*field)>>(lobby, QLatin1String(name));
    };
    // A field added to LobbyUi needs its own line in this list, or the lookup never sets it. The
    // order matters just for which name is reported when several are missing, since the first
    // failure throws.
    find(ui.menu_connect, "menu_connect");
    find(ui.menu_disconnect, "menu_disconnect");
    find(ui.menu_welcome, "menu_welcome");
    find(ui.menu_ladder, "menu_ladder");
    find(ui.menu_exit, "menu_exit");
    find(ui.menu_settings, "menu_settings");
    find(ui.menu_clearchat, "menu_clearchat");
    find(ui.menu_turnoffchat, "menu_turnoffchat");
    find(ui.menu_turnoffpm, "menu_turnoffpm");
    find(ui.menu_pmlog, "menu_pmlog");
    find(ui.menu_alertlist, "menu_alertlist");
    find(ui.menu_assisted, "menu_assisted");
    find(ui.menu_help, "menu_help");
    find(ui.menu_restoresocket, "menu_restoresocket");
    find(ui.menu_about, "menu_about");
    find(ui.button_mail, "button_mail");
    find(ui.button_connect, "button_connect");
    find(ui.button_disconnect, "button_disconnect");
    find(ui.button_download, "button_download");
    find(ui.button_help, "button_help");
    find(ui.Splitter1, "Splitter1");
    find(ui.Splitter2, "Splitter2");
    find(ui.panel_main, "panel_main");
    find(ui.panel_leftside1, "panel_leftside1");
    find(ui.panel_top, "panel_top");
    find(ui.panel_bottom, "panel_bottom");
    find(ui.button_gameslist, "button_gameslist");
    find(ui.button_alerts, "button_alerts");
    find(ui.button_tourney, "button_tourney");
    find(ui.topPages, "topPages");
    find(ui.panel_gameslist, "panel_gameslist");
    find(ui.panel_alerts, "panel_alerts");
    find(ui.panel_tourney, "panel_tourney");
    find(ui.lbsubjects, "lbsubjects");
    find(ui.listbox_alerts, "listbox_alerts");
    find(ui.mychat, "mychat");
    find(ui.tourneychat, "tourneychat");
    find(ui.button_createannounce, "button_createannounce");
    find(ui.button_lobbylist, "button_lobbylist");
    // Object names are compared with case, so the capital F here has to match the widget's name
    // exactly.
    find(ui.button_Friendslist, "button_Friendslist");
    find(ui.button_ignorelist, "button_ignorelist");
    find(ui.bottomPages, "bottomPages");
    find(ui.panel_lobbylist, "panel_lobbylist");
    find(ui.panel_friendslist, "panel_friendslist");
    find(ui.panel_ignorelist, "panel_ignorelist");
    find(ui.label_playerslist, "label_playerslist");
    find(ui.label_friendslist, "label_friendslist");
    find(ui.label_ignorelist, "label_ignorelist");
    find(ui.lbnames, "lbnames");
    find(ui.listbox_friends, "listbox_friends");
    find(ui.listbox_ignored, "listbox_ignored");
    find(ui.panel_rightside, "panel_rightside");
    find(ui.rightPages, "rightPages");
    find(ui.label_status, "label_status");
    find(ui.label_ingame, "label_ingame");
    find(ui.panel_game, "panel_game");
    find(ui.image_select, "image_select");
    find(ui.image_featured, "image_featured");
    find(ui.label_featured, "label_featured");
    find(ui.Image9, "Image9");
    find(ui.panel_news, "panel_news");
    find(ui.animated_news, "animated_news");
    find(ui.memo_news, "memo_news");
    find(ui.panel_downloadlobby, "panel_downloadlobby");
    find(ui.button_downloadlobby, "button_downloadlobby");
    find(ui.button_closedownloadlobby, "button_closedownloadlobby");
    find(ui.panel_gameroom, "panel_gameroom");
    find(ui.image_roomimage, "image_roomimage");
    find(ui.label_gamename, "label_gamename");
    find(ui.mainchat_gameroom, "mainchat_gameroom");
    find(ui.mychat_gameroom, "mychat_gameroom");
    find(ui.listbox_gameroom, "listbox_gameroom");
    find(ui.TreeView_gamelist, "TreeView_gamelist");
    find(ui.memo_empty, "memo_empty");
    find(ui.label_gamelist, "label_gamelist");
    find(ui.label_games, "label_games");
    find(ui.button_leavegameroom, "button_leavegameroom");
    find(ui.checkbox_alert, "checkbox_alert");
    find(ui.Label6, "Label6");
    find(ui.button_ladder, "button_ladder");
    find(ui.button_host, "button_host");
    find(ui.button_private, "button_private");
    find(ui.button_cannothost, "button_cannothost");
    find(ui.image_connection, "image_connection");
    find(ui.panel_beginning, "panel_beginning");
    find(ui.memo_beginning, "memo_beginning");
    find(ui.button_beginningdone, "button_beginningdone");
    find(ui.FlatButton1, "FlatButton1");
    find(ui.panel_create, "panel_create");
    // A later window can be allocated at the address of a destroyed one; without this removal it
    // would be given the old window's dangling pointers. The lambda uses the address purely as a
    // key and never reads through it, as the window is already being torn down when destroyed is
    // emitted. Cache hits return earlier, so a window is connected once per entry.
    QObject::connect(&lobby, &QObject::destroyed, [key = &lobby] { cache.remove(key); });
    return *cache.insert(&lobby, ui);
}
