#pragma once

class ChatView;
class EntryListView;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QString;
class QToolButton;
class QWidget;
class TextTree;

#include <QtGlobal>

// The widgets of the main window, built once by buildLobbyUi and handed to the subsystems
// that give them their behaviour. Each keeps its name as its object name, so tests and
// assistive tools find it by name. Private to the lobby library: nothing outside reaches a
// widget through this.
struct LobbyUi
{
    // Menus.
    QAction *menu_connect = nullptr;
    QAction *menu_disconnect = nullptr;
    QAction *menu_welcome = nullptr;
    QAction *menu_ladder = nullptr;
    QAction *menu_exit = nullptr;
    QAction *menu_settings = nullptr;
    QAction *menu_clearchat = nullptr;
    QAction *menu_turnoffchat = nullptr;
    QAction *menu_turnoffpm = nullptr;
    QAction *menu_pmlog = nullptr;
    QAction *menu_alertlist = nullptr;
    QAction *menu_assisted = nullptr;
    QAction *menu_help = nullptr;
    QAction *menu_restoresocket = nullptr;
    QAction *menu_about = nullptr;

    // Top strip.
    QToolButton *button_mail = nullptr;
    QPushButton *button_connect = nullptr;
    QPushButton *button_disconnect = nullptr;
    QPushButton *button_download = nullptr;
    QPushButton *button_help = nullptr;

    // Left column.
    QSplitter *Splitter1 = nullptr;
    QSplitter *Splitter2 = nullptr;
    QWidget *panel_main = nullptr;
    QWidget *panel_leftside1 = nullptr;
    QWidget *panel_top = nullptr;
    QWidget *panel_bottom = nullptr;
    QToolButton *button_gameslist = nullptr;
    QToolButton *button_alerts = nullptr;
    QToolButton *button_tourney = nullptr;
    QStackedWidget *topPages = nullptr;
    QWidget *panel_gameslist = nullptr;
    QWidget *panel_alerts = nullptr;
    QWidget *panel_tourney = nullptr;
    TextTree *lbsubjects = nullptr;
    ChatView *listbox_alerts = nullptr;
    QLineEdit *mychat = nullptr;
    ChatView *tourneychat = nullptr;
    QToolButton *button_createannounce = nullptr;
    QToolButton *button_lobbylist = nullptr;
    QToolButton *button_Friendslist = nullptr;
    QToolButton *button_ignorelist = nullptr;
    QStackedWidget *bottomPages = nullptr;
    QWidget *panel_lobbylist = nullptr;
    QWidget *panel_friendslist = nullptr;
    QWidget *panel_ignorelist = nullptr;
    QLabel *label_playerslist = nullptr;
    QLabel *label_friendslist = nullptr;
    QLabel *label_ignorelist = nullptr;
    EntryListView *lbnames = nullptr;
    EntryListView *listbox_friends = nullptr;
    EntryListView *listbox_ignored = nullptr;

    // Right area.
    QWidget *panel_rightside = nullptr;
    QStackedWidget *rightPages = nullptr;
    QLabel *label_status = nullptr;
    QLabel *label_ingame = nullptr;
    QWidget *panel_game = nullptr;
    QLabel *image_select = nullptr;
    QToolButton *image_featured = nullptr; // the featured game's picture; a click shows the next
    QLabel *label_featured = nullptr;
    QToolButton *Image9 = nullptr; // the link to the community page
    QWidget *panel_news = nullptr;
    QLabel *animated_news = nullptr;
    ChatView *memo_news = nullptr;
    QWidget *panel_downloadlobby = nullptr; // offers a newer lobby
    QToolButton *button_downloadlobby = nullptr;
    QToolButton *button_closedownloadlobby = nullptr;
    QWidget *panel_gameroom = nullptr;
    QLabel *image_roomimage = nullptr;
    QLabel *label_gamename = nullptr;
    ChatView *mainchat_gameroom = nullptr;
    QLineEdit *mychat_gameroom = nullptr;
    EntryListView *listbox_gameroom = nullptr;
    TextTree *TreeView_gamelist = nullptr;
    QLabel *memo_empty = nullptr;
    QLabel *label_gamelist = nullptr; // caption of listbox_gameroom
    QLabel *label_games = nullptr;    // caption of TreeView_gamelist
    QPushButton *button_leavegameroom = nullptr;
    QCheckBox *checkbox_alert = nullptr;
    QLabel *Label6 = nullptr;
    QPushButton *button_ladder = nullptr;
    QPushButton *button_host = nullptr;
    QPushButton *button_private = nullptr; // shown while hosting
    QToolButton *button_cannothost = nullptr; // help on hosting behind a router
    QLabel *image_connection = nullptr;
    QWidget *panel_beginning = nullptr;
    QPlainTextEdit *memo_beginning = nullptr;
    QPushButton *button_beginningdone = nullptr;
    QPushButton *FlatButton1 = nullptr;
    QWidget *panel_create = nullptr; // floats over the right area

    // The three chat views' append family.
    void addlinetochat(const QString &line, quint32 color) const;
    void addlinetoalerts(const QString &line, quint32 color) const;
    void addlinetotchat(const QString &line, quint32 color) const;
};

// Builds the main window's menus, pages and controls into window and fills ui. Builds only:
// the subsystems give the widgets their behaviour.
void buildLobbyUi(QMainWindow &window, LobbyUi &ui);
