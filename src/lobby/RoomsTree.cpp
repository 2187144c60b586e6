// The rooms tree and room joining: the categories, rooms and the players in each room, the
// favourites, the categories' expanded states, joining and leaving rooms and what the window
// shows when the server confirms a room; and the tree of games hosted in the user's room.
#include "RoomsTree.h"

#include "ChatView.h"
#include "EntryListView.h"
#include "LobbyPictures.h"
#include "LobbyState.h"
#include "LobbyUi.h"
#include "PageStack.h"
#include "Prompts.h"
#include "QuarnConnection.h"
#include "SettingsStore.h"
#include "TextTree.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStackedWidget>

#include <algorithm>
#include <array>

namespace {

constexpr quint32 blue = 0xFF0000;

const std::array<const char *, roomCategoryCount> categoryWords{
    "Favorite", "Word", "Dice", "Card", "Misc", "DRALLadder", "VORNLadder"};

const char *const greetings[] = {"Greetings!", "Enjoy the Games!", "Welcome.", "Connected.",
                                 "Have a Great Day!"};

bool isRoomNode(const TextTreeNode *node)
{
    return RoomsTree::nodeImageIndex(node) > LobbyPictures::PlayerIcon;
}

bool isPlayerNode(const TextTreeNode *node)
{
    return RoomsTree::nodeImageIndex(node) == LobbyPictures::PlayerIcon;
}

// Every node with the text; a deleted game node takes its players along, so the text is looked
// up again after each deletion.
void deleteGameNodes(TextTree *tree, const HashedText &text)
{
    while (TextTreeNode *node = tree->firstWithText(text))
        tree->deleteNode(node);
}

void deleteGameNodes(TextTree *tree, const QString &text)
{
    deleteGameNodes(tree, HashedText(text));
}

void deleteGameNodes(TextTree *tree, const SplitText &text)
{
    while (TextTreeNode *node = tree->firstWithText(text))
        tree->deleteNode(node);
}

// The looks of the players' nodes in the rooms tree and of the hosted-games tree's nodes.
const TextTree::Look &playerLook()
{
    static const TextTree::Look look{
        LobbyPictures::PlayerIcon, LobbyPictures::gameIcon(LobbyPictures::PlayerIcon), false, true};
    return look;
}
const TextTree::Look gameLook{-1, {}, false, false, true};
const TextTree::Look gamePlayerLook{-1, {}, false, true};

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

int RoomsTree::nodeImageIndex(const TextTreeNode *node)
{
    return node ? node->image() : -1;
}

// ---- building ----

RoomsTree::RoomsTree(const LobbyContext &context) : LobbySubsystem(context)
{
    TextTree *lbsubjects = ui.lbsubjects;
    lbsubjects->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbsubjects->setRootIsDecorated(false);
    lbsubjects->setMouseTracking(true); // hot tracking
    lbsubjects->setIconSize(LobbyPictures::size(LobbyPictures::List::GameIcons));
    lbsubjects->setContextMenuPolicy(Qt::CustomContextMenu);
    ui.TreeView_gamelist->setEditTriggers(QAbstractItemView::NoEditTriggers);

    popup_rooms = new QMenu(window);
    popup_rooms->setObjectName(QStringLiteral("popup_rooms"));
    JoinGameRoom1 = popup_rooms->addAction(QStringLiteral("Join Game Room"), this,
                                           &RoomsTree::JoinGameRoom1Click);
    JoinGameRoom1->setObjectName(QStringLiteral("JoinGameRoom1"));
    ViewGameDescription1 = popup_rooms->addAction(QStringLiteral("View Game Description"), this,
                                                  &RoomsTree::gameDescriptionRequested);
    ViewGameDescription1->setObjectName(QStringLiteral("ViewGameDescription1"));
    menu_favs = popup_rooms->addAction(QStringLiteral("Move to Favorite Games List"), this,
                                       &RoomsTree::menu_favsClick);
    menu_favs->setObjectName(QStringLiteral("menu_favs"));

    // A double-click joins, not the view's activation (some styles activate on one click);
    // Enter on a room joins it as a double-click does (see eventFilter).
    connect(lbsubjects, &QAbstractItemView::doubleClicked, this, [this] { lbsubjectsDblClick(); });
    lbsubjects->installEventFilter(this);
    connect(lbsubjects, &TextTree::itemExpanded, this, &RoomsTree::lbsubjectsExpanded);
    connect(lbsubjects, &TextTree::itemCollapsed, this, &RoomsTree::lbsubjectsCollapsed);
    connect(lbsubjects, &QWidget::customContextMenuRequested, this,
            [this, lbsubjects](const QPoint &at) {
                // A right click selects the node under the mouse first.
                if (TextTreeNode *node = lbsubjects->itemAt(at))
                    lbsubjects->setCurrentItem(node);
                const QPoint where =
                    lbsubjects->currentItem() && !lbsubjects->itemAt(at)
                        ? lbsubjects->visualItemRect(lbsubjects->currentItem()).center()
                        : at;
                if (lbsubjectsContextPopup())
                    popup_rooms->popup(lbsubjects->viewport()->mapToGlobal(where));
            });
    connect(ui.button_leavegameroom, &QPushButton::clicked, this,
            &RoomsTree::button_leavegameroomClick);
    connect(quarn, &TQuarnConnection::OnJoinSubject, this, &RoomsTree::quarnJoinSubject);
    // The players a read brought join the trees with the read's end, before a repaint.
    connect(quarn, &TQuarnConnection::readFinished, this, [this] {
        ui.lbsubjects->settleScheduled();
        ui.TreeView_gamelist->settleScheduled();
    });
}

// ---- finding nodes ----

// The searches hand out nodes that have joined their tree, with parents and places.

TextTreeNode *RoomsTree::FindSubjectTreeNode(const QString &text) const
{
    ui.lbsubjects->settle();
    return ui.lbsubjects->first(text);
}

TextTreeNode *RoomsTree::FindRootNode(const QString &text) const
{
    // No node ever carries a data object, so this is the same search.
    return FindSubjectTreeNode(text);
}

TextTreeNode *RoomsTree::FindGameSubjectTreeNode(const QString &text) const
{
    ui.TreeView_gamelist->settle();
    return ui.TreeView_gamelist->first(text);
}

TextTreeNode *RoomsTree::FindGameRootNode(const QString &text) const
{
    return FindGameSubjectTreeNode(text);
}

// ---- players in the trees ----

void RoomsTree::removeplayerfromroomstree(const QString &name)
{
    updatethegameslist(name, QString());
}

void RoomsTree::updatethegameslist(const QString &name, const QString &room)
{
    updatethegameslist(HashedText(name), room);
}

void RoomsTree::updatethegameslist(const HashedText &name, const QString &room)
{
    TextTree *lbsubjects = ui.lbsubjects;
    // Painting waits for the event loop, so a burst of records repaints the tree once.
    TextTreeNode *roomNode = nullptr;
    if (!room.isEmpty()) {
        if (!m_lastRoom.isSharedWith(room) || m_lastRoomChanges != lbsubjects->branchChanges()) {
            m_lastRoomNode = lbsubjects->first(room, isRoomNode);
            m_lastRoom = room;
            m_lastRoomChanges = lbsubjects->branchChanges();
        }
        roomNode = m_lastRoomNode;
    }
    const TextTree::Look &look = playerLook();
    // A newcomer, the common case in a room join, has no node to take away.
    if (roomNode && lbsubjects->addNodeIfTextNew(roomNode, name, look))
        return;
    // Only player nodes: a player called like a room or a category leaves those alone. A
    // player who stays in the room keeps the node, which shows the same as a new one would.
    bool stays = false;
    for (TextTreeNode *node = lbsubjects->firstWithText(name), *next = nullptr; node; node = next) {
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

void RoomsTree::removefromgamestreeview(const QString &text)
{
    deleteGameNodes(ui.TreeView_gamelist, text);
    showhostedgames();
}

void RoomsTree::showhostedgames()
{
    const bool empty = ui.TreeView_gamelist->isEmpty();
    if (ui.memo_empty->isHidden() == empty)
        ui.memo_empty->setVisible(empty);
    if (ui.TreeView_gamelist->isHidden() != empty)
        ui.TreeView_gamelist->setVisible(!empty);
}

void RoomsTree::updatethegamestreeview(const QString &name, const QString &, const QString &,
                                       const QString &, const QString &game)
{
    sethostedgame(name, game);
}

void RoomsTree::sethostedgame(const QString &name, const QString &game)
{
    sethostedgame(HashedText(name), game);
}

void RoomsTree::sethostedgame(const HashedText &name, const QString &game)
{
    TextTree *TreeView_gamelist = ui.TreeView_gamelist;
    const QString &currentRoom = state.currentRoom;
    // Nothing to take away from an empty tree; a room join of a whole server mostly meets one.
    if (!TreeView_gamelist->isEmpty()) {
        deleteGameNodes(TreeView_gamelist, name);
        // A game the player hosted in this room is gone once the player no longer sits in it.
        // Its text, "name - room", is looked up in its two parts, never made.
        if (!m_ownGameRoom.isSharedWith(currentRoom) || m_ownGameRoom.isNull()) {
            m_ownGameRoom = currentRoom;
            m_ownGameSuffix = QStringLiteral(" - ") + currentRoom;
        }
        const SplitText ownGame{name.text, m_ownGameSuffix};
        if (!sameText(game, ownGame))
            deleteGameNodes(TreeView_gamelist, ownGame);
    }
    if (!game.isEmpty()) {
        // The room part starts two characters after the first hyphen (" - "); a hyphen in the
        // host's name therefore gives a room part that matches no room.
        const QStringView roomPart = QStringView(game).mid(game.indexOf(QLatin1Char('-')) + 2);
        if (roomPart == currentRoom && !game.startsWith(QLatin1String("P*"))) {
            TextTreeNode *gameNode = TreeView_gamelist->first(game);
            // Its players show at once.
            if (!gameNode) {
                gameNode = TreeView_gamelist->addNode(nullptr, game, gameLook);
                setnodebold(TreeView_gamelist, gameNode, true);
            }
            TreeView_gamelist->addNode(gameNode, name, gamePlayerLook);
        }
    }
    showhostedgames();
}

// ---- expand and collapse ----

void RoomsTree::lbsubjectsExpanded(TextTreeNode *node)
{
    if (const auto category = roomCategoryOfText(node->text(0)))
        state.expandedflags[size_t(*category)] = QStringLiteral("1");
}

void RoomsTree::lbsubjectsCollapsed(TextTreeNode *node)
{
    if (const auto category = roomCategoryOfText(node->text(0)))
        state.expandedflags[size_t(*category)] = QStringLiteral("2");
}

// ---- picking rooms ----

bool RoomsTree::eventFilter(QObject *watched, QEvent *event)
{
    // The kind of event first: the tree still sends events here while the window is taken
    // down, when the table of its widgets (ui) is gone already.
    if (event->type() == QEvent::KeyPress && watched == ui.lbsubjects) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            lbsubjectsDblClick();
            return true;
        }
    }
    return LobbySubsystem::eventFilter(watched, event);
}

void RoomsTree::lbsubjectsDblClick()
{
    emit roomsTreeDoubleClicked();
    TextTreeNode *node = ui.lbsubjects->selectedNode();
    if (!node) {
        state.selectedroom.clear();
        return;
    }
    const QString title = roomTitleOfNode(node->text(0));
    const int image = nodeImageIndex(node);
    if (image > LobbyPictures::PlayerIcon) {
        ui.image_roomimage->setPixmap(LobbyPictures::pixmap(LobbyPictures::List::GameIcons, image,
                                                            window->devicePixelRatioF()));
        state.selectedroom = title;
        // The connection sends no join for the room it is in: its page comes back here.
        if (title == state.currentRoom)
            ui.rightPages->setCurrentWidget(title == LobbyChatTitle ? ui.panel_game
                                                                    : ui.panel_gameroom);
        quarn->JoinSubject(title);
    }
}

bool RoomsTree::lbsubjectsContextPopup()
{
    TextTreeNode *node = ui.lbsubjects->selectedNode();
    if (!node)
        return false;
    const QString title = roomTitleOfNode(node->text(0));
    menu_favs->setText(state.favs.contains(title, Qt::CaseInsensitive)
                           ? QStringLiteral("Remove from Favorite Games List")
                           : QStringLiteral("Move to Favorite Games List"));
    if (nodeImageIndex(node) < LobbyPictures::FirstGameIcon)
        return false;
    state.selectedroom = title;
    return true;
}

void RoomsTree::JoinGameRoom1Click()
{
    if (!state.selectedroom.isEmpty())
        quarn->JoinSubject(state.selectedroom);
}

void RoomsTree::menu_favsClick()
{
    const QString &selectedroom = state.selectedroom;
    if (selectedroom.isEmpty())
        return;
    int row = -1;
    for (int i = 0; i < state.favs.size() && row < 0; ++i)
        if (state.favs[i].compare(selectedroom, Qt::CaseInsensitive) == 0)
            row = i;
    if (row < 0) {
        state.favs.append(selectedroom);
        Prompts::showMessage(window, QStringLiteral("This game will be listed under the Favorite "
                                                    "Games List category the next time you open "
                                                    "up Vid Urovu."));
    } else {
        state.favs.removeAt(row);
        Prompts::showMessage(window, QStringLiteral("This game will be removed from your Favorite "
                                                    "Games List the next time you open up Vid "
                                                    "Urovu."));
    }
    try {
        rewriteList(state.inifilepath, SettingsList::Favs, state.favs);
    } catch (const std::exception &error) {
        Prompts::showMessage(window, QString::fromUtf8(error.what()));
    }
}

void RoomsTree::button_leavegameroomClick()
{
    quarn->JoinSubject(LobbyChatTitle);
}

void RoomsTree::clearRooms()
{
    ui.lbsubjects->clear();
    ui.TreeView_gamelist->clear();
    PageStack::of(ui.rightPages).hide(ui.panel_gameroom);
    ui.label_gamename->clear();
    state.currentRoom.clear();
    ui.image_roomimage->clear();
}

// ---- the server confirms a room ----

void RoomsTree::quarnJoinSubject(const QString &Text)
{
    TextTree *lbsubjects = ui.lbsubjects;
    lbsubjects->settle(); // the rooms of a catalogue that came in the same read
    ui.TreeView_gamelist->clearSelection();
    state.joiningsubject = true;
    ui.label_gamename->setText(Text);
    state.currentRoom = Text;
    ui.mainchat_gameroom->clearChat();
    ui.listbox_gameroom->clear();
    ui.TreeView_gamelist->clear();
    ui.memo_empty->show();
    ui.TreeView_gamelist->hide();
    ui.checkbox_alert->setChecked(std::any_of(
        state.watchedrooms.cbegin(), state.watchedrooms.cend(),
        [&Text](const QString &room) { return room.compare(Text, Qt::CaseInsensitive) == 0; }));

    const bool lobby = Text == LobbyChatTitle;
    TextTreeNode *node = nullptr;
    if (lobby) {
        node = lbsubjects->first(LobbyChatNode, isRoomNode);
        // Back in the lobby with the online list already there: newcomers are announced again.
        if (ui.lbnames->count() > 2)
            state.joiningsubject = false;
    } else {
        node = lbsubjects->first(Text, isRoomNode);
    }
    if (node)
        expandWithEverythingBelow(node);

    if (!lobby) {
        ui.addlinetoalerts(QStringLiteral("Entered ") + Text + QStringLiteral(" Lobby."), blue);
        if (node)
            ui.image_roomimage->setPixmap(LobbyPictures::pixmap(
                LobbyPictures::List::GameIcons, nodeImageIndex(node), window->devicePixelRatioF()));
        if (Text.contains(QLatin1String("LADDER"))) {
            ui.button_ladder->show();
            ui.addlinetochat(
                QStringLiteral("Ladder Leagues are a separate entity from Zorvik Lobby. "
                               "If you have any problems or questions about Ladder "
                               "Leagues please visit the Ladder's website or contact a "
                               "Ladder Admin."),
                blue);
        } else {
            ui.addlinetochat(QStringLiteral("You joined the ") + Text +
                                 QStringLiteral(" Game Lobby. Enjoy the Game!"),
                             blue);
            ui.button_ladder->hide();
        }
        ui.label_status->setText(QStringLiteral("You are in the ") + Text +
                                 QStringLiteral(" Lobby"));
        ui.label_gamelist->setText(QStringLiteral("Players in ") + Text);
        ui.label_games->setText(Text + QStringLiteral(" Games"));
        ui.rightPages->setCurrentWidget(ui.panel_gameroom);
        return;
    }

    ui.label_status->setText(QString::fromLatin1(
        greetings[QRandomGenerator::global()->bounded(int(std::size(greetings)))]));
    PageStack::of(ui.rightPages).hide(ui.panel_gameroom);
    // The assisted-hosting switch follows the stored setting again.
    emit mainLobbyEntered();
}
