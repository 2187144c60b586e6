/*
 * Assembles the main window. The constructor makes the connection, fills the LobbyUi, lets
 * FormCreate() prepare the shared pieces, creates the subsystems and then joins their signals to
 * each other's slots. An event such as a double click in the friends list leaves one subsystem as
 * a signal and reaches another as a slot call, while shared values travel through m_state.
 * attachOptions() and attachChatWindows() complete the wiring for windows made after this one, so
 * both need a fully constructed lobby.
 */
#include "Tlobby.h"

#include "AlertsAndNews.h"
#include "ChatInput.h"
#include "ChatView.h"
#include "Downloads.h"
#include "EntryListView.h"
#include "FeaturedGame.h"
#include "FriendsAndIgnore.h"
#include "GamesCatalogue.h"
#include "Help.h"
#include "SelfUpdate.h"
#include "Hosting.h"
#include "Invitations.h"
#include "Relay.h"
#include "LobbyPictures.h"
#include "LobbyTray.h"
#include "LobbyUi.h"
#include "LoginFlow.h"
#include "NamedLock.h"
#include "PageStack.h"
#include "Optionsform.h"
#include "PlayerLists.h"
#include "PrivateMessages.h"
#include "Prompts.h"
#include "QuarnConnection.h"
#include "RoomsTree.h"
#include "Sounds.h"
#include "TextTree.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

Tlobby::Tlobby(QWidget *parent) : QMainWindow(parent), m_ui(std::make_unique<LobbyUi>())
{
    setObjectName(QStringLiteral("lobby"));
    setWindowTitle(QStringLiteral("Vid Urovu"));
    setWindowIcon(LobbyPictures::applicationIcon());
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    setFont(font);

    // The connection must exist before createSubsystems() puts its pointer into the shared
    // context.
    quarn = new TQuarnConnection(this);
    quarn->setObjectName(QStringLiteral("quarn"));
    buildLobbyUi(*this, *m_ui);
    // Sets m_sounds, Timer1 and the settings path. It has to run before createSubsystems(), which
    // reads m_sounds once into the context; the other way round the subsystems would be handed a
    // null pointer.
    FormCreate();
    createSubsystems();
    wireSubsystems();
    wireWindow();
}

// Defined here because LobbyUi and NamedLock are only forward-declared in the header, and the
// unique_ptr members need the complete types to delete them.
Tlobby::~Tlobby() = default;

void Tlobby::createSubsystems()
{
    // The context carries the address of m_state, not a copy, so a change that one subsystem makes
    // there is seen by the others.
    const LobbyContext context{this, quarn, &m_state, m_ui.get(), m_sounds};
    // The order is the order in which each hears the connection's messages: the rooms tree
    // takes a room join before the player lists freeze for its players.
    m_tray = new LobbyTray(context);
    m_loginFlow = new LoginFlow(context);
    m_roomsTree = new RoomsTree(context);
    // The references passed from here on bind the order too: each dereferenced member must already
    // be set. Hosting, for example, has to come after the catalogue and the friends, and before
    // Invitations and Relay.
    m_gamesCatalogue = new GamesCatalogue(context, *m_roomsTree);
    m_friendsAndIgnore = new FriendsAndIgnore(context);
    m_playerLists = new PlayerLists(context, *m_friendsAndIgnore, *m_roomsTree);
    m_chatInput = new ChatInput(context, *m_friendsAndIgnore);
    m_privateMessages = new PrivateMessages(context, *m_friendsAndIgnore);
    m_alertsAndNews = new AlertsAndNews(context);
    m_hosting = new Hosting(context, *m_gamesCatalogue, *m_friendsAndIgnore);
    m_invitations = new Invitations(context, *m_playerLists, *m_friendsAndIgnore, *m_hosting);
    m_relay = new Relay(context, *m_hosting);
    m_downloads = new Downloads(context, *m_gamesCatalogue);
    m_featuredGame = new FeaturedGame(context);
    m_help = new Help(context, *m_gamesCatalogue);
    m_selfUpdate = new SelfUpdate(context, *m_gamesCatalogue);
}

void Tlobby::wireSubsystems()
{
    // Logging in and out.
    connect(m_loginFlow, &LoginFlow::welcomeRequested, this, &Tlobby::ViewWelcomingMessage1Click);
    // Login opens the games list above and the player list below. The timer is only prepared in
    // FormCreate() and starts ticking here; closeEvent() stops it, and in between Timer1Timer()
    // skips its work while the connection is down.
    connect(m_loginFlow, &LoginFlow::loggedIn, this, [this] {
        button_gameslistClick();
        button_lobbylistClick();
        m_ui->image_select->show();
        Timer1->start();
    });
    connect(m_loginFlow, &LoginFlow::accountListsCleared, m_friendsAndIgnore,
            &FriendsAndIgnore::clearLists);
    connect(m_loginFlow, &LoginFlow::settingsLoaded, m_friendsAndIgnore,
            &FriendsAndIgnore::loadLists);
    // The same signal feeds the friends lists and the Options window. m_options is looked up when
    // the signal fires, as it is still null while this wiring is made.
    connect(m_loginFlow, &LoginFlow::settingsLoaded, this, [this](const LobbySettings &settings) {
        if (m_options)
            m_options->applySettings(settings.options);
    });
    // Slots on one signal run in the order they were connected, so after a disconnect the rooms
    // are cleared first, then the player lists, the chats and the news.
    connect(m_loginFlow, &LoginFlow::wasDisconnected, m_roomsTree, &RoomsTree::clearRooms);
    connect(m_loginFlow, &LoginFlow::wasDisconnected, m_playerLists, &PlayerLists::clearLists);
    connect(m_loginFlow, &LoginFlow::wasDisconnected, m_chatInput, &ChatInput::clearChats);
    connect(m_loginFlow, &LoginFlow::wasDisconnected, m_alertsAndNews, &AlertsAndNews::hideNews);

    // The player and friends menus.
    connect(m_playerLists, &PlayerLists::sendPrivateMessageClicked, m_privateMessages,
            &PrivateMessages::SendPrivateMessage1Click);
    connect(m_playerLists, &PlayerLists::privateMessageRequested, m_privateMessages,
            &PrivateMessages::createtomessage);
    connect(m_playerLists, &PlayerLists::waitingMessageRequested, m_privateMessages,
            &PrivateMessages::showaprivatemessage);
    connect(m_friendsAndIgnore, &FriendsAndIgnore::sendPrivateMessageClicked, m_privateMessages,
            &PrivateMessages::SendPrivateMessage2Click);
    // The friends menu has no join, profile or double-click code of its own here: these signals go
    // to the handlers of the player lists, so a change to those handlers affects both lists.
    connect(m_friendsAndIgnore, &FriendsAndIgnore::joinSameGameLobbyClicked, m_playerLists,
            &PlayerLists::JoinSameGameLobby1Click);
    connect(m_friendsAndIgnore, &FriendsAndIgnore::viewProfileClicked, m_playerLists,
            &PlayerLists::ViewProfile1Click);
    connect(m_friendsAndIgnore, &FriendsAndIgnore::friendDoubleClicked, m_playerLists,
            &PlayerLists::lbnamesDblClick);

    // Messages and notices.
    connect(m_privateMessages, &PrivateMessages::messageArrived, m_playerLists,
            &PlayerLists::movetotop);
    connect(m_privateMessages, &PrivateMessages::waitingMessagesChanged, m_playerLists,
            &PlayerLists::repaintLists);
    connect(m_chatInput, &ChatInput::announcementReceived, m_alertsAndNews,
            &AlertsAndNews::showannouncement);
    connect(m_gamesCatalogue, &GamesCatalogue::alertsGameAdded, m_alertsAndNews,
            &AlertsAndNews::addAlertsGame);
    connect(m_tray, &LobbyTray::enteredAlertsRequested, m_alertsAndNews,
            &AlertsAndNews::showenteredalert);
    connect(m_tray, &LobbyTray::waitingMessageRequested, m_privateMessages,
            &PrivateMessages::showaprivatemessage);
    // showNormal() comes first because raising or activating alone does not restore a minimised
    // window. The state change also reaches changeEvent(), which clears minimizedtotray.
    connect(m_tray, &LobbyTray::mainWindowRequested, this, [this] {
        showNormal();
        raise();
        activateWindow();
    });

    // Games.
    connect(m_hosting, &Hosting::hostedGamesChanged, m_roomsTree, &RoomsTree::showhostedgames);
    connect(m_roomsTree, &RoomsTree::mainLobbyEntered, m_relay, &Relay::applyStoredSwitch);
    connect(m_roomsTree, &RoomsTree::roomsTreeDoubleClicked, m_alertsAndNews,
            &AlertsAndNews::stopNewsAnimation);
    connect(m_playerLists, &PlayerLists::playerLeftServer, m_relay, &Relay::closeSlotsOf);
    connect(m_hosting, &Hosting::downloadRequested, m_downloads, &Downloads::downloadpopup);
    connect(m_hosting, &Hosting::autoUpdateRequested, m_downloads, &Downloads::autoupdate);
    connect(m_roomsTree, &RoomsTree::gameDescriptionRequested, m_downloads,
            &Downloads::ViewGameDescription1Click);

    // The Options window holds the options: requests for a change go there.
    auto changeOption = [this](const QString &name, int value) {
        // A request that comes before attachOptions() has no window to go to and is dropped.
        if (m_options)
            m_options->setimage(name, value);
    };
    // connect() copies the lambda, so the local variable may go out of scope. It captures only
    // this, which is also the context object, so the connections end with the lobby.
    connect(m_chatInput, &ChatInput::optionChangeRequested, this, changeOption);
    connect(m_privateMessages, &PrivateMessages::optionChangeRequested, this, changeOption);
}

void Tlobby::wireWindow()
{
    LobbyUi &ui = *m_ui;
    connect(ui.menu_welcome, &QAction::triggered, this, &Tlobby::ViewWelcomingMessage1Click);
    connect(ui.menu_settings, &QAction::triggered, this, &Tlobby::OtherOptions1Click);
    connect(ui.menu_clearchat, &QAction::triggered, this, &Tlobby::ClearGameRoomChat1Click);
    // The tab handlers are called directly as well, as after login, and therefore check their own
    // button instead of relying on the click.
    connect(ui.button_gameslist, &QToolButton::clicked, this, &Tlobby::button_gameslistClick);
    connect(ui.button_alerts, &QToolButton::clicked, this, &Tlobby::button_alertsClick);
    connect(ui.button_tourney, &QToolButton::clicked, this, &Tlobby::button_tourneyClick);
    connect(ui.button_lobbylist, &QToolButton::clicked, this, &Tlobby::button_lobbylistClick);
    connect(ui.button_Friendslist, &QToolButton::clicked, this, &Tlobby::button_FriendslistClick);
    connect(ui.button_ignorelist, &QToolButton::clicked, this, &Tlobby::button_ignorelistClick);
    // From here on the pages shown are stacked: closing the welcome page goes back. A room
    // joined over the welcome page does not bring it back when the room is left.
    PageStack::of(ui.rightPages).dropWhenCovered(ui.panel_beginning);
    // Hides the page itself and then takes it off the stack, which brings back the page below.
    // ViewWelcomingMessage1Click() calls show() on the page again to undo this hide.
    connect(ui.button_beginningdone, &QPushButton::clicked, this, [this] {
        m_ui->panel_beginning->hide();
        PageStack::of(m_ui->rightPages).hide(m_ui->panel_beginning);
    });
}

void Tlobby::attachOptions(TOptions *options)
{
    // From here on the null checks on m_options pass, so settings and option requests reach the
    // window.
    m_options = options;
    const LobbyUi &ui = *m_ui;
    m_options->setInifilepath(m_state.inifilepath);
    // The third list is the first two joined: 2 chat views plus 7 lists and text views make 9
    // widgets.
    m_options->setTargets({ui.mainchat_gameroom, ui.tourneychat},
                          {ui.listbox_friends, ui.lbsubjects, ui.lbnames, ui.listbox_gameroom,
                           ui.TreeView_gamelist, ui.memo_news, ui.listbox_alerts},
                          {ui.mainchat_gameroom, ui.tourneychat, ui.listbox_friends, ui.lbsubjects,
                           ui.lbnames, ui.listbox_gameroom, ui.TreeView_gamelist, ui.memo_news,
                           ui.listbox_alerts});
    // Takes the options as they stand now, since the connection below reports only later changes.
    // Without this copy, m_state.options would keep its old values until the first change.
    m_state.options = m_options->options();
    connect(m_options, &TOptions::optionsChanged, this,
            [this](const LobbyOptions &changed) { m_state.options = changed; });
    // Starts from the current layout so that the place of panel_create, which the signal does not
    // carry, stays as it is. applyLayout() still enforces its minimums: a panelTop of 50 becomes
    // 77, and a panelLeftside1 of 200 becomes 232.
    connect(m_options, &TOptions::restoreLayoutRequested, this,
            [this](int panelTop, int panelLeftside1, const QRect &bounds) {
                WindowLayout layout = currentLayout();
                layout.panelTop = panelTop;
                layout.panelLeftside1 = panelLeftside1;
                layout.left = bounds.left();
                layout.top = bounds.top();
                layout.width = bounds.width();
                layout.height = bounds.height();
                applyLayout(layout);
            });
    // Only the place and size change; the splitters are not set explicitly as they are in
    // applyLayout(). resize() takes the size without the window frame, whereas applyLayout()
    // converts from a size that includes it.
    connect(m_options, &TOptions::resetLobbyLocationRequested, this, [this](const QRect &bounds) {
        move(bounds.topLeft());
        resize(bounds.size());
    });
    // closeEvent() writes m_state.pmPositions to the settings file, so the reset positions have to
    // land there to be stored.
    connect(m_options, &TOptions::pmPositionsReset, this,
            [this](const PmPositions &positions) { m_state.pmPositions = positions; });
    connect(m_options, &TOptions::profileRequested, m_loginFlow, &LoginFlow::requestOwnProfile);
    connect(m_options, &TOptions::errorReported, this,
            [this](const QString &message) { Prompts::showMessage(this, message); });
}

// The lobby keeps no pointers to these windows; it hands them on to the subsystems that use them.
void Tlobby::attachChatWindows(Tchatlog *log, Tenteredalert *entered, Talerts *alertList)
{
    m_privateMessages->attachLog(log);
    m_alertsAndNews->attachWindows(entered, alertList);
}
