// Assisted hosting: the relay slots, the joining side's listener, the switch, its help panel
// and "Restore Socket".
#include "Relay.h"

#include "GameLink.h"
#include "Hosting.h"
#include "LobbyConfig.h"
#include "LobbyPictures.h"
#include "LobbyState.h"
#include "LobbyUi.h"
#include "NoticeWindows.h"
#include "Prompts.h"
#include "QuarnConnection.h"
#include "QuarnUtils.h"
#include "SettingsStore.h"
#include "WireText.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Carries a local game's TCP bytes to another player's lobby as text lines, and that player's
// lines back into the local game. Each end of a relayed connection occupies a slot pairing one
// socket with one peer name. An OPEN line makes the hosting side connect to its own game, data
// lines then flow both ways, and a CLOSE line ends the pair. Reading from the games pauses while
// the connection's send queue is too full and resumes once it drains. Slot 0 needs
// prepareAssistedJoin before the joining game connects, because the accept step turns away a game
// with no peer name waiting.
Q_LOGGING_CATEGORY(relayLog, "zorvik.relay")

const QString openPayload = QStringLiteral("OPEN");
// While this much waits in the connection's send queue, the games' sockets are not read: the
// games are slowed by their own connections instead of the lobby holding their bytes.
constexpr qint64 maxQueuedBytes = 1024 * 1024;
// What each game socket may hold unread meanwhile.
constexpr qint64 gameReadBuffer = 256 * 1024;
const QString closePayload = QStringLiteral("CLOSE");
// A local game that stops reading may not make the lobby hold its peer's bytes without end.
constexpr qint64 maxUnwrittenBytes = 16 * 1024 * 1024;

// The panel belongs to area; title and close are handed back so that the constructor can wire
// dragging and closing. The labels and buttons are made without a parent and get the panel as
// theirs through its layouts.
QWidget *buildHelpPanel(QWidget *area, QLabel *&title, QToolButton *&close)
{
    auto *panel = new QFrame(area);
    panel->setObjectName(QStringLiteral("panel_hosting"));
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(panel);
    auto *heading = new QHBoxLayout;
    title = new QLabel(QStringLiteral("Hosting"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setCursor(Qt::SizeAllCursor);
    heading->addWidget(title, 1);
    close = new QToolButton;
    close->setObjectName(QStringLiteral("button_Hosting"));
    close->setText(QStringLiteral("X"));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close the hosting help"));
    heading->addWidget(close);
    column->addLayout(heading);
    auto *text = new QLabel(
        QStringLiteral("Make sure that the image next to Host Game saying \"Assisted\". If it "
                       "does not say Assisted then click the image until it does."));
    text->setObjectName(QStringLiteral("label_hostinghelp"));
    text->setWordWrap(true);
    text->setMinimumWidth(220);
    column->addWidget(text);
    // No layout of area is given the panel here, so it takes its size from its own contents.
    panel->adjustSize();
    panel->hide();
    return panel;
}
} // namespace

// m_lineFeedByte undoes an XOR with the key's second byte: with a key of 0x1234, 0x0A ^ 0x12 gives
// 0x18, so a 0x18 from a game would turn into a line feed on the way out.
Relay::Relay(const LobbyContext &context, Hosting &hosting)
    : LobbySubsystem(context), hosting(hosting), gamesock(new QTcpServer(this)),
      m_lineFeedByte(static_cast<unsigned char>('\n' ^ (LobbyConfig::instance().scrambleKey >> 8)))
{
    gamesock->setObjectName(QStringLiteral("gamesock"));
    connect(gamesock, &QTcpServer::newConnection, this, &Relay::gamesockAccept);

    ui.menu_assisted->setCheckable(true);
    ui.menu_assisted->setEnabled(true);
    // Listens to triggered, which only a user's action raises; the setChecked calls here and in
    // drawSwitch therefore do not start another round.
    connect(ui.menu_assisted, &QAction::triggered, this, [this] {
        // The item has flipped its own mark already; the switch decides, from what it was.
        ui.menu_assisted->setChecked(!ui.menu_assisted->isChecked());
        LobbyAssistedHosting1Click();
    });
    new EventHook(ui.image_connection, QEvent::MouseButtonRelease, [this](QEvent *) {
        image_connectionClick();
        return true;
    });
    ui.menu_restoresocket->setEnabled(true);
    connect(ui.menu_restoresocket, &QAction::triggered, this, &Relay::RestoreSockets1Click);

    QLabel *title = nullptr;
    QToolButton *close = nullptr;
    panel_hosting = buildHelpPanel(ui.panel_rightside, title, close);
    m_panelDrag = new PanelDrag(panel_hosting, ui.panel_rightside, {panel_hosting, title});
    connect(close, &QToolButton::clicked, this, &Relay::button_HostingClick);
    connect(ui.button_cannothost, &QToolButton::clicked, this, &Relay::button_cannothostClick);

    connect(quarn, &TQuarnConnection::OnDatasendReceived, this, &Relay::quarnDatasendReceived);
    connect(quarn, &TQuarnConnection::sendQueueFlushed, this, &Relay::resumeReads);
    connect(&hosting, &Hosting::assistedJoinStarted, this, &Relay::prepareAssistedJoin);
    connect(&hosting, &Hosting::relayStopRequested, this, &Relay::stopListening);
}

// ---- the switch ----

bool Relay::assisted() const
{
    return ui.menu_assisted->isChecked();
}

// Changes only what is shown. The mark it sets is also what assisted() reads, so mark and picture
// must change together.
void Relay::drawSwitch(bool on)
{
    ui.menu_assisted->setChecked(on);
    ui.image_connection->setPixmap(LobbyPictures::pixmap(
        LobbyPictures::List::Connection,
        on ? LobbyPictures::AssistedHosting : LobbyPictures::DirectHosting,
        ui.image_connection->devicePixelRatioF()));
}

void Relay::applyStoredSwitch()
{
    drawSwitch(isAssistOn(state.assistsetting));
}

void Relay::LobbyAssistedHosting1Click()
{
    const bool on = !assisted();
    state.assistsetting = on ? QStringLiteral("true") : QStringLiteral("false");
    drawSwitch(on);
    // A failed write is reported but not rolled back: the switch keeps its new position in the
    // window and in state.
    try {
        writeAssist(state.inifilepath, on);
    } catch (const std::exception &error) {
        Prompts::showMessage(window, QString::fromUtf8(error.what()));
    }
}

void Relay::image_connectionClick()
{
    LobbyAssistedHosting1Click();
}

// ---- the joining side ----

void Relay::prepareAssistedJoin(const QString &host)
{
    m_slots[0].peer = host;
    // A second join may find the listener still running, and it is kept. Bound to LocalHost, it
    // can be reached only by programs on this computer.
    if (!gamesock->isListening())
        gamesock->listen(QHostAddress::LocalHost, LobbyConfig::instance().relayPort);
    ui.image_connection->hide();
}

void Relay::gamesockAccept()
{
    while (QTcpSocket *socket = gamesock->nextPendingConnection()) {
        if (m_slots[0].open || m_slots[0].peer.isEmpty()) {
            // One joining game at a time, and only while a join waits for it.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The socket is attached before OPEN goes out, so the slot can already take whatever the
        // host's game answers.
        attachSocket(0, socket);
        m_slots[0].open = true;
        sendToPeer(m_slots[0].peer, openPayload);
    }
}

bool Relay::isListening() const
{
    return gamesock->isListening();
}

void Relay::stopListening()
{
    gamesock->close();
}

// ---- both sides ----

void Relay::attachSocket(int index, QTcpSocket *socket)
{
    Slot &slot = m_slots[size_t(index)];
    // The handlers below know only the slot's index. An old socket left connected to them would
    // report its close against the new socket's slot, so it is cut off before the abort.
    if (slot.socket && slot.socket != socket) {
        slot.socket->disconnect(this);
        slot.socket->abort();
        slot.socket->deleteLater();
    }
    slot.socket = socket;
    socket->setParent(this);
    socket->setProperty("slot", index);
    // With a limited buffer, unread bytes stay in the system's TCP window, and that is what slows
    // the game down while reads are paused.
    socket->setReadBufferSize(gameReadBuffer);
    connect(socket, &QTcpSocket::readyRead, this, [this, index] { tempSockRead(index); });
    connect(socket, &QTcpSocket::disconnected, this, [this, index] { tempsockDisconnect(index); });
    // A connection that never came up (no game listening) reports no disconnect: end the
    // slot here, or it stays taken for good.
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, index, socket] {
        if (socket->state() == QAbstractSocket::UnconnectedState)
            tempsockClosed(index);
    });
}

// The name before the bar is the recipient on the way out, while quarnDatasendReceived finds the
// sender in that place: OPEN for Ann leaves as "Ann|OPEN".
void Relay::sendToPeer(const QString &peer, const QString &payload)
{
    quarn->SendDatasend(peer + QLatin1Char('|') + payload);
}

void Relay::quarnDatasendReceived(const QString &Text, const QString &)
{
    QString payload = Text;
    const QString sender = SplitFirst(payload, QLatin1Char('|'));
    if (sender.isEmpty())
        return;
    if (payload == openPayload) {
        if (!hosting.answeredJoiners().contains(sender))
            return; // only players this lobby gave its address to
        // Starts at 1 because slot 0 is kept for this lobby's own joining game.
        for (int index = 1; index < slotCount; ++index) {
            Slot &slot = m_slots[size_t(index)];
            if (slot.open)
                continue;
            auto *socket = new QTcpSocket(this);
            attachSocket(index, socket);
            // Peer and open are set before connecting, so a failed connection finds a taken slot
            // and tempsockClosed can send CLOSE to the joiner. Data that arrives while the
            // connection is still being made waits in the socket's write buffer.
            slot.peer = sender;
            slot.open = true;
            socket->connectToHost(QHostAddress::LocalHost, LobbyConfig::instance().gamePort);
            return;
        }
        // Every slot is taken: the word goes on as game bytes.
    } else if (payload == closePayload) {
        for (int index = 0; index < slotCount; ++index) {
            const Slot &slot = m_slots[size_t(index)];
            if (slot.open && slot.peer == sender) {
                // disconnectFromHost first writes out what is still queued, so the game gets the
                // last bytes sent before the CLOSE. A socket that is not connected would report no
                // disconnect, so its slot is ended directly.
                if (slot.socket && slot.socket->state() == QAbstractSocket::ConnectedState)
                    slot.socket->disconnectFromHost(); // reports its close when it is gone
                else
                    tempsockClosed(index);
            }
        }
        return;
    }
    for (int index = 0; index < slotCount; ++index) {
        Slot &slot = m_slots[size_t(index)];
        // A slot 0 that still waits for its game has a peer but no socket, and is passed over.
        if (slot.peer != sender || !slot.socket)
            continue;
        if (slot.socket->bytesToWrite() > maxUnwrittenBytes) {
            qCWarning(relayLog, "The game of slot %d reads nothing; its relay from %s is closed",
                      index, qUtf8Printable(sender));
            slot.socket->abort();
            // On a connected socket the abort has already run tempsockClosed through the
            // disconnected signal, and this call returns early. On one still connecting it does
            // the work.
            tempsockClosed(index);
            return;
        }
        slot.socket->write(toWire(payload));
        return;
    }
    // Bytes for a player without a slot have nowhere to go.
}

// Sends what is waiting in pieces of at most readChunk: 100000 bytes make at least four lines,
// three of 32768 and one of 1696. The queue is checked before each piece, so it can pass the limit
// by about one piece, not by a whole buffer.
void Relay::tempSockRead(int index)
{
    Slot &slot = m_slots[size_t(index)];
    while (slot.socket && slot.socket->bytesAvailable() > 0) {
        if (quarn->queuedBytes() > maxQueuedBytes) {
            m_readsPaused = true; // resumed when the queue has room (resumeReads)
            return;
        }
        const QByteArray bytes = slot.socket->read(readChunk);
        if (bytes.isEmpty())
            break;
        if (bytes.contains(char(m_lineFeedByte)))
            qCWarning(relayLog,
                      "A game sent a byte that cannot travel inside a line; it reaches %s "
                      "changed",
                      qUtf8Printable(slot.peer));
        sendToPeer(slot.peer, fromWire(bytes));
    }
}

// Bytes already sitting in a socket's buffer raise no new readyRead, so the slots have to be read
// from here.
void Relay::resumeReads()
{
    if (!m_readsPaused || quarn->queuedBytes() > maxQueuedBytes)
        return;
    // Cleared before the loop because tempSockRead sets it again when the queue refills, which
    // also ends the loop; the next flush carries on.
    m_readsPaused = false;
    for (int index = 0; index < slotCount && !m_readsPaused; ++index)
        if (m_slots[size_t(index)].open)
            tempSockRead(index);
}

void Relay::tempsockDisconnect(int index)
{
    tempsockClosed(index);
}

// Frees a slot, and may be called twice for the same close, since a free slot returns at once.
// CLOSE must come after the remaining bytes, or the other lobby would drop its slot before they
// arrive. This last read ignores the queue limit, as the socket is about to go.
void Relay::tempsockClosed(int index)
{
    Slot &slot = m_slots[size_t(index)];
    if (!slot.open && slot.peer.isEmpty())
        return;
    if (!slot.peer.isEmpty() && slot.open) {
        // What the game wrote before it went still goes first, held back or not.
        while (slot.socket && slot.socket->bytesAvailable() > 0)
            sendToPeer(slot.peer, fromWire(slot.socket->read(readChunk)));
        sendToPeer(slot.peer, closePayload);
    }
    slot.open = false;
    slot.peer.clear();
    if (slot.socket) {
        // This often runs inside one of the socket's own signals, so it is deleted later and not
        // on the spot.
        slot.socket->disconnect(this);
        slot.socket->deleteLater();
        slot.socket = nullptr;
    }
    // The listener serves one join; the next one starts it again through prepareAssistedJoin.
    if (index == 0)
        stopListening();
}

void Relay::closeSlotsOf(const QString &name)
{
    if (name.isEmpty())
        return;
    for (int index = 0; index < slotCount; ++index) {
        Slot &slot = m_slots[size_t(index)];
        if (!slot.open || slot.peer != name)
            continue;
        // The player has gone: nobody is left to tell.
        slot.peer.clear();
        // With the peer empty but open still true, tempsockClosed gets past its early return,
        // skips the sending and frees the slot.
        tempsockClosed(index);
    }
}

// Stops only the listener: a game already accepted into slot 0 keeps its socket. The game link is
// then told to listen afresh.
void Relay::RestoreSockets1Click()
{
    stopListening();
    hosting.gameLink().listenAgain();
}

void Relay::button_cannothostClick()
{
    panel_hosting->show();
    // The panel floats over its siblings in the right side, so it must be raised to be seen.
    panel_hosting->raise();
}

void Relay::button_HostingClick()
{
    panel_hosting->hide();
}
