#pragma once

#include "EntryListView.h"
#include "LobbySettings.h"
#include "NamedLock.h"
#include "QuarnConnection.h"
#include "TrayBlink.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class ChatView;
class DownloadMenu;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QSystemTrayIcon;
class QTcpServer;
class QTimer;
class QToolButton;
class TextTree;
class TextTreeNode;
class QWindow;
class Sounds;
class TOptions;

// The main window: it is the client. It owns the connection, every list and view of the
// lobby, the half-second timer, the tray icon and the game-link listener. The behaviour of
// each subsystem lives in its own classes; this class builds the window and wires them.
class Tlobby : public QMainWindow
{
    Q_OBJECT
public:
    explicit Tlobby(QWidget *parent = nullptr);
    ~Tlobby() override;

    // ---- fields shared by the subsystems ----
    QString inifilepath;
    bool minimizedtotray = false;
    int ChatSpamCount = 0;
    bool joiningsubject = false;
    QString selectedplayer;
    QString selectedroom;
    QString assistsetting;
    ExpandedFlags expandedflags;
    PmPositions pmPositions;

    // Login state.
    QString LoginName;
    QString LoginPassword;
    bool NewAccountPending = false;
    TQuarnUser NewAccountUser;
    QString myipaddress;           // own IPv4 address for hosting
    bool ProfileRequested = false; // the next user-information answer is the own profile

    TQuarnConnection *quarn = nullptr;
    TOptions *Options = nullptr; // created after the main window, handed over by the program
    Sounds *sounds = nullptr;

    // ---- top strip ----
    QPushButton *button_connect = nullptr;
    QPushButton *button_disconnect = nullptr;
    QPushButton *button_download = nullptr;
    QPushButton *button_help = nullptr;
    QToolButton *button_mail = nullptr;

    // ---- left column ----
    QSplitter *Splitter1 = nullptr;
    QSplitter *Splitter2 = nullptr;
    QWidget *panel_main = nullptr;
    QWidget *panel_leftside1 = nullptr;
    QWidget *panel_rightside = nullptr;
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

    // ---- right area ----
    QStackedWidget *rightPages = nullptr;
    QLabel *label_status = nullptr;
    QLabel *label_ingame = nullptr;
    QWidget *panel_game = nullptr;
    QLabel *image_select = nullptr;
    QWidget *panel_news = nullptr;
    ChatView *memo_news = nullptr;
    QWidget *panel_downloadlobby = nullptr;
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
    QLabel *image_connection = nullptr;
    QWidget *panel_beginning = nullptr;
    QPlainTextEdit *memo_beginning = nullptr;
    QPushButton *button_beginningdone = nullptr;
    QPushButton *FlatButton1 = nullptr;
    QWidget *panel_create = nullptr;

    // ---- hidden stores ----
    QListWidget *listbox_favs = nullptr;
    QListWidget *listbox_messagefrom = nullptr;
    QListWidget *listbox_messages = nullptr;
    QListWidget *listbox_alertfrom = nullptr;
    QListWidget *listbox_downloaded = nullptr;
    QPlainTextEdit *Memo1 = nullptr;

    // ---- menus ----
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
    QMenu *popup_rooms = nullptr;
    QAction *JoinGameRoom1 = nullptr;
    QAction *ViewGameDescription1 = nullptr;
    QAction *menu_favs = nullptr;

    // ---- games catalogue ----
    DownloadMenu *popup_download = nullptr;
    QPlainTextEdit *memo16 = nullptr; // the Versions page, shown by the help window
    QString gameprogram;              // set by checkregistry: the program hosting and joining start
    QStringList alertsgames;    // every room the catalogue named, sorted, for the alerts window
    QStringList watchedrooms;   // the alerts window's list of watched rooms
    QString newestlobbyversion; // first field of the last "vers:" line

    // ---- timer, tray, local sockets ----
    QTimer *Timer1 = nullptr;
    QSystemTrayIcon *systrayicon = nullptr;
    QTcpServer *Sock11 = nullptr;
    QToolButton *tourneyTab() const { return button_tourney; }
    int tourneyTabFlag() const;
    const TrayState &trayState() const { return m_tray; }

    // ---- operations other parts call ----
    void SetEnabledButtons();
    void playsounds(const QString &name);
    void addlinetochat(const QString &line, quint32 color);
    void addlinetoalerts(const QString &line, quint32 color);
    void addlinetotchat(const QString &line, quint32 color);

    // The layout as it stands, for the close-time write.
    WindowLayout currentLayout() const;
    void applyLayout(const WindowLayout &layout);

    // Called whenever the window becomes the program's active window while the connection is
    // not active (the login flow opens its window from here).
    std::function<void()> onActivatedWhileDisconnected;
    // The tray's and the mail button's waiting-message branches (the private-message and
    // alert windows hook in here).
    std::function<void()> showEnteredAlerts;
    std::function<void(int index)> showWaitingMessage;

    // ---- player lists ----
    QMenu *popup_player = nullptr;
    QAction *SendPrivateMessage1 = nullptr;
    QAction *ViewProfile1 = nullptr;
    QAction *InviteToJoin1 = nullptr; // its status tip is the hosted game while hosting
    QAction *AddFriend1 = nullptr;
    QAction *RemoveFriend1 = nullptr;
    QAction *Ignore1 = nullptr;
    QMenu *Silence1 = nullptr;
    QAction *RemoveSilence1 = nullptr;
    QAction *Kick1 = nullptr;
    void quarnAddUser(const QString &Text);
    void quarnRemoveUser(const QString &Text);
    void quarnGRemoveUser(const QString &Text);
    int findlbname(const QString &name, EntryListView *list);
    QString findlbnamegame(const QString &name, EntryListView *list);
    void updatethelist(const QString &entry);
    // The same with the entry's name and room already taken apart.
    void updatethelist(const QString &entry, const QString &name, const QString &room);
    void updatethegamesplayerslist(const QString &entry);
    void updatethegamesplayerslist(const QString &entry, const QString &name);
    void removeuser(const QString &name);
    void setplayercaptions();
    void lbnamesMouseDown(EntryListView *list, int row);
    void lbnamesDblClick();
    // Prepares popup_player for selectedplayer; false when no menu is to be shown.
    bool lbnamesContextPopup();
    void ViewProfile1Click();
    // Both lists hold their rows from a room join until the event loop runs again.
    void beginplayerburst();
    void endplayerburst();
    bool friendshownonline(const QString &name) const;
    bool friendshownoffline(const QString &name) const;
    // The private-message window for writing to a player (the private messages hook in), and
    // the relay slots of a player who left the server (assisted hosting hooks in).
    std::function<void(const QString &name)> openPrivateMessage;
    std::function<void(const QString &name)> closeRelaySlotsOf;

    // ---- friends, ignore list, moderation ----
    QMenu *popup_friends = nullptr;
    QAction *SendPrivateMessage2 = nullptr;
    QAction *JoinSameGameLobby1 = nullptr;
    QAction *ViewProfile2 = nullptr;
    QAction *invitetojoin2 = nullptr; // its status tip is the hosted game while hosting
    QAction *RemoveFriend2 = nullptr;
    QMenu *popup_ignorelist = nullptr;
    QAction *DeleteFromIgnoreList1 = nullptr;
    int friendslisttag = -1; // the friends row last pressed
    int ignoredlisttag = -1; // the ignored row last pressed
    void markasonline(const QString &name);
    void markasoffline(const QString &name);
    QString findplayergame(const QString &name, EntryListView *list);
    void AddFriend1Click();
    void RemoveFriend1Click();
    void Ignore1Click();
    void SilenceClick(int minutes);
    void RemoveSilence1Click();
    void Kick1Click();
    void listbox_friendsMouseDown(int row);
    // Prepares popup_friends for the row; false when no menu is to be shown.
    bool listbox_friendsContextPopup(int row);
    void RemoveFriend2Click();
    void JoinSameGameLobby1Click();
    void DeleteFromIgnoreList1Click();

    // ---- rooms tree and joining ----
    TextTreeNode *FindSubjectTreeNode(const QString &text) const;
    TextTreeNode *FindRootNode(const QString &text) const;
    TextTreeNode *FindGameSubjectTreeNode(const QString &text) const;
    TextTreeNode *FindGameRootNode(const QString &text) const;
    void updatethegameslist(const QString &name, const QString &room);
    void updatethegamestreeview(const QString &name, const QString &picture, const QString &room,
                                const QString &bracketedGame, const QString &game);
    // Player nodes of the rooms tree, and nodes of the hosted-games tree, by text (the
    // removals of the player lists).
    void removeplayerfromroomstree(const QString &name);
    void removefromgamestreeview(const QString &text);
    // What updatethegamestreeview does with the parts it reads.
    void sethostedgame(const QString &name, const QString &game);
    // The hosted-games tree when it has games, the note that there are none otherwise.
    void showhostedgames();
    void quarnJoinSubject(const QString &Text);
    void lbsubjectsDblClick();
    // Prepares the room menu for the selected node; false when no menu is to be shown.
    bool lbsubjectsContextPopup();
    void JoinGameRoom1Click();
    void menu_favsClick();
    void button_leavegameroomClick();
    void lbsubjectsExpanded(TextTreeNode *node);
    void lbsubjectsCollapsed(TextTreeNode *node);
    // The imagelist_icons index a node of either tree shows (0 category, 1 player).
    static int nodeImageIndex(const TextTreeNode *node);

    // ---- games catalogue ----
    void quarnGames(const QString &Text);
    void addgame(const QString &text);
    void addtomenu(const QString &category, const QString &name, int icon, const QString &version,
                   const QString &path);
    bool checkregistry(const QString &baseName);
    int checkregistry2(const QString &baseName, const QString &version) const;

    // ---- login and connection flow ----
    void showloginbox();
    void button_connectClick();
    void button_disconnectClick();
    void quarnConnected();
    void quarnLoginSuccess(const TQuarnUser &AUser);
    void quarnLoginFailed(const QString &Text);
    void quarnNewSuccess(const QString &Text);
    void quarnDisconnected();
    void quarnServerError(const QString &Text);
    void quarnShout(const QString &Text);
    void quarnfinished(const QString &Text);
    void quarnUserInfo(const TQuarnUser &AUser);
    void disconnected();
    void attachOptions(TOptions *options);
    // The login window is shown modally; tests replace how it is run.
    std::function<int(class TfrmConnectionInfo &)> runLoginWindow;
    // The profile window likewise: (record, editable) -> saved.
    std::function<bool(TQuarnUser &, bool)> runProfileDialog;
    static QString resolveip(const QString &host);
    static QString getipnumber();

    // Steps of the program, exposed for the program and tests.
    void FormShow();
    void Timer1Timer();
    void systrayiconClick();
    void button_mailMouseUp();

    // ---- chat input and receipt ----
    int SpamTickCount = 0;
    QMenu *popup_gameroompaste = nullptr;
    void setupChat();
    void setupPrivateMessages();
    void setupNotices();
    void chatspamstep();
    void quarnChatReceived(const QString &Text, const QString &Id);
    void quarnGhatReceived(const QString &Text, const QString &Id);
    void mychat_gameroomKeyDown();
    // Key is set to NUL when the input is not to see it.
    void mychat_gameroomKeyPress(QChar &Key);
    void mychatKeyDown();
    void mychatKeyPress(QChar &Key);
    void mychatChange();
    void button_ladderClick();
    void MenuItem5Click();
    void TurnOffGameLobbyChat1Click();

    // ---- private messages and their log ----
    int MessageWindowCount = 0;
    class Tchatlog *chatlog = nullptr;
    // The message windows open now (top-level windows, freed when closed).
    QList<QPointer<QWidget>> messageWindows;
    void quarnPmesReceived(const QString &Text, const QString &Id);
    void createtomessage(const QString &name);
    void showaprivatemessage(int index);
    void SendPrivateMessage1Click();
    void SendPrivateMessage2Click();
    void TurnOffPrivateMessages1Click();
    void chatlogClick();
    void addlinetolog(const QString &line, quint32 color);

    // ---- alerts, news and announcements ----
    class Talerts *alerts = nullptr;
    class Tenteredalert *enteredalert = nullptr;
    class AnnouncementForm *announcementform = nullptr;
    class PanelDrag *panel_createDrag = nullptr;
    QLabel *animated_news = nullptr;
    QTimer *newsAnimation = nullptr;
    // The long-lived windows the program makes in its order; any not handed over are made
    // when first needed.
    void attachChatWindows(Tchatlog *log, Tenteredalert *entered, Talerts *alertList);
    void Label6Click();
    void ViewAlertList1Click();
    void showenteredalert();
    void quarnNews(const QString &Text);
    void image_createannouncementClick();
    void button_createClick();
    void button_createcloseClick();
    void FlatButton2Click();
    void showannouncement(const QString &sender, const QString &body, quint32 color);

signals:
    // The catalogue's "vers:" line, for the lobby's own version check.
    void lobbyVersionAnnounced(const QString &newest);
    // A room name handed to the alerts window's list of games.
    void alertsGameAdded(const QString &name);

public slots:
    void button_gameslistClick();
    void button_alertsClick();
    void button_tourneyClick();
    void button_lobbylistClick();
    void button_FriendslistClick();
    void button_ignorelistClick();
    void ViewWelcomingMessage1Click();
    void OtherOptions1Click();
    void ClearGameRoomChat1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void FormCreate();
    void wireConnection();
    void applyLoadedSettings(const LobbySettings &settings);
    void buildMenus();
    void buildTopStrip(QWidget *strip);
    QWidget *buildLeftColumn();
    QWidget *buildRightArea();
    QWidget *buildGamePage();
    QWidget *buildRoomPage();
    QWidget *buildWelcomePage();
    void buildHiddenStores();
    void buildRoomControls(class QBoxLayout *heading, class QBoxLayout *side);
    void wireRoomsTree();
    void wireGamesCatalogue();
    void applyTray();
    void onFocusWindowChanged(QWindow *now);

    void setupPlayerLists();
    void setupFriendsAndIgnore();
    void countplayerupdate();
    int showchoice() const;
    void writeplayernotice(const QString &name, const QString &line, bool toRoom);
    void playfriendsound(const QString &name);
    void rewritefriends();
    void rewriteignored();

    bool m_playerBurst = false;
    bool m_captionsPending = false;
    QString m_ownGame; // scratch text for sethostedgame
    int m_updatesThisPass = 0;
    std::unique_ptr<NamedLock> m_lobbyLock;
    TrayState m_tray;
    int m_tourneyFlag = 0;
    int m_mailFrame = 0;
    QTimer *m_mailAnimation = nullptr;
    bool m_shownOnce = false;
    bool m_activatedOnce = false;
    bool m_loginDeclined = false;
    QPointer<QWindow> m_lastFocusWindow;
};
