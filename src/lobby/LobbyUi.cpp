/*
 * Builds the main window's widgets and leaves pointers to them in a LobbyUi for the subsystems to
 * use. buildLobbyUi() makes the menus, then the top strip, then the left column and the right area
 * side by side in a splitter. The page builders fill their fields in ui and return the panel,
 * which the caller places and so gives a parent. Order matters where a later step uses earlier
 * fields: the room controls need the room's lists, and the shared scroll switch needs the chat
 * views. The line-adding methods write to those views, so they may be called only after the build.
 */
#include "LobbyUi.h"

#include "ChatView.h"
#include "EntryListView.h"
#include "LobbyPictures.h"
#include "TextTree.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>

#include <utility>

namespace {

// Shared by the painted background and the update panel's style sheet, so that the two stay the
// same colour.
const QColor backgroundColour(0xFF, 0xFF, 0xE1);

// The window's pale background, painted by the widget itself. A style sheet would do the same,
// but a style sheet on the central widget puts every widget of the window under Qt's style
// sheet style, which keeps rules for each of them (nearly 2 MB) and goes through them for
// every paint.
class Background : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // Fills just the area that needs repainting. The painter is a temporary, so it has
        // finished with the widget by the end of the statement.
        QPainter(this).fillRect(event->rect(), backgroundColour);
    }
};

// A tab button of one of the two groups on the left.
QToolButton *tabButton(const QString &text, const QString &tip, QButtonGroup *group)
{
    // Made without a parent: the layout it is added to later gives it one, while the button group
    // only refers to it.
    auto *button = new QToolButton;
    button->setText(text);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setAccessibleName(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A QButtonGroup is exclusive unless told otherwise, so checking one tab releases the others
    // of the same group.
    group->addButton(button);
    return button;
}

// Declared ahead because buildRightArea() and buildGamePage() call these builders before their
// definitions.
QWidget *buildGamePage(LobbyUi &ui);
QWidget *buildRoomPage(LobbyUi &ui);
QWidget *buildWelcomePage(LobbyUi &ui);
QWidget *buildUpdatePanel(LobbyUi &ui);

// Returns the widget with its own type, so that making, naming and storing it fit in one
// expression. A text given becomes both the accessible name and the tooltip, replacing a tooltip
// set before. Without one both stay untouched, which is why the tips set by tabButton() survive.
template <typename W> W *named(W *widget, const char *name, const QString &accessible = {})
{
    widget->setObjectName(QLatin1String(name));
    if (!accessible.isEmpty()) {
        widget->setAccessibleName(accessible);
        widget->setToolTip(accessible);
    }
    return widget;
}

// The menu bar owns the menus and each menu owns its actions; ui only points to them. Entries
// appear in the order they are added here.
void buildMenus(QMainWindow &window, LobbyUi &ui)
{
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("&File"));
    ui.menu_connect = file->addAction(QStringLiteral("Connect"));
    ui.menu_disconnect = file->addAction(QStringLiteral("Disconnect"));
    ui.menu_welcome = file->addAction(QStringLiteral("View Welcoming Message"));
    ui.menu_ladder = file->addAction(QStringLiteral("Learn More About Ladder Games"));
    file->addSeparator();
    // Exit is connected on the spot and takes the same way as closing the window, so whatever the
    // window does in its close event happens for both.
    ui.menu_exit = file->addAction(QStringLiteral("Exit"), &window, &QWidget::close);

    QMenu *options = window.menuBar()->addMenu(QStringLiteral("&Options"));
    ui.menu_settings = options->addAction(QStringLiteral("Settings"));
    ui.menu_settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    ui.menu_clearchat = options->addAction(QStringLiteral("Clear Game Lobby Chat"));
    ui.menu_clearchat->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    ui.menu_turnoffchat = options->addAction(QStringLiteral("Turn Off Game Lobby Chat"));
    ui.menu_turnoffpm = options->addAction(QStringLiteral("Turn Off Private Messages"));
    ui.menu_pmlog = options->addAction(QStringLiteral("View Private Message Log"));
    ui.menu_alertlist = options->addAction(QStringLiteral("View Alert List"));
    ui.menu_assisted = options->addAction(QStringLiteral("Lobby Assisted Hosting"));

    QMenu *help = window.menuBar()->addMenu(QStringLiteral("&Help"));
    ui.menu_help = help->addAction(QStringLiteral("Help"));
    ui.menu_help->setShortcut(QKeySequence(Qt::Key_F1));
    ui.menu_restoresocket = help->addAction(QStringLiteral("Restore Socket"));
    ui.menu_about = help->addAction(QStringLiteral("About"));

    // addAction() gives an action no object name, so the names are set from this table once all
    // the actions exist. A new action needs a row here to be found by name.
    const std::pair<QAction *, const char *> names[] = {
        {ui.menu_connect, "menu_connect"},     {ui.menu_disconnect, "menu_disconnect"},
        {ui.menu_welcome, "menu_welcome"},     {ui.menu_ladder, "menu_ladder"},
        {ui.menu_exit, "menu_exit"},           {ui.menu_settings, "menu_settings"},
        {ui.menu_clearchat, "menu_clearchat"}, {ui.menu_turnoffchat, "menu_turnoffchat"},
        {ui.menu_turnoffpm, "menu_turnoffpm"}, {ui.menu_pmlog, "menu_pmlog"},
        {ui.menu_alertlist, "menu_alertlist"}, {ui.menu_assisted, "menu_assisted"},
        {ui.menu_help, "menu_help"},           {ui.menu_restoresocket, "menu_restoresocket"},
        {ui.menu_about, "menu_about"}};
    for (const auto &[action, name] : names)
        action->setObjectName(QLatin1String(name));

    // Commands whose windows come with later parts of the client stay disabled until then.
    for (QAction *later : {ui.menu_turnoffchat, ui.menu_turnoffpm, ui.menu_pmlog, ui.menu_alertlist,
                           ui.menu_assisted, ui.menu_restoresocket})
        later->setEnabled(false);
}

// Fills a strip the caller has made. The layout is created on the strip, so the widgets added to
// the row become its children.
void buildTopStrip(QWidget *strip, LobbyUi &ui)
{
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    ui.button_mail =
        named(new QToolButton, "button_mail", QStringLiteral("Private message waiting"));
    ui.button_mail->setAutoRaise(true);
    ui.button_mail->setIcon(LobbyPictures::mailFrame(0));
    ui.button_mail->setIconSize(QSize(32, 24));
    // Hidden at the start; LobbyTray shows it when a message waits and makes the layout keep its
    // place meanwhile.
    ui.button_mail->hide();
    row->addWidget(ui.button_mail);

    // Each call appends to the row, so the order of the calls below is the order of the buttons
    // from left to right.
    auto textButton = [row](const char *name, const QString &text, const QString &tip) {
        auto *button = named(new QPushButton(text), name);
        button->setFlat(true);
        button->setToolTip(tip);
        button->setCursor(Qt::PointingHandCursor);
        row->addWidget(button);
        return button;
    };
    ui.button_connect = textButton("button_connect", QStringLiteral("Connect"),
                                   QStringLiteral("Log in to the lobby"));
    ui.button_disconnect = textButton("button_disconnect", QStringLiteral("Disconnect"),
                                      QStringLiteral("Leave the lobby"));
    ui.button_download = textButton("button_download", QStringLiteral("Download Games"),
                                    QStringLiteral("Download and install games"));
    ui.button_help =
        textButton("button_help", QStringLiteral("Help"), QStringLiteral("Open the help"));
    // Takes up the spare width, which keeps the buttons together on the left at their natural
    // size.
    row->addStretch(1);
}

// Builds two halves in a vertical splitter, each a row of tabs above a stack of pages. The pages
// are added in the order of their tabs, so Tourney, the third tab, has page index 2.
QWidget *buildLeftColumn(LobbyUi &ui)
{
    ui.panel_leftside1 = named(new QWidget, "panel_leftside1");
    // The same number as the default of WindowLayout::panelLeftside1, so with the default layout
    // the column starts at its narrowest.
    ui.panel_leftside1->setMinimumWidth(232);
    auto *layout = new QVBoxLayout(ui.panel_leftside1);
    layout->setContentsMargins(0, 0, 0, 0);
    ui.Splitter2 = named(new QSplitter(Qt::Vertical), "Splitter2");
    // Without this a drag of the handle could fold a half away completely, in spite of its minimum
    // height.
    ui.Splitter2->setChildrenCollapsible(false);
    layout->addWidget(ui.Splitter2);

    // Upper half: rooms, lobby-wide chat, tournament announcements.
    ui.panel_top = named(new QWidget, "panel_top");
    ui.panel_top->setMinimumHeight(77);
    auto *top = new QVBoxLayout(ui.panel_top);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    auto *topTabs = new QHBoxLayout;
    // Given a parent by hand, because a group is not a widget and no layout would take it over.
    auto *topGroup = new QButtonGroup(ui.panel_top);
    ui.button_gameslist =
        named(tabButton(QStringLiteral("Games"), QStringLiteral("The game lobbies"), topGroup),
              "button_gameslist");
    ui.button_alerts = named(tabButton(QStringLiteral("Lobby Chat"),
                                       QStringLiteral("Chat with everyone in the lobby"), topGroup),
                             "button_alerts");
    ui.button_tourney = named(
        tabButton(QStringLiteral("Tourney"), QStringLiteral("Tournament announcements"), topGroup),
        "button_tourney");
    for (QToolButton *b : {ui.button_gameslist, ui.button_alerts, ui.button_tourney})
        topTabs->addWidget(b);
    // Joining the panel's layout is also what makes the three tab buttons children of panel_top.
    top->addLayout(topTabs);
    ui.topPages = named(new QStackedWidget, "topPages");
    top->addWidget(ui.topPages, 1);

    ui.panel_gameslist = named(new QWidget, "panel_gameslist");
    auto *games = new QVBoxLayout(ui.panel_gameslist);
    games->setContentsMargins(0, 0, 0, 0);
    ui.lbsubjects = named(new TextTree, "lbsubjects",
                          QStringLiteral("Game lobbies: double-click one to enter it"));
    games->addWidget(ui.lbsubjects);
    // The first page added to a stack becomes its current page, which agrees with the Games tab
    // checked at the end.
    ui.topPages->addWidget(ui.panel_gameslist);

    ui.panel_alerts = named(new QWidget, "panel_alerts");
    auto *alerts = new QVBoxLayout(ui.panel_alerts);
    alerts->setContentsMargins(0, 0, 0, 0);
    ui.listbox_alerts = named(new ChatView(ChatViewKind::LobbyChat), "listbox_alerts");
    alerts->addWidget(ui.listbox_alerts, 1);
    ui.mychat = named(new QLineEdit, "mychat",
                      QStringLiteral("Type a line for the whole lobby and press Enter"));
    alerts->addWidget(ui.mychat);
    ui.topPages->addWidget(ui.panel_alerts);

    ui.panel_tourney = named(new QWidget, "panel_tourney");
    auto *tourney = new QVBoxLayout(ui.panel_tourney);
    tourney->setContentsMargins(0, 0, 0, 0);
    auto *tourneyCaption = new QHBoxLayout;
    tourneyCaption->addWidget(new QLabel(QStringLiteral("Tournament Announcements")), 1);
    ui.button_createannounce = named(new QToolButton, "button_createannounce",
                                     QStringLiteral("Write a tournament announcement"));
    ui.button_createannounce->setIcon(LobbyPictures::announcePicture());
    ui.button_createannounce->setAutoRaise(true);
    ui.button_createannounce->setEnabled(false); // the announcement form comes later
    tourneyCaption->addWidget(ui.button_createannounce);
    tourney->addLayout(tourneyCaption);
    ui.tourneychat = named(new ChatView(ChatViewKind::Tournament), "tourneychat");
    tourney->addWidget(ui.tourneychat, 1);
    ui.topPages->addWidget(ui.panel_tourney);
    // Takes index 0 of the splitter. panel_bottom follows as index 1, the index that the stretch
    // factor below is set for.
    ui.Splitter2->addWidget(ui.panel_top);

    // Lower half: players online, friends, ignored.
    ui.panel_bottom = named(new QWidget, "panel_bottom");
    ui.panel_bottom->setMinimumHeight(60);
    auto *bottom = new QVBoxLayout(ui.panel_bottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    auto *bottomTabs = new QHBoxLayout;
    auto *bottomGroup = new QButtonGroup(ui.panel_bottom);
    ui.button_lobbylist =
        named(tabButton(QStringLiteral("Players"), QStringLiteral("Players online"), bottomGroup),
              "button_lobbylist");
    ui.button_Friendslist =
        named(tabButton(QStringLiteral("Friends"), QStringLiteral("Your friends"), bottomGroup),
              "button_Friendslist");
    ui.button_ignorelist = named(
        tabButton(QStringLiteral("Ignored"), QStringLiteral("Players you ignore"), bottomGroup),
        "button_ignorelist");
    for (QToolButton *b : {ui.button_lobbylist, ui.button_Friendslist, ui.button_ignorelist})
        bottomTabs->addWidget(b);
    bottom->addLayout(bottomTabs);
    ui.bottomPages = named(new QStackedWidget, "bottomPages");
    bottom->addWidget(ui.bottomPages, 1);
    // Builds one page of the lower half, a caption above a list, and adds it to the stack. The
    // panel, label and list parameters are references to pointers, so the call sets the fields of
    // ui themselves; passed by value, those fields would stay unset. The key rule and the row
    // height go unchanged to the list, and the last text serves as its accessible name and
    // tooltip.
    auto listPage = [&ui](const char *panelName, QWidget *&panel, const char *labelName,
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
        ui.bottomPages->addWidget(panel);
    };
    listPage("panel_lobbylist", ui.panel_lobbylist, "label_playerslist", ui.label_playerslist,
             QStringLiteral("Players Online"), "lbnames", ui.lbnames,
             EntryListModel::KeyRule::PlayerName, 20,
             QStringLiteral("Players online and the lobby each is in"));
    listPage("panel_friendslist", ui.panel_friendslist, "label_friendslist", ui.label_friendslist,
             QStringLiteral("Friend's List"), "listbox_friends", ui.listbox_friends,
             EntryListModel::KeyRule::WholeEntryIgnoringCase, 20,
             QStringLiteral("Your friends, online ones first"));
    listPage("panel_ignorelist", ui.panel_ignorelist, "label_ignorelist", ui.label_ignorelist,
             QStringLiteral("Ignored List"), "listbox_ignored", ui.listbox_ignored,
             EntryListModel::KeyRule::WholeEntryIgnoringCase, 14,
             QStringLiteral("Players whose chat you do not see"));
    ui.Splitter2->addWidget(ui.panel_bottom);
    // The upper half keeps its factor of 0, so added window height goes to the lists below while
    // the upper half holds its height.
    ui.Splitter2->setStretchFactor(1, 1);

    // Checks the tabs of the two pages their stacks show first, so that tabs and pages agree from
    // the start.
    ui.button_gameslist->setChecked(true);
    ui.button_lobbylist->setChecked(true);
    return ui.panel_leftside1;
}

// Stacks the game, room and welcome pages, in this order, above a status line. Only one page is
// visible at a time, and the status line stays under all of them.
QWidget *buildRightArea(LobbyUi &ui)
{
    ui.panel_rightside = named(new QWidget, "panel_rightside");
    auto *v = new QVBoxLayout(ui.panel_rightside);
    v->setContentsMargins(0, 0, 0, 0);
    ui.rightPages = named(new QStackedWidget, "rightPages");
    ui.rightPages->addWidget(buildGamePage(ui));
    ui.rightPages->addWidget(buildRoomPage(ui));
    ui.rightPages->addWidget(buildWelcomePage(ui));
    ui.panel_create = named(new QWidget, "panel_create");
    // The announcement form floats over the area and is dragged within it.
    ui.panel_create->setParent(ui.panel_rightside);
    // A child that was never hidden explicitly would appear together with its parent; this call
    // keeps the form away until it is shown on purpose. As it is in no layout, its position is not
    // changed by resizing the area.
    ui.panel_create->hide();
    // Names the page to start on, so the choice does not hang on the order in which the pages were
    // added.
    ui.rightPages->setCurrentWidget(ui.panel_game);
    v->addWidget(ui.rightPages, 1);
    auto *status = new QHBoxLayout;
    ui.label_status = named(new QLabel(QStringLiteral("Not Connected")), "label_status");
    ui.label_ingame = named(new QLabel, "label_ingame");
    // The factor gives the status text the spare width and leaves label_ingame at the right edge
    // with just the room its text needs.
    status->addWidget(ui.label_status, 1);
    status->addWidget(ui.label_ingame);
    v->addLayout(status);
    return ui.panel_rightside;
}

// The featured game (a picture and its description) and the link to the community page.
QWidget *buildFeaturedGame(LobbyUi &ui)
{
    auto *featured = new QWidget;
    auto *row = new QHBoxLayout(featured);
    row->setContentsMargins(0, 0, 0, 0);
    auto *game = new QVBoxLayout;
    auto *caption = new QLabel(QStringLiteral("Check out this game!"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    game->addWidget(caption);
    auto *pictureAndText = new QHBoxLayout;
    ui.image_featured = named(new QToolButton, "image_featured",
                              QStringLiteral("Featured game: click for the next one"));
    ui.image_featured->setAutoRaise(true);
    ui.image_featured->setCursor(Qt::PointingHandCursor);
    const QSize pictureSize = LobbyPictures::size(LobbyPictures::List::Featured);
    ui.image_featured->setIconSize(pictureSize);
    // Leaves 3 pixels on each side for the button's frame: a picture of 100 by 80 gives a button
    // of 106 by 86. The fixed size also keeps the layout from stretching it.
    ui.image_featured->setFixedSize(pictureSize + QSize(6, 6));
    pictureAndText->addWidget(ui.image_featured, 0, Qt::AlignTop);
    ui.label_featured = named(new QLabel, "label_featured");
    // Shows the description literally. By default a label guesses the format, and a text with tags
    // in it could be taken for rich text.
    ui.label_featured->setTextFormat(Qt::PlainText);
    ui.label_featured->setWordWrap(true);
    ui.label_featured->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pictureAndText->addWidget(ui.label_featured, 1);
    game->addLayout(pictureAndText);
    row->addLayout(game, 1);
    ui.Image9 = named(new QToolButton, "Image9", QStringLiteral("Visit the Zorvik community"));
    ui.Image9->setAutoRaise(true);
    ui.Image9->setCursor(Qt::PointingHandCursor);
    ui.Image9->setIcon(LobbyPictures::communityPicture());
    ui.Image9->setIconSize(LobbyPictures::size(LobbyPictures::List::Community));
    row->addWidget(ui.Image9, 0, Qt::AlignBottom);
    return featured;
}

// Lays out the start page from top to bottom: title, hint, featured game, news and the update
// notice. The last two start hidden, and a hidden widget takes no room in the layout.
QWidget *buildGamePage(LobbyUi &ui)
{
    ui.panel_game = named(new QWidget, "panel_game");
    auto *v = new QVBoxLayout(ui.panel_game);
    auto *title = new QLabel(QStringLiteral("WELCOME TO VID UROVU"));
    QFont big = title->font();
    big.setPointSize(18);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    v->addWidget(title);
    // The escape at the start is a left arrow, pointing at the rooms tree in the left column.
    ui.image_select = named(
        new QLabel(QStringLiteral("\u2190 Double-click a game on the left to enter its lobby")),
        "image_select");
    ui.image_select->setAlignment(Qt::AlignCenter);
    v->addWidget(ui.image_select);
    v->addWidget(buildFeaturedGame(ui));
    // Shares the spare height with the news panel at 1 to 2. While the news is hidden this stretch
    // takes all of it, which keeps the update notice at the bottom of the page.
    v->addStretch(1);
    ui.panel_news = named(new QWidget, "panel_news");
    auto *news = new QVBoxLayout(ui.panel_news);
    news->setContentsMargins(0, 0, 0, 0);
    // The news panel's title with its indicator.
    auto *newsTitle = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("CURRENT NEWS"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    newsTitle->addWidget(caption, 1);
    ui.animated_news = named(new QLabel, "animated_news", QStringLiteral("New news"));
    ui.animated_news->setPixmap(LobbyPictures::newsFrame(0).pixmap(24, 24));
    // The label carries the number of its current picture as a dynamic property; 0 matches the
    // frame set just above, and the two have to change together.
    ui.animated_news->setProperty("frame", 0);
    // Hidden separately from the panel around it, so that showing panel_news does not bring up the
    // indicator as well.
    ui.animated_news->hide();
    newsTitle->addWidget(ui.animated_news);
    news->addLayout(newsTitle);
    ui.memo_news = named(new ChatView(ChatViewKind::News), "memo_news");
    news->addWidget(ui.memo_news);
    ui.panel_news->hide();
    v->addWidget(ui.panel_news, 2);
    v->addWidget(buildUpdatePanel(ui));
    return ui.panel_game;
}

// Builds the notice that a new version can be downloaded, with one button to fetch it and one to
// close the notice. It is returned hidden, so the page looks complete without it.
QWidget *buildUpdatePanel(LobbyUi &ui)
{
    auto *panel = named(new QFrame, "panel_downloadlobby");
    ui.panel_downloadlobby = panel;
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    // The selector limits the rule to this frame; a bare rule would also give the labels and
    // buttons inside the colour and the border. It matches by object name, so renaming the panel
    // without changing this text would lose the look. The %1 becomes "#ffffe1", the form in which
    // QColor::name() writes the colour.
    panel->setStyleSheet(
        QStringLiteral("#panel_downloadlobby { background-color: %1; border: 2px solid #C08000; }")
            .arg(backgroundColour.name()));
    auto *row = new QHBoxLayout(panel);
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("UPDATE VID UROVU"));
    QFont bold = title->font();
    bold.setBold(true);
    // Two points above the label's own font, so a default of 9 gives 11.
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    texts->addWidget(title);
    texts->addWidget(
        new QLabel(QStringLiteral("Special Announcement - Vid Urovu has been updated!")));
    row->addLayout(texts, 1);
    // Both icons come from the application's current style, so they match its look and need no
    // picture files.
    const QStyle *style = QApplication::style();
    ui.button_downloadlobby = named(new QToolButton, "button_downloadlobby",
                                    QStringLiteral("Download the new Vid Urovu"));
    ui.button_downloadlobby->setIcon(style->standardIcon(QStyle::SP_ArrowDown));
    ui.button_downloadlobby->setIconSize(QSize(32, 32));
    ui.button_downloadlobby->setAutoRaise(true);
    ui.button_downloadlobby->setCursor(Qt::PointingHandCursor);
    row->addWidget(ui.button_downloadlobby);
    ui.button_closedownloadlobby = named(new QToolButton, "button_closedownloadlobby",
                                         QStringLiteral("Close this announcement"));
    ui.button_closedownloadlobby->setIcon(style->standardIcon(QStyle::SP_TitleBarCloseButton));
    ui.button_closedownloadlobby->setAutoRaise(true);
    row->addWidget(ui.button_closedownloadlobby, 0, Qt::AlignTop);
    panel->hide();
    return panel;
}

// Adds the second part of the room page to the two layouts buildRoomPage() has begun.
// label_gamename must exist, and the player list and the games tree must already be in side, since
// the captions are placed by looking them up there.
void buildRoomControls(LobbyUi &ui, QBoxLayout *heading, QBoxLayout *side)
{
    // Keeps a name containing angle brackets from being read as rich text.
    ui.label_gamename->setTextFormat(Qt::PlainText);
    ui.Label6 = new QLabel(QStringLiteral("ALERT"));
    ui.Label6->setObjectName(QStringLiteral("Label6"));
    ui.checkbox_alert = new QCheckBox;
    ui.checkbox_alert->setObjectName(QStringLiteral("checkbox_alert"));
    // The casts give the braced list a single element type; with a QCheckBox pointer beside a
    // QLabel pointer the compiler could not deduce one.
    for (QWidget *alert :
         {static_cast<QWidget *>(ui.checkbox_alert), static_cast<QWidget *>(ui.Label6)}) {
        alert->setToolTip(QStringLiteral("Alert Me When a Player Enters this Lobby"));
        alert->setAccessibleName(QStringLiteral("Alert Me When a Player Enters this Lobby"));
        // The alert list and its windows come with the alerts.
        alert->setEnabled(false);
    }
    // Marks the label as belonging to the box. The caption has no ampersand, so this adds no
    // shortcut key.
    ui.Label6->setBuddy(ui.checkbox_alert);
    ui.button_ladder = new QPushButton(QStringLiteral("Ladder Admin"));
    ui.button_ladder->setObjectName(QStringLiteral("button_ladder"));
    ui.button_ladder->setToolTip(QStringLiteral("Call a Ladder Admin into this lobby"));
    ui.button_ladder->setEnabled(false); // the call itself comes with the chat commands
    ui.button_ladder->hide();
    ui.button_leavegameroom = new QPushButton(QStringLiteral("Leave Game Lobby"));
    ui.button_leavegameroom->setObjectName(QStringLiteral("button_leavegameroom"));
    ui.button_leavegameroom->setToolTip(QStringLiteral("Go back to the Lobby Chat"));
    // These follow the game name, whose stretch of 1 pushes them to the right edge of the heading.
    heading->addWidget(ui.button_ladder);
    heading->addWidget(ui.checkbox_alert);
    heading->addWidget(ui.Label6);
    heading->addWidget(ui.button_leavegameroom);
    ui.button_cannothost = new QToolButton;
    ui.button_cannothost->setObjectName(QStringLiteral("button_cannothost"));
    ui.button_cannothost->setText(QStringLiteral("?"));
    ui.button_cannothost->setAutoRaise(true);
    ui.button_cannothost->setToolTip(QStringLiteral("Can't host? Read about assisted hosting"));
    ui.button_cannothost->setAccessibleName(
        QStringLiteral("Can't host? Read about assisted hosting"));
    heading->addWidget(ui.button_cannothost);

    ui.label_gamelist = new QLabel(QStringLiteral("Players in Lobby"));
    ui.label_gamelist->setObjectName(QStringLiteral("label_gamelist"));
    ui.label_gamelist->setTextFormat(Qt::PlainText);
    // Inserting at the list's own index puts the caption directly above it: the list is at 0, so
    // the caption takes 0 and the list moves to 1. Were the list not in side, indexOf() would give
    // -1 and the caption would land at the end.
    side->insertWidget(side->indexOf(ui.listbox_gameroom), ui.label_gamelist);
    ui.label_games = new QLabel(QStringLiteral("Games"));
    ui.label_games->setObjectName(QStringLiteral("label_games"));
    ui.label_games->setTextFormat(Qt::PlainText);
    // The index has to be looked up afresh, because the first caption moved the tree from 1 to 2.
    // This caption takes 2 and the tree goes to 3.
    side->insertWidget(side->indexOf(ui.TreeView_gamelist), ui.label_games);

    auto *hosting = new QHBoxLayout;
    ui.button_host = new QPushButton(QStringLiteral("Host a Game"));
    ui.button_host->setObjectName(QStringLiteral("button_host"));
    ui.button_host->setAccessibleName(QStringLiteral("Host a Game"));
    ui.button_private = new QPushButton(QStringLiteral("Make Game Private"));
    ui.button_private->setObjectName(QStringLiteral("button_private"));
    ui.button_private->setToolTip(
        QStringLiteral("Take your game off the lobby's list of hosted games"));
    // While it is hidden the host button fills the row up to the picture; once shown, the two
    // share that width with equal factors.
    ui.button_private->hide();
    ui.image_connection = new QLabel;
    ui.image_connection->setObjectName(QStringLiteral("image_connection"));
    // Holds the picture's place while no picture is set, so the buttons beside it do not move when
    // one arrives.
    ui.image_connection->setFixedSize(LobbyPictures::size(LobbyPictures::List::Connection));
    ui.image_connection->setAccessibleName(QStringLiteral("Lobby Assisted Hosting"));
    ui.image_connection->setToolTip(QStringLiteral("Lobby Assisted Hosting"));
    hosting->addWidget(ui.button_host, 1);
    hosting->addWidget(ui.button_private, 1);
    hosting->addWidget(ui.image_connection);
    side->addLayout(hosting);
}

// Puts the chat with its heading and input line on the left, and the players, hosted games and
// hosting buttons on the right. The lists go in first, and buildRoomControls() then adds the
// captions and buttons around them.
QWidget *buildRoomPage(LobbyUi &ui)
{
    ui.panel_gameroom = named(new QWidget, "panel_gameroom");
    auto *grid = new QHBoxLayout(ui.panel_gameroom);
    grid->setContentsMargins(0, 0, 0, 0);

    auto *chatColumn = new QVBoxLayout;
    auto *heading = new QHBoxLayout;
    ui.image_roomimage = named(new QLabel, "image_roomimage");
    // Reserves the space even while the label is empty, so the game name beside it does not shift.
    ui.image_roomimage->setFixedSize(20, 20);
    ui.label_gamename = named(new QLabel, "label_gamename");
    QFont headingFont = ui.label_gamename->font();
    headingFont.setBold(true);
    headingFont.setPointSize(11);
    ui.label_gamename->setFont(headingFont);
    heading->addWidget(ui.image_roomimage);
    heading->addWidget(ui.label_gamename, 1);
    chatColumn->addLayout(heading);
    ui.mainchat_gameroom = named(new ChatView(ChatViewKind::RoomChat), "mainchat_gameroom");
    chatColumn->addWidget(ui.mainchat_gameroom, 1);
    ui.mychat_gameroom = named(new QLineEdit, "mychat_gameroom",
                               QStringLiteral("Type a line for this game lobby and press Enter"));
    chatColumn->addWidget(ui.mychat_gameroom);
    grid->addLayout(chatColumn, 3);

    auto *side = new QVBoxLayout;
    ui.listbox_gameroom = named(new EntryListView(EntryListModel::KeyRule::PlayerName, 20),
                                "listbox_gameroom", QStringLiteral("Players in this game lobby"));
    side->addWidget(ui.listbox_gameroom, 1);
    ui.TreeView_gamelist =
        named(new TextTree, "TreeView_gamelist",
              QStringLiteral("Games hosted in this lobby: double-click one to join"));
    side->addWidget(ui.TreeView_gamelist, 1);
    ui.memo_empty = named(new QLabel(QStringLiteral("There are currently no hosted games.\n"
                                                    "Press the \"Host a Game\" button\n"
                                                    "in order to play.")),
                          "memo_empty");
    ui.memo_empty->setWordWrap(true);
    ui.memo_empty->setAlignment(Qt::AlignCenter);
    side->addWidget(ui.memo_empty, 1);
    // A room starts without hosted games, so the text shows and the tree does not. Both have a
    // stretch of 1 and sit next to each other, so whichever is visible fills the same space.
    ui.TreeView_gamelist->hide();
    // Must come after the lists have been added to side and label_gamename has been made, because
    // it uses all of them.
    buildRoomControls(ui, heading, side);
    // With 3 for the chat column and 2 here, a page with 500 pixels to share gives about 300 to
    // the chat and 200 to the lists.
    grid->addLayout(side, 2);
    return ui.panel_gameroom;
}

// Builds the welcome page: a heading, a fixed text and two buttons below it. The text is set once
// here and takes the spare height of the page.
QWidget *buildWelcomePage(LobbyUi &ui)
{
    ui.panel_beginning = named(new QWidget, "panel_beginning");
    auto *v = new QVBoxLayout(ui.panel_beginning);
    auto *heading = new QLabel(QStringLiteral("Welcome to the Vid Urovu! "));
    QFont f = heading->font();
    f.setPointSize(14);
    f.setBold(true);
    heading->setFont(f);
    v->addWidget(heading);
    ui.memo_beginning =
        named(new QPlainTextEdit, "memo_beginning", QStringLiteral("Welcome message"));
    // The user cannot change the text but can still select, copy and scroll it.
    ui.memo_beginning->setReadOnly(true);
    ui.memo_beginning->setPlainText(QStringLiteral(
        "Vid Urovu is only the meeting place: the games themselves are separate programs.\n\n"
        "Your next step is to download games: press the \"Download Games\" button at the top "
        "of the window and choose the games you would like to play.\n\n"
        "To join a game's lobby, double-click the game's name in the list on the left. In a "
        "game's lobby you can host a game, or join a game someone else is hosting.\n\n"
        "Please read the Conduct Agreement in the help: it applies to everyone in the lobby."));
    v->addWidget(ui.memo_beginning, 1);
    auto *buttons = new QHBoxLayout;
    ui.button_beginningdone =
        named(new QPushButton(QStringLiteral("Close Welcome Message")), "button_beginningdone");
    ui.FlatButton1 =
        named(new QPushButton(QStringLiteral("Read Conduct Agreement")), "FlatButton1");
    buttons->addWidget(ui.FlatButton1);
    // Sits between the two buttons and so pushes them to opposite ends of the row.
    buttons->addStretch(1);
    buttons->addWidget(ui.button_beginningdone);
    v->addLayout(buttons);
    return ui.panel_beginning;
}

} // namespace

// Adds a line to the room's chat view. The view is made by buildRoomPage(), so the build must have
// run before the first call; the same holds for the two methods below.
void LobbyUi::addlinetochat(const QString &line, quint32 color) const
{
    mainchat_gameroom->appendNamedLine(line, color);
}

// Despite the name this writes to the lobby-wide chat: listbox_alerts is the view on the Lobby
// Chat tab.
void LobbyUi::addlinetoalerts(const QString &line, quint32 color) const
{
    listbox_alerts->appendNamedLine(line, color);
}

// Announcements go through appendRegularLine(), unlike the lines of the two chats, which go
// through appendNamedLine().
void LobbyUi::addlinetotchat(const QString &line, quint32 color) const
{
    tourneychat->appendRegularLine(line, color);
}

// To be called once for a window: another call would add the three menus a second time and point
// ui at a new set of widgets.
void buildLobbyUi(QMainWindow &window, LobbyUi &ui)
{
    buildMenus(window, ui);
    auto *central = new Background;
    central->setObjectName(QStringLiteral("central"));
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(2);
    auto *strip = new QWidget;
    buildTopStrip(strip, ui);
    column->addWidget(strip);

    ui.panel_main = named(new QWidget, "panel_main");
    auto *mainLayout = new QHBoxLayout(ui.panel_main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    ui.Splitter1 = named(new QSplitter(Qt::Horizontal), "Splitter1");
    ui.Splitter1->setChildrenCollapsible(false);
    ui.Splitter1->addWidget(buildLeftColumn(ui));
    ui.Splitter1->addWidget(buildRightArea(ui));
    // Index 1 is the right area. It takes the width gained when the window grows, while the left
    // column keeps the width the user gave it.
    ui.Splitter1->setStretchFactor(1, 1);
    // One "Chat Scroll Off" switch, in the room view's menu, holds for all three chat views.
    ui.listbox_alerts->setChatScrollOffAction(ui.mainchat_gameroom->chatScrollOffAction());
    // Like the line above, this needs mainchat_gameroom, which exists only once buildRightArea()
    // has run.
    ui.tourneychat->setChatScrollOffAction(ui.mainchat_gameroom->chatScrollOffAction());
    mainLayout->addWidget(ui.Splitter1);
    column->addWidget(ui.panel_main, 1);
    // The window takes over central here, and with it the whole tree of strip, splitter and pages
    // built above.
    window.setCentralWidget(central);
    // Set on the central widget, so the minimum applies to the area below the menu bar and the
    // window cannot be made smaller than that plus its menu bar.
    central->setMinimumSize(WindowPlacement::minimumClientSize);
    window.resize(WindowPlacement::designedClientSize);
}
