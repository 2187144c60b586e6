#include "Tlobby.h"

#include "ChatView.h"
#include "LobbyPictures.h"
#include "Optionsform.h"
#include "Prompts.h"
#include "SettingsStore.h"
#include "Sounds.h"
#include "TextTree.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const char *const backgroundStyle = "background-color: #FFFFE1;";

// A tab button of one of the two groups on the left.
QToolButton *tabButton(const QString &text, const QString &tip, QButtonGroup *group)
{
    auto *button = new QToolButton;
    button->setText(text);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    group->addButton(button);
    return button;
}

QListWidget *hiddenList(QWidget *parent, const QString &name)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(name);
    list->hide();
    return list;
}

template <typename W> W *named(W *widget, const char *name, const QString &accessible = {})
{
    widget->setObjectName(QLatin1String(name));
    if (!accessible.isEmpty()) {
        widget->setAccessibleName(accessible);
        widget->setToolTip(accessible);
    }
    return widget;
}

} // namespace

Tlobby::Tlobby(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("lobby"));
    setWindowTitle(QStringLiteral("Vid Urovu"));
    setWindowIcon(LobbyPictures::applicationIcon());
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    setFont(font);

    quarn = new TQuarnConnection(this);
    quarn->setObjectName(QStringLiteral("quarn"));

    buildMenus();
    auto *central = new QWidget;
    central->setObjectName(QStringLiteral("central"));
    central->setStyleSheet(QLatin1String("QWidget#central {") + backgroundStyle + "}");
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(2);
    auto *strip = new QWidget;
    buildTopStrip(strip);
    column->addWidget(strip);

    panel_main = named(new QWidget, "panel_main");
    auto *mainLayout = new QHBoxLayout(panel_main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = named(new QSplitter(Qt::Horizontal), "Splitter1");
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(buildLeftColumn());
    Splitter1->addWidget(buildRightArea());
    Splitter1->setStretchFactor(1, 1);
    // One "Chat Scroll Off" switch, in the room view's menu, holds for all three chat views.
    listbox_alerts->setChatScrollOffAction(mainchat_gameroom->chatScrollOffAction());
    tourneychat->setChatScrollOffAction(mainchat_gameroom->chatScrollOffAction());
    mainLayout->addWidget(Splitter1);
    column->addWidget(panel_main, 1);
    setCentralWidget(central);
    central->setMinimumSize(WindowPlacement::minimumClientSize);
    resize(WindowPlacement::designedClientSize);

    buildHiddenStores();
    wireRoomsTree();
    wireGamesCatalogue();
    FormCreate();
    setupPlayerLists();
    setupChat();
    setupPrivateMessages();
    setupNotices();
}

Tlobby::~Tlobby() = default;

void Tlobby::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    menu_connect = file->addAction(QStringLiteral("Connect"));
    menu_disconnect = file->addAction(QStringLiteral("Disconnect"));
    menu_welcome = file->addAction(QStringLiteral("View Welcoming Message"), this,
                                   &Tlobby::ViewWelcomingMessage1Click);
    menu_ladder = file->addAction(QStringLiteral("Learn More About Ladder Games"));
    file->addSeparator();
    menu_exit = file->addAction(QStringLiteral("Exit"), this, &QWidget::close);

    QMenu *options = menuBar()->addMenu(QStringLiteral("&Options"));
    menu_settings =
        options->addAction(QStringLiteral("Settings"), this, &Tlobby::OtherOptions1Click);
    menu_settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    menu_clearchat = options->addAction(QStringLiteral("Clear Game Lobby Chat"), this,
                                        &Tlobby::ClearGameRoomChat1Click);
    menu_clearchat->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    menu_turnoffchat = options->addAction(QStringLiteral("Turn Off Game Lobby Chat"));
    menu_turnoffpm = options->addAction(QStringLiteral("Turn Off Private Messages"));
    menu_pmlog = options->addAction(QStringLiteral("View Private Message Log"));
    menu_alertlist = options->addAction(QStringLiteral("View Alert List"));
    menu_assisted = options->addAction(QStringLiteral("Lobby Assisted Hosting"));

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    menu_help = help->addAction(QStringLiteral("Help"));
    menu_help->setShortcut(QKeySequence(Qt::Key_F1));
    menu_restoresocket = help->addAction(QStringLiteral("Restore Socket"));
    menu_about = help->addAction(QStringLiteral("About"));

    // Commands whose windows come with later parts of the client stay disabled until then.
    for (QAction *later :
         {menu_ladder, menu_turnoffchat, menu_turnoffpm, menu_pmlog, menu_alertlist, menu_assisted,
          menu_help, menu_restoresocket, menu_about})
        later->setEnabled(false);
}

void Tlobby::buildTopStrip(QWidget *strip)
{
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    button_mail = named(new QToolButton, "button_mail", QStringLiteral("Private message waiting"));
    button_mail->setAutoRaise(true);
    button_mail->setIcon(LobbyPictures::mailFrame(0));
    button_mail->setIconSize(QSize(32, 24));
    button_mail->hide();
    connect(button_mail, &QToolButton::released, this, &Tlobby::button_mailMouseUp);
    m_mailAnimation = new QTimer(this);
    m_mailAnimation->setInterval(300);
    connect(m_mailAnimation, &QTimer::timeout, this, [this] {
        m_mailFrame = 1 - m_mailFrame;
        button_mail->setIcon(LobbyPictures::mailFrame(m_mailFrame));
    });
    row->addWidget(button_mail);

    auto textButton = [row](const char *name, const QString &text, const QString &tip) {
        auto *button = named(new QPushButton(text), name);
        button->setFlat(true);
        button->setToolTip(tip);
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button);
        return button;
    };
    button_connect = textButton("button_connect", QStringLiteral("Connect"),
                                QStringLiteral("Log in to the lobby"));
    button_disconnect = textButton("button_disconnect", QStringLiteral("Disconnect"),
                                   QStringLiteral("Leave the lobby"));
    button_download = textButton("button_download", QStringLiteral("Download Games"),
                                 QStringLiteral("Download and install games"));
    button_help =
        textButton("button_help", QStringLiteral("Help"), QStringLiteral("Open the help"));
    row->addStretch(1);
    // The download and help windows come with later parts of the client.
    button_download->setProperty("laterPart", true);
    button_help->setEnabled(false);
}

QWidget *Tlobby::buildLeftColumn()
{
    panel_leftside1 = named(new QWidget, "panel_leftside1");
    panel_leftside1->setMinimumWidth(232);
    auto *layout = new QVBoxLayout(panel_leftside1);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter2 = named(new QSplitter(Qt::Vertical), "Splitter2");
    Splitter2->setChildrenCollapsible(false);
    layout->addWidget(Splitter2);

    // Upper half: rooms, lobby-wide chat, tournament announcements.
    panel_top = named(new QWidget, "panel_top");
    panel_top->setMinimumHeight(77);
    auto *top = new QVBoxLayout(panel_top);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    auto *topTabs = new QHBoxLayout;
    auto *topGroup = new QButtonGroup(panel_top);
    button_gameslist =
        named(tabButton(QStringLiteral("Games"), QStringLiteral("The game lobbies"), topGroup),
              "button_gameslist");
    button_alerts = named(tabButton(QStringLiteral("Lobby Chat"),
                                    QStringLiteral("Chat with everyone in the lobby"), topGroup),
                          "button_alerts");
    button_tourney = named(
        tabButton(QStringLiteral("Tourney"), QStringLiteral("Tournament announcements"), topGroup),
        "button_tourney");
    for (QToolButton *b : {button_gameslist, button_alerts, button_tourney})
        topTabs->addWidget(b);
    top->addLayout(topTabs);
    topPages = new QStackedWidget;
    top->addWidget(topPages, 1);

    panel_gameslist = named(new QWidget, "panel_gameslist");
    auto *games = new QVBoxLayout(panel_gameslist);
    games->setContentsMargins(0, 0, 0, 0);
    lbsubjects = named(new TextTree, "lbsubjects",
                       QStringLiteral("Game lobbies: double-click one to enter it"));
    lbsubjects->setHeaderHidden(true);
    games->addWidget(lbsubjects);
    topPages->addWidget(panel_gameslist);

    panel_alerts = named(new QWidget, "panel_alerts");
    auto *alerts = new QVBoxLayout(panel_alerts);
    alerts->setContentsMargins(0, 0, 0, 0);
    listbox_alerts = named(new ChatView(ChatViewKind::LobbyChat), "listbox_alerts");
    alerts->addWidget(listbox_alerts, 1);
    mychat = named(new QLineEdit, "mychat",
                   QStringLiteral("Type a line for the whole lobby and press Enter"));
    alerts->addWidget(mychat);
    topPages->addWidget(panel_alerts);

    panel_tourney = named(new QWidget, "panel_tourney");
    auto *tourney = new QVBoxLayout(panel_tourney);
    tourney->setContentsMargins(0, 0, 0, 0);
    auto *tourneyCaption = new QHBoxLayout;
    tourneyCaption->addWidget(new QLabel(QStringLiteral("Tournament Announcements")), 1);
    button_createannounce = named(new QToolButton, "button_createannounce",
                                  QStringLiteral("Write a tournament announcement"));
    button_createannounce->setIcon(LobbyPictures::announcePicture());
    button_createannounce->setAutoRaise(true);
    button_createannounce->setEnabled(false); // the announcement form comes later
    tourneyCaption->addWidget(button_createannounce);
    tourney->addLayout(tourneyCaption);
    tourneychat = named(new ChatView(ChatViewKind::Tournament), "tourneychat");
    tourney->addWidget(tourneychat, 1);
    topPages->addWidget(panel_tourney);
    Splitter2->addWidget(panel_top);

    // Lower half: players online, friends, ignored.
    panel_bottom = named(new QWidget, "panel_bottom");
    panel_bottom->setMinimumHeight(60);
    auto *bottom = new QVBoxLayout(panel_bottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    auto *bottomTabs = new QHBoxLayout;
    auto *bottomGroup = new QButtonGroup(panel_bottom);
    button_lobbylist =
        named(tabButton(QStringLiteral("Players"), QStringLiteral("Players online"), bottomGroup),
              "button_lobbylist");
    button_Friendslist =
        named(tabButton(QStringLiteral("Friends"), QStringLiteral("Your friends"), bottomGroup),
              "button_Friendslist");
    button_ignorelist = named(
        tabButton(QStringLiteral("Ignored"), QStringLiteral("Players you ignore"), bottomGroup),
        "button_ignorelist");
    for (QToolButton *b : {button_lobbylist, button_Friendslist, button_ignorelist})
        bottomTabs->addWidget(b);
    bottom->addLayout(bottomTabs);
    bottomPages = new QStackedWidget;
    bottom->addWidget(bottomPages, 1);
    auto listPage = [this](const char *panelName, QWidget *&panel, const char *labelName,
                           QLabel *&label, const QString &caption, const char *listName,
                           EntryListView *&list, EntryListModel::KeyRule rule, int rowHeight,
                           const QString &what) {
        panel = named(new QWidget, panelName);
        auto *v = new QVBoxLayout(panel);
        v->setContentsMargins(0, 0, 0, 0);
        label = named(new QLabel(caption), labelName);
        v->addWidget(label);
        list = named(new EntryListView(rule, rowHeight), listName, what);
        v->addWidget(list, 1);
        bottomPages->addWidget(panel);
    };
    listPage("panel_lobbylist", panel_lobbylist, "label_playerslist", label_playerslist,
             QStringLiteral("Players Online"), "lbnames", lbnames,
             EntryListModel::KeyRule::PlayerName, 20,
             QStringLiteral("Players online and the lobby each is in"));
    listPage("panel_friendslist", panel_friendslist, "label_friendslist", label_friendslist,
             QStringLiteral("Friend's List"), "listbox_friends", listbox_friends,
             EntryListModel::KeyRule::WholeEntryIgnoringCase, 20,
             QStringLiteral("Your friends, online ones first"));
    listPage("panel_ignorelist", panel_ignorelist, "label_ignorelist", label_ignorelist,
             QStringLiteral("Ignored List"), "listbox_ignored", listbox_ignored,
             EntryListModel::KeyRule::WholeEntryIgnoringCase, 14,
             QStringLiteral("Players whose chat you do not see"));
    Splitter2->addWidget(panel_bottom);
    Splitter2->setStretchFactor(1, 1);

    connect(button_gameslist, &QToolButton::clicked, this, &Tlobby::button_gameslistClick);
    connect(button_alerts, &QToolButton::clicked, this, &Tlobby::button_alertsClick);
    connect(button_tourney, &QToolButton::clicked, this, &Tlobby::button_tourneyClick);
    connect(button_lobbylist, &QToolButton::clicked, this, &Tlobby::button_lobbylistClick);
    connect(button_Friendslist, &QToolButton::clicked, this, &Tlobby::button_FriendslistClick);
    connect(button_ignorelist, &QToolButton::clicked, this, &Tlobby::button_ignorelistClick);
    button_gameslist->setChecked(true);
    button_lobbylist->setChecked(true);
    return panel_leftside1;
}

QWidget *Tlobby::buildRightArea()
{
    panel_rightside = named(new QWidget, "panel_rightside");
    auto *v = new QVBoxLayout(panel_rightside);
    v->setContentsMargins(0, 0, 0, 0);
    rightPages = new QStackedWidget;
    rightPages->addWidget(buildGamePage());
    rightPages->addWidget(buildRoomPage());
    rightPages->addWidget(buildWelcomePage());
    panel_create = named(new QWidget, "panel_create");
    // The announcement form floats over the area and is dragged within it.
    panel_create->setParent(panel_rightside);
    panel_create->hide();
    rightPages->setCurrentWidget(panel_game);
    v->addWidget(rightPages, 1);
    auto *status = new QHBoxLayout;
    label_status = named(new QLabel(QStringLiteral("Not Connected")), "label_status");
    label_ingame = named(new QLabel, "label_ingame");
    status->addWidget(label_status, 1);
    status->addWidget(label_ingame);
    v->addLayout(status);
    return panel_rightside;
}

QWidget *Tlobby::buildGamePage()
{
    panel_game = named(new QWidget, "panel_game");
    auto *v = new QVBoxLayout(panel_game);
    auto *title = new QLabel(QStringLiteral("WELCOME TO VID UROVU"));
    QFont big = title->font();
    big.setPointSize(18);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    image_select = named(
        new QLabel(QStringLiteral("\u2190 Double-click a game on the left to enter its lobby")),
        "image_select");
    image_select->setAlignment(Qt::AlignCenter);
    v->addWidget(image_select);
    v->addStretch(1);
    panel_news = named(new QWidget, "panel_news");
    auto *news = new QVBoxLayout(panel_news);
    news->setContentsMargins(0, 0, 0, 0);
    memo_news = named(new ChatView(ChatViewKind::News), "memo_news");
    news->addWidget(memo_news);
    panel_news->hide();
    v->addWidget(panel_news, 2);
    panel_downloadlobby = named(new QWidget, "panel_downloadlobby");
    panel_downloadlobby->hide();
    v->addWidget(panel_downloadlobby);
    return panel_game;
}

QWidget *Tlobby::buildRoomPage()
{
    panel_gameroom = named(new QWidget, "panel_gameroom");
    auto *grid = new QHBoxLayout(panel_gameroom);
    grid->setContentsMargins(0, 0, 0, 0);

    auto *chatColumn = new QVBoxLayout;
    auto *heading = new QHBoxLayout;
    image_roomimage = named(new QLabel, "image_roomimage");
    image_roomimage->setFixedSize(20, 20);
    label_gamename = named(new QLabel, "label_gamename");
    QFont headingFont = label_gamename->font();
    headingFont.setBold(true);
    headingFont.setPointSize(11);
    label_gamename->setFont(headingFont);
    heading->addWidget(image_roomimage);
    heading->addWidget(label_gamename, 1);
    chatColumn->addLayout(heading);
    mainchat_gameroom = named(new ChatView(ChatViewKind::RoomChat), "mainchat_gameroom");
    chatColumn->addWidget(mainchat_gameroom, 1);
    mychat_gameroom = named(new QLineEdit, "mychat_gameroom",
                            QStringLiteral("Type a line for this game lobby and press Enter"));
    chatColumn->addWidget(mychat_gameroom);
    grid->addLayout(chatColumn, 3);

    auto *side = new QVBoxLayout;
    listbox_gameroom = named(new EntryListView(EntryListModel::KeyRule::PlayerName, 20),
                             "listbox_gameroom", QStringLiteral("Players in this game lobby"));
    side->addWidget(listbox_gameroom, 1);
    TreeView_gamelist =
        named(new TextTree, "TreeView_gamelist",
              QStringLiteral("Games hosted in this lobby: double-click one to join"));
    TreeView_gamelist->setHeaderHidden(true);
    side->addWidget(TreeView_gamelist, 1);
    memo_empty = named(new QLabel(QStringLiteral("There are currently no hosted games.\n"
                                                 "Press the \"Host a Game\" button\n"
                                                 "in order to play.")),
                       "memo_empty");
    memo_empty->setWordWrap(true);
    memo_empty->setAlignment(Qt::AlignCenter);
    side->addWidget(memo_empty, 1);
    TreeView_gamelist->hide();
    buildRoomControls(heading, side);
    grid->addLayout(side, 2);
    return panel_gameroom;
}

QWidget *Tlobby::buildWelcomePage()
{
    panel_beginning = named(new QWidget, "panel_beginning");
    auto *v = new QVBoxLayout(panel_beginning);
    auto *heading = new QLabel(QStringLiteral("Welcome to the Vid Urovu! "));
    QFont f = heading->font();
    f.setPointSize(14);
    f.setBold(true);
    heading->setFont(f);
    v->addWidget(heading);
    memo_beginning = named(new QPlainTextEdit, "memo_beginning", QStringLiteral("Welcome message"));
    memo_beginning->setReadOnly(true);
    memo_beginning->setPlainText(QStringLiteral(
        "Vid Urovu is only the meeting place: the games themselves are separate programs.\n\n"
        "Your next step is to download games: press the \"Download Games\" button at the top "
        "of the window and choose the games you would like to play.\n\n"
        "To join a game's lobby, double-click the game's name in the list on the left. In a "
        "game's lobby you can host a game, or join a game someone else is hosting.\n\n"
        "Please read the Conduct Agreement in the help: it applies to everyone in the lobby."));
    v->addWidget(memo_beginning, 1);
    auto *buttons = new QHBoxLayout;
    button_beginningdone =
        named(new QPushButton(QStringLiteral("Close Welcome Message")), "button_beginningdone");
    FlatButton1 = named(new QPushButton(QStringLiteral("Read Conduct Agreement")), "FlatButton1");
    FlatButton1->setEnabled(false); // the help window comes later
    buttons->addWidget(FlatButton1);
    buttons->addStretch(1);
    buttons->addWidget(button_beginningdone);
    v->addLayout(buttons);
    connect(button_beginningdone, &QPushButton::clicked, this, [this] {
        panel_beginning->hide();
        rightPages->setCurrentWidget(panel_game);
    });
    return panel_beginning;
}

void Tlobby::buildHiddenStores()
{
    listbox_favs = hiddenList(this, QStringLiteral("listbox_favs"));
    listbox_messagefrom = hiddenList(this, QStringLiteral("listbox_messagefrom"));
    listbox_messages = hiddenList(this, QStringLiteral("listbox_messages"));
    listbox_alertfrom = hiddenList(this, QStringLiteral("listbox_alertfrom"));
    listbox_downloaded = hiddenList(this, QStringLiteral("listbox_downloaded"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->hide();
}
