// Hosting and joining games, and the game link.
#include "Hosting.h"

#include "CatalogueText.h"
#include "DownloadMenu.h"
#include "FriendsAndIgnore.h"
#include "GameLink.h"
#include "GameVersions.h"
#include "GamesCatalogue.h"
#include "HostingRules.h"
#include "LobbyConfig.h"
#include "LobbyState.h"
#include "LobbyUi.h"
#include "LoginFlow.h"
#include "NamedLock.h"
#include "Prompts.h"
#include "QuarnConnection.h"
#include "SettingsStore.h"
#include "Shell.h"
#include "TextTree.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>

namespace {
constexpr quint32 blue = 0xFF0000;
// A dotted IPv4 address has at most 15 characters, so the limit never cuts one short.
constexpr int maxAddressLength = 20;

// The mouse presses of the hosted-games tree, seen before the tree acts on them.
class PressHook : public QObject
{
public:
    // The hook becomes a child of the widget it watches and is deleted with it, so the caller
    // needs to keep no pointer.
    PressHook(QObject *target, std::function<void(const QPoint &)> onPress)
        : QObject(target), m_onPress(std::move(onPress))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            m_onPress(static_cast<QMouseEvent *>(event)->position().toPoint());
        // Returning false lets the press go on to the tree, which still selects and expands as
        // usual.
        return false;
    }

private:
    std::function<void(const QPoint &)> m_onPress;
};
} // namespace

Hosting::Hosting(const LobbyContext &context, GamesCatalogue &catalogue,
                 const FriendsAndIgnore &friends)
    : LobbySubsystem(context), catalogue(catalogue), friends(friends),
      m_gameLink(new GameLink(this))
{
    ui.button_host->setEnabled(true);
    connect(ui.button_host, &QPushButton::clicked, this, &Hosting::button_hostClick);
    connect(ui.button_private, &QPushButton::clicked, this, &Hosting::button_privateClick);

    popup_joingame = new QMenu(window);
    popup_joingame->setObjectName(QStringLiteral("popup_joingame"));
    JoinGame1 = popup_joingame->addAction(QStringLiteral("Join Game"), this,
                                          &Hosting::JoinGame1Click);
    JoinGame1->setObjectName(QStringLiteral("JoinGame1"));

    TextTree *tree = ui.TreeView_gamelist;
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter sits on the viewport because a scroll area's mouse events arrive there, not at
    // the tree itself.
    new PressHook(tree->viewport(), [this](const QPoint &at) { TreeView_gamelistMouseDown(at); });
    connect(tree, &QAbstractItemView::doubleClicked, this, &Hosting::TreeView_gamelistDblClick);
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint &at) {
        // The menu opens only over a row that can be joined. The position is in viewport
        // coordinates, so the viewport has to map it to the screen.
        if (TreeView_gamelistContextPopup(at))
            popup_joingame->popup(tree->viewport()->mapToGlobal(at));
    });

    connect(quarn, &TQuarnConnection::OnJOINReceived, this, &Hosting::quarnJOINReceived);
    connect(quarn, &TQuarnConnection::OnIPTJReceived, this, &Hosting::quarnIPTJReceived);
    connect(quarn, &TQuarnConnection::OnIGNOReceived, this, &Hosting::quarnIGNOReceived);
    connect(quarn, &TQuarnConnection::OnDeletegame, this, &Hosting::quarnDeletegame);
    connect(quarn, &TQuarnConnection::OnServerError, this, &Hosting::quarnServerError);

    connect(m_gameLink, &GameLink::closed, this, &Hosting::Sock11Info);
    if (!m_gameLink->listen(LobbyConfig::instance().gameLinkPort)) {
        // Shown once the event loop runs, so that creation goes on and the box has a parent.
        QTimer::singleShot(0, this, [this] {
            Prompts::showMessage(window,
                                 QStringLiteral("Check to make sure there is only one Lobby open"));
        });
    }
}

bool Hosting::gameRunning() const
{
    // Whatever leaves the link not listening counts as a running game, and joinit() then refuses
    // to join.
    return !m_gameLink->isListening();
}

void Hosting::getipnumber()
{
    state.myipaddress = LoginFlow::getipnumber().left(maxAddressLength);
}

// The program is the one the last checkregistry() set, so that call has to come first. For a join
// it is made in joinit(), while the start follows later from quarnIPTJReceived().
void Hosting::startGame(const QStringList &arguments)
{
    // A program that does not start leaves the lobby waiting for its link, as a game that
    // never connects would; "Restore Socket" gets the player out of that.
    Shell::startProgram(catalogue.gameprogram(), arguments);
}

void Hosting::writeHostingSetting(const QString &room)
{
    // A failed write is reported and then left behind: hosting goes on without the setting.
    try {
        writeHosting(state.inifilepath, room);
    } catch (const std::exception &error) {
        Prompts::showMessage(window, QString::fromUtf8(error.what()));
    }
}

// Steps shared by hosting and joining: the entry's install state decides whether the player
// is asked to update first.
Hosting::Checked Hosting::checkInstallState(const QString &name)
{
    QAction *entry = catalogue.downloadMenu()->entry(name);
    // A game without an entry in the download menu has no install state to judge, so it may start.
    if (!entry)
        return Checked::Go;
    const int installed = DownloadMenu::installStateOf(entry);
    const QString entryName = QStringLiteral("get_") + name;
    if (installed == InstallOutdated || installed == InstallMissing) {
        // Marked current before the player answers, so the question comes once. After a "No" this
        // call returns Go and the game starts, and the next attempt finds InstallCurrent and goes
        // straight through.
        DownloadMenu::setInstallState(entry, InstallCurrent);
        // With automatic updates on, nothing is asked. This signal carries the plain game name,
        // while downloadRequested carries the entry name with "get_" in front.
        if (state.options.updates) {
            emit autoUpdateRequested(name);
            return Checked::Stop;
        }
        const QString question =
            installed == InstallOutdated
                ? name + QStringLiteral(" has been updated. It would be wise of you update. "
                                        "Would you like to now?")
                : name + QStringLiteral(" has been updated. Update now to prevent errors. "
                                        "Update now?");
        if (Prompts::askYesNo(window, question)) {
            emit downloadRequested(entryName);
            return Checked::Stop;
        }
    }
    DownloadMenu::setInstallState(entry, InstallCurrent);
    return Checked::Go;
}

void Hosting::button_hostClick()
{
    if (!quarn->Active())
        return;
    if (alreadyrunning(QStringLiteral("kivroz"))) {
        Prompts::showMessage(
            window, QStringLiteral("You can not host a game while playing another Zorvik "
                                   "Software Game."));
        return;
    }
    const QString room = state.currentRoom;
    // The kind is taken from the full room name, because baseName() reduces it to the name the
    // registry and the download menu go by.
    const QString kind = hostingRoomKindLetter(room);
    const QString base = baseName(room);
    if (!catalogue.checkregistry(base)) {
        if (Prompts::askYesNo(window, base + QStringLiteral(" not installed. Download Now?")))
            emit downloadRequested(QStringLiteral("get_") + base);
        // Marked current whatever the answer was, so checkInstallState() won't ask about an update
        // when the player hosts again after installing.
        if (QAction *entry = catalogue.downloadMenu()->entry(base))
            DownloadMenu::setInstallState(entry, InstallCurrent);
        return;
    }
    if (checkInstallState(base) == Checked::Stop)
        return;
    // Must run before startGame() below, which passes state.myipaddress to the game.
    getipnumber();

    // The state is set before the signal, so a slot that reads it sees the new game.
    state.hostedGame = base;
    emit hostedGameChanged(base);
    writeHostingSetting(room);
    ui.button_private->show();
    ui.button_host->hide();

    // For a player named Player1 this gives "Player1 - " and the room. joinit() takes a listed
    // text apart again into host and room.
    const QString hostingText = quarn->CurrentUser().Name + QStringLiteral(" - ") + room;
    if (ui.menu_assisted->isChecked())
        quarn->SendAddAssisted(hostingText);
    else
        quarn->SendAddGame(hostingText);
    ui.label_ingame->setText(hostingLabel(room, base));
    ui.addlinetoalerts(QStringLiteral("Hosted a ") + room + QStringLiteral(" Game."), blue);
    // The flag true stands for hosting and goes with the player's own address; a joiner passes
    // false and the host's address.
    startGame(gameArguments(quarn->CurrentUser().Name, state.myipaddress, true, kind));
}

void Hosting::button_privateClick()
{
    quarn->SendPrivate(quarn->CurrentUser().Name);
    // Going private can't be taken back for this game: the button returns only when the player
    // hosts again.
    ui.button_private->hide();
}

void Hosting::joinit(const QString &text)
{
    const HostingTextParts parts = splitHostingText(text);
    // Text that yields no room is dropped without a message; an empty hint from the tree is one
    // such case.
    if (parts.room.isEmpty())
        return;
    const JoinRoom join = joinRoomOf(parts.room);
    // The question comes before the registry and update checks, so a player who declines is not
    // offered a download.
    if (join.adultQuestion &&
        !Prompts::askYesNo(window, QStringLiteral("This is an Adult Room, You must be over 18 to join. "
                                             "Proceed to log into the Game?")))
        return;
    const QString &room = join.room;
    // Besides testing for the game, this sets the program that startGame() will run once the host
    // has answered.
    if (!catalogue.checkregistry(room)) {
        QAction *entry = catalogue.downloadMenu()->entry(room);
        if (state.options.updates) {
            emit autoUpdateRequested(room);
            if (entry)
                DownloadMenu::setInstallState(entry, InstallCurrent);
        } else if (Prompts::askYesNo(window, room + QStringLiteral(" not installed. Download Now?"))) {
            emit downloadRequested(QStringLiteral("get_") + room);
            if (entry)
                DownloadMenu::setInstallState(entry, InstallCurrent);
        }
        return;
    }
    if (checkInstallState(room) == Checked::Stop)
        return;
    if (gameRunning()) {
        Prompts::showMessage(
            window, QStringLiteral("You can not join a game while playing another Zorvik "
                                   "Software Game."));
        return;
    }
    m_joinKind = join.kind;
    ui.label_ingame->setText(QStringLiteral("You are in: ") + parts.host);
    ui.addlinetoalerts(QStringLiteral("Joined a ") + parts.host + QStringLiteral(" Game."), blue);
    // Kept because the game doesn't start here but when the host's answer arrives. It is set
    // before the request goes out, so quarnIPTJReceived() can match the answer to it.
    m_joinTarget = parts.host;
    quarn->SendJOIN(parts.host + QStringLiteral("|+"));
}

// ---- joining from the hosted-games tree ----

void Hosting::TreeView_gamelistMouseDown(const QPoint &at)
{
    // Cleared first, so a press on empty space, an expand button or a child row leaves no hint,
    // and a double-click there does nothing.
    m_treeHint.clear();
    TextTree *tree = ui.TreeView_gamelist;
    TextTreeNode *node = tree->itemAt(at);
    // A press left of the node's text is on its expand button.
    if (node && at.x() >= tree->visualItemRect(node).left() && !node->parent())
        m_treeHint = node->text(0);
}

bool Hosting::TreeView_gamelistContextPopup(const QPoint &at)
{
    m_treeHint.clear();
    TextTree *tree = ui.TreeView_gamelist;
    TextTreeNode *node = tree->itemAt(at);
    if (node && at.x() >= tree->visualItemRect(node).left() && !node->parent())
        m_treeHint = node->text(0);
    if (m_treeHint.isEmpty()) {
        JoinGame1->setEnabled(false);
        return false;
    }
    JoinGame1->setText(QStringLiteral("Join ") + m_treeHint);
    JoinGame1->setEnabled(true);
    return true;
}

void Hosting::TreeView_gamelistDblClick()
{
    TextTreeNode *node = ui.TreeView_gamelist->selectedNode();
    // The press must have hit a top-level row and the selection must be one too; either alone is
    // not enough.
    if (m_treeHint.isEmpty() || !node || node->parent())
        return;
    m_treeHint = node->text(0);
    joinit(m_treeHint);
    afterTreeJoin();
}

void Hosting::JoinGame1Click()
{
    joinit(m_treeHint);
    afterTreeJoin();
}

void Hosting::afterTreeJoin()
{
    ui.button_host->hide();
    writeHostingSetting(QString());
}

// ---- between host and joiner ----

void Hosting::quarnJOINReceived(const QString &, const QString &Id)
{
    // An ignored player gets the refusal in place of an answer, so this lobby's address is not
    // sent to them.
    if (friends.isIgnored(Id)) {
        quarn->SendIGNO(Id + QStringLiteral("|"));
        return;
    }
    // Read again for each request, so the answer carries the address as it is now, not as it was
    // when hosting began.
    getipnumber();
    m_answeredJoiners.insert(Id);
    quarn->SendIPTJ(Id + QStringLiteral("|") + state.myipaddress);
}

void Hosting::quarnIPTJReceived(const QString &Text, const QString &Id)
{
    // Only the host asked, and only an address or the relay word: anything else would start
    // the game against whatever another player typed.
    if (m_joinTarget.isEmpty() || Id != m_joinTarget)
        return;
    QString address;
    if (Text == QLatin1String("ASSISTED")) {
        // Emitted before startGame(), so directly connected slots have run by the time the game is
        // pointed at this computer.
        emit assistedJoinStarted(Id);
        address = QStringLiteral("127.0.0.1");
    } else if (isDottedIPv4(Text)) {
        address = Text;
    } else {
        return;
    }
    startGame(gameArguments(quarn->CurrentUser().Name, address, false, m_joinKind));
}

void Hosting::quarnIGNOReceived(const QString &Text, const QString &Id)
{
    // Id is the player being refused and Text the one who ignores them, so refusals meant for
    // others are passed over.
    if (Id == quarn->CurrentUser().Name)
        Prompts::showMessage(window, Text + QStringLiteral(" is ignoring you, you are not "
                                                           "allowed to join the game."));
}

void Hosting::quarnDeletegame(const QString &Text)
{
    TextTree *tree = ui.TreeView_gamelist;
    tree->settle();
    // The name can also match child rows, which are skipped. The loop ends right after the first
    // deletion, so no node that went with the deleted one is touched.
    for (TextTreeNode *node : tree->nodes(Text)) {
        if (!node->parent()) {
            tree->deleteNode(node);
            emit hostedGamesChanged();
            break;
        }
    }
}

void Hosting::quarnServerError(const QString &Text)
{
    // Lowering the text first makes the match independent of case. Other server errors are ignored
    // here.
    if (!Text.toLower().contains(QLatin1String("cannot join them")))
        return;
    ui.button_host->show();
    ui.image_connection->show();
    emit relayStopRequested();
}

// ---- the game link ----

void Hosting::Sock11Info()
{
    // Cleared before the signal, as in button_hostClick(), so the state and the signal agree. The
    // buttons then go back to how they were before hosting.
    state.hostedGame.clear();
    emit hostedGameChanged(QString());
    ui.button_private->hide();
    ui.button_host->show();
    ui.image_connection->show();
    emit relayStopRequested();
    ui.label_ingame->clear();
    // Before the first login nothing was announced, and the link stays closed until the
    // player restores the sockets (a game that ran then was none of this lobby's).
    if (state.loggedInThisRun) {
        // Sent after a joined game as well, since the only condition is the login.
        quarn->SendDeleteGame(quarn->CurrentUser().Name);
        // Once the link listens again, gameRunning() turns false and joinit() lets the player join
        // another game.
        m_gameLink->listenAgain();
    }
    // The joiners answered belong to the game that just ended; the next one starts with an empty
    // set.
    m_answeredJoiners.clear();
}
