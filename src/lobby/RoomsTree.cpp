// The rooms tree and room joining: the categories, rooms and the players in each room, the
// favourites, the categories' expanded states, joining and leaving rooms and what the window
// shows when the server confirms a room; and the tree of games hosted in the user's room.
#include "RoomsTree.h"

#include "ChatView.h"
#include "LobbyPictures.h"
#include "Prompts.h"
#include "SettingsStore.h"
#include "Tlobby.h"
#include "TextTree.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStackedWidget>

#include <array>

namespace {

constexpr quint32 blue = 0xFF0000;

const std::array<const char *, roomCategoryCount> categoryWords{
    "Favorite", "Word", "Dice", "Card", "Misc", "DRALLadder", "VORNLadder"};

const char *const greetings[] = {"Greetings!", "Enjoy the Games!", "Welcome.", "Connected.",
                                 "Have a Great Day!"};

bool listHolds(const QListWidget *list, const QString &text)
{
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text().compare(text, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isRoomNode(const TextTreeNode *node)
{
    return Tlobby::nodeImageIndex(node) > LobbyPictures::PlayerIcon;
}

bool isPlayerNode(const TextTreeNode *node)
{
    return Tlobby::nodeImageIndex(node) == LobbyPictures::PlayerIcon;
}

// Every node with the text; a deleted game node takes its players along, so the text is looked
// up again after each deletion.
void deleteGameNodes(TextTree *tree, const QString &text)
{
    while (TextTreeNode *node = tree->firstWithText(text))
        tree->deleteNode(node);
}

} // namespace

QString roomCategoryText(RoomCategory category)
{
    return QLatin1String(categoryWords[size_t(category)]) + QStringLiteral(" Games");
}

std::optional<RoomCategory> roomCategoryOfText(const QString &text)
{
    for (int i = 0; i < roomCategoryCount; ++i)
        if (text == roomCategoryText(RoomCategory(i)))
            return RoomCategory(i);
    return std::nullopt;
}

std::optional<RoomCategory> roomCategoryOfWord(const QString &word)
{
    for (int i = 0; i < roomCategoryCount; ++i)
        if (word == QLatin1String(categoryWords[size_t(i)]))
            return RoomCategory(i);
    return std::nullopt;
}

QString roomTitleOfNode(const QString &nodeText)
{
    return nodeText == LobbyChatNode ? LobbyChatTitle : nodeText;
}

void expandWithEverythingBelow(TextTreeNode *node)
{
    node->setExpanded(true);
    for (int row = 0; row < node->childCount(); ++row)
        if (node->child(row)->childCount() > 0)
            expandWithEverythingBelow(node->child(row));
}

void setnodebold(TextTree *tree, TextTreeNode *node, bool bold)
{
    if (node)
        tree->setBold(node, bold);
}

int Tlobby::nodeImageIndex(const TextTreeNode *node)
{
    return node ? node->image() : -1;
}

// ---- building ----

void Tlobby::buildRoomControls(QBoxLayout *heading, QBoxLayout *side)
{
    label_gamename->setTextFormat(Qt::PlainText);
    Label6 = new QLabel(QStringLiteral("ALERT"));
    Label6->setObjectName(QStringLiteral("Label6"));
    checkbox_alert = new QCheckBox;
    checkbox_alert->setObjectName(QStringLiteral("checkbox_alert"));
    for (QWidget *alert :
         {static_cast<QWidget *>(checkbox_alert), static_cast<QWidget *>(Label6)}) {
        alert->setToolTip(QStringLiteral("Alert Me When a Player Enters this Lobby"));
        alert->setAccessibleName(QStringLiteral("Alert Me When a Player Enters this Lobby"));
        // The alert list and its windows come with the alerts.
        alert->setEnabled(false);
    }
    Label6->setBuddy(checkbox_alert);
    button_ladder = new QPushButton(QStringLiteral("Ladder Admin"));
    button_ladder->setObjectName(QStringLiteral("button_ladder"));
    button_ladder->setToolTip(QStringLiteral("Call a Ladder Admin into this lobby"));
    button_ladder->setEnabled(false); // the call itself comes with the chat commands
    button_ladder->hide();
    button_leavegameroom = new QPushButton(QStringLiteral("Leave Game Lobby"));
    button_leavegameroom->setObjectName(QStringLiteral("button_leavegameroom"));
    button_leavegameroom->setToolTip(QStringLiteral("Go back to the Lobby Chat"));
    heading->addWidget(button_ladder);
    heading->addWidget(checkbox_alert);
    heading->addWidget(Label6);
    heading->addWidget(button_leavegameroom);

    label_gamelist = new QLabel(QStringLiteral("Players in Lobby"));
    label_gamelist->setObjectName(QStringLiteral("label_gamelist"));
    label_gamelist->setTextFormat(Qt::PlainText);
    side->insertWidget(side->indexOf(listbox_gameroom), label_gamelist);
    label_games = new QLabel(QStringLiteral("Games"));
    label_games->setObjectName(QStringLiteral("label_games"));
    label_games->setTextFormat(Qt::PlainText);
    side->insertWidget(side->indexOf(TreeView_gamelist), label_games);

    auto *hosting = new QHBoxLayout;
    button_host = new QPushButton(QStringLiteral("Host a Game"));
    button_host->setObjectName(QStringLiteral("button_host"));
    button_host->setAccessibleName(QStringLiteral("Host a Game"));
    button_host->setEnabled(false); // hosting comes with its own part of the client
    image_connection = new QLabel;
    image_connection->setObjectName(QStringLiteral("image_connection"));
    image_connection->setFixedSize(LobbyPictures::size(LobbyPictures::List::Connection));
    image_connection->setAccessibleName(QStringLiteral("Lobby Assisted Hosting"));
    image_connection->setToolTip(QStringLiteral("Lobby Assisted Hosting"));
    hosting->addWidget(button_host, 1);
    hosting->addWidget(image_connection);
    side->addLayout(hosting);
}

void Tlobby::wireRoomsTree()
{
    lbsubjects->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbsubjects->setRootIsDecorated(false);
    lbsubjects->setMouseTracking(true); // hot tracking
    lbsubjects->setIconSize(LobbyPictures::size(LobbyPictures::List::GameIcons));
    lbsubjects->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeView_gamelist->setEditTriggers(QAbstractItemView::NoEditTriggers);

    popup_rooms = new QMenu(this);
    popup_rooms->setObjectName(QStringLiteral("popup_rooms"));
    JoinGameRoom1 =
        popup_rooms->addAction(QStringLiteral("Join Game Room"), this, &Tlobby::JoinGameRoom1Click);
    ViewGameDescription1 = popup_rooms->addAction(QStringLiteral("View Game Description"));
    ViewGameDescription1->setEnabled(false); // the game pages come with the downloads
    menu_favs = popup_rooms->addAction(QStringLiteral("Move to Favorite Games List"), this,
                                       &Tlobby::menu_favsClick);

    // Enter on a room joins it as a double-click does.
    connect(lbsubjects, &TextTree::itemActivated, this, [this] { lbsubjectsDblClick(); });
    connect(lbsubjects, &TextTree::itemExpanded, this, &Tlobby::lbsubjectsExpanded);
    connect(lbsubjects, &TextTree::itemCollapsed, this, &Tlobby::lbsubjectsCollapsed);
    connect(lbsubjects, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // A right click selects the node under the mouse first.
        if (TextTreeNode *node = lbsubjects->itemAt(at))
            lbsubjects->setCurrentItem(node);
        const QPoint where = lbsubjects->currentItem() && !lbsubjects->itemAt(at)
                                 ? lbsubjects->visualItemRect(lbsubjects->currentItem()).center()
                                 : at;
        if (lbsubjectsContextPopup())
            popup_rooms->popup(lbsubjects->viewport()->mapToGlobal(where));
    });
    connect(button_leavegameroom, &QPushButton::clicked, this, &Tlobby::button_leavegameroomClick);
    connect(quarn, &TQuarnConnection::OnJoinSubject, this, &Tlobby::quarnJoinSubject);
}

// ---- finding nodes ----

// The searches hand out nodes that have joined their tree, with parents and places.

TextTreeNode *Tlobby::FindSubjectTreeNode(const QString &text) const
{
    lbsubjects->settle();
    return lbsubjects->first(text);
}

TextTreeNode *Tlobby::FindRootNode(const QString &text) const
{
    // No node ever carries a data object, so this is the same search.
    return FindSubjectTreeNode(text);
}

TextTreeNode *Tlobby::FindGameSubjectTreeNode(const QString &text) const
{
    TreeView_gamelist->settle();
    return TreeView_gamelist->first(text);
}

TextTreeNode *Tlobby::FindGameRootNode(const QString &text) const
{
    return FindGameSubjectTreeNode(text);
}

// ---- players in the trees ----

void Tlobby::removeplayerfromroomstree(const QString &name)
{
    updatethegameslist(name, QString());
}

void Tlobby::updatethegameslist(const QString &name, const QString &room)
{
    // Painting waits for the event loop, so a burst of records repaints the tree once.
    TextTreeNode *roomNode = room.isEmpty() ? nullptr : lbsubjects->first(room, isRoomNode);
    static const QIcon icon = LobbyPictures::gameIcon(LobbyPictures::PlayerIcon);
    const TextTree::Look look{LobbyPictures::PlayerIcon, icon, false, true};
    // A newcomer, the common case in a room join, has no node to take away.
    if (roomNode && lbsubjects->addNodeIfTextNew(roomNode, name, look))
        return;
    // Only player nodes: a player called like a room or a category leaves those alone. A
    // player who stays in the room keeps the node, which shows the same as a new one would.
    bool stays = false;
    for (TextTreeNode *node = lbsubjects->firstWithText(name), *next = nullptr; node;
         node = next) {
        next = node->nextWithSameText();
        if (!isPlayerNode(node))
            continue;
        if (!stays && roomNode && node->parent() == roomNode)
            stays = true;
        else
            lbsubjects->deleteNode(node);
    }
    if (roomNode && !stays)
        lbsubjects->addNode(roomNode, name, look);
}

void Tlobby::removefromgamestreeview(const QString &text)
{
    deleteGameNodes(TreeView_gamelist, text);
    showhostedgames();
}

void Tlobby::showhostedgames()
{
    const bool empty = TreeView_gamelist->isEmpty();
    if (memo_empty->isHidden() == empty)
        memo_empty->setVisible(empty);
    if (TreeView_gamelist->isHidden() != empty)
        TreeView_gamelist->setVisible(!empty);
}

void Tlobby::updatethegamestreeview(const QString &name, const QString &, const QString &,
                                    const QString &, const QString &game)
{
    sethostedgame(name, game);
}

void Tlobby::sethostedgame(const QString &name, const QString &game)
{
    const QString currentRoom = label_gamename->text();
    // Nothing to take away from an empty tree; a room join of a whole server mostly meets one.
    if (!TreeView_gamelist->isEmpty()) {
        deleteGameNodes(TreeView_gamelist, name);
        // A game the player hosted in this room is gone once the player no longer sits in it.
        m_ownGame.resize(0); // keeps its room: one text for every record of a burst
        m_ownGame.append(name).append(QStringLiteral(" - ")).append(currentRoom);
        if (game != m_ownGame)
            deleteGameNodes(TreeView_gamelist, m_ownGame);
    }
    if (!game.isEmpty()) {
        // The room part starts two characters after the first hyphen (" - "); a hyphen in the
        // host's name therefore gives a room part that matches no room.
        const QStringView roomPart = QStringView(game).mid(game.indexOf(QLatin1Char('-')) + 2);
        if (roomPart == currentRoom && !game.startsWith(QLatin1String("P*"))) {
            TextTreeNode *gameNode = TreeView_gamelist->first(game);
            // Its players show at once.
            if (!gameNode) {
                gameNode = TreeView_gamelist->addNode(nullptr, game, {-1, {}, false, false, true});
                setnodebold(TreeView_gamelist, gameNode, true);
            }
            TreeView_gamelist->addNode(gameNode, name, {-1, {}, false, true});
        }
    }
    showhostedgames();
}

// ---- expand and collapse ----

void Tlobby::lbsubjectsExpanded(TextTreeNode *node)
{
    if (const auto category = roomCategoryOfText(node->text(0)))
        expandedflags[size_t(*category)] = QStringLiteral("1");
}

void Tlobby::lbsubjectsCollapsed(TextTreeNode *node)
{
    if (const auto category = roomCategoryOfText(node->text(0)))
        expandedflags[size_t(*category)] = QStringLiteral("2");
}

// ---- picking rooms ----

void Tlobby::lbsubjectsDblClick()
{
    // The news indicator (animated_news) is stopped here once the news come with the alerts.
    TextTreeNode *node = lbsubjects->selectedNode();
    if (!node) {
        selectedroom.clear();
        return;
    }
    const QString title = roomTitleOfNode(node->text(0));
    const int image = nodeImageIndex(node);
    if (image > LobbyPictures::PlayerIcon) {
        image_roomimage->setPixmap(
            LobbyPictures::pixmap(LobbyPictures::List::GameIcons, image, devicePixelRatioF()));
        selectedroom = title;
        quarn->JoinSubject(title);
    }
}

bool Tlobby::lbsubjectsContextPopup()
{
    TextTreeNode *node = lbsubjects->selectedNode();
    if (!node)
        return false;
    const QString title = roomTitleOfNode(node->text(0));
    menu_favs->setText(listHolds(listbox_favs, title)
                           ? QStringLiteral("Remove from Favorite Games List")
                           : QStringLiteral("Move to Favorite Games List"));
    if (nodeImageIndex(node) < LobbyPictures::FirstGameIcon)
        return false;
    selectedroom = title;
    return true;
}

void Tlobby::JoinGameRoom1Click()
{
    if (!selectedroom.isEmpty())
        quarn->JoinSubject(selectedroom);
}

void Tlobby::menu_favsClick()
{
    if (selectedroom.isEmpty())
        return;
    int row = -1;
    for (int i = 0; i < listbox_favs->count() && row < 0; ++i)
        if (listbox_favs->item(i)->text().compare(selectedroom, Qt::CaseInsensitive) == 0)
            row = i;
    if (row < 0) {
        listbox_favs->addItem(selectedroom);
        Prompts::showMessage(this, QStringLiteral("This game will be listed under the Favorite "
                                                  "Games List category the next time you open "
                                                  "up Vid Urovu."));
    } else {
        delete listbox_favs->takeItem(row);
        Prompts::showMessage(this, QStringLiteral("This game will be removed from your Favorite "
                                                  "Games List the next time you open up Vid "
                                                  "Urovu."));
    }
    QStringList entries;
    for (int i = 0; i < listbox_favs->count(); ++i)
        entries << listbox_favs->item(i)->text();
    try {
        rewriteList(inifilepath, SettingsList::Favs, entries);
    } catch (const std::exception &error) {
        Prompts::showMessage(this, QString::fromUtf8(error.what()));
    }
}

void Tlobby::button_leavegameroomClick()
{
    quarn->JoinSubject(LobbyChatTitle);
}

// ---- the server confirms a room ----

void Tlobby::quarnJoinSubject(const QString &Text)
{
    lbsubjects->settle(); // the rooms of a catalogue that came in the same read
    TreeView_gamelist->clearSelection();
    joiningsubject = true;
    label_gamename->setText(Text);
    mainchat_gameroom->clearChat();
    listbox_gameroom->clear();
    TreeView_gamelist->clear();
    memo_empty->show();
    TreeView_gamelist->hide();
    checkbox_alert->setChecked(
        std::any_of(watchedrooms.cbegin(), watchedrooms.cend(), [&Text](const QString &room) {
            return room.compare(Text, Qt::CaseInsensitive) == 0;
        }));

    const bool lobby = Text == LobbyChatTitle;
    TextTreeNode *node = nullptr;
    if (lobby) {
        node = lbsubjects->first(LobbyChatNode, isRoomNode);
        // Back in the lobby with the online list already there: newcomers are announced again.
        if (lbnames->count() > 2)
            joiningsubject = false;
    } else {
        node = lbsubjects->first(Text, isRoomNode);
    }
    if (node)
        expandWithEverythingBelow(node);

    if (!lobby) {
        addlinetoalerts(QStringLiteral("Entered ") + Text + QStringLiteral(" Lobby."), blue);
        if (node)
            image_roomimage->setPixmap(LobbyPictures::pixmap(
                LobbyPictures::List::GameIcons, nodeImageIndex(node), devicePixelRatioF()));
        if (Text.contains(QLatin1String("LADDER"))) {
            button_ladder->show();
            addlinetochat(QStringLiteral("Ladder Leagues are a separate entity from Zorvik Lobby. "
                                         "If you have any problems or questions about Ladder "
                                         "Leagues please visit the Ladder's website or contact a "
                                         "Ladder Admin."),
                          blue);
        } else {
            addlinetochat(QStringLiteral("You joined the ") + Text +
                              QStringLiteral(" Game Lobby. Enjoy the Game!"),
                          blue);
            button_ladder->hide();
        }
        label_status->setText(QStringLiteral("You are in the ") + Text + QStringLiteral(" Lobby"));
        label_gamelist->setText(QStringLiteral("Players in ") + Text);
        label_games->setText(Text + QStringLiteral(" Games"));
        rightPages->setCurrentWidget(panel_gameroom);
        return;
    }

    label_status->setText(QString::fromLatin1(
        greetings[QRandomGenerator::global()->bounded(int(std::size(greetings)))]));
    if (rightPages->currentWidget() == panel_gameroom)
        rightPages->setCurrentWidget(panel_game);
    const bool assisted = isAssistOn(assistsetting);
    menu_assisted->setCheckable(true);
    menu_assisted->setChecked(assisted);
    image_connection->setPixmap(LobbyPictures::pixmap(LobbyPictures::List::Connection,
                                                      assisted ? LobbyPictures::AssistedHosting
                                                               : LobbyPictures::DirectHosting,
                                                      devicePixelRatioF()));
}
